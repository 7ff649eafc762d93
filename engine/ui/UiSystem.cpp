#include "engine/ui/UiSystem.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiPainter.h"

namespace engine {
namespace {

// The nearest active and enabled component on `object` or above it that takes `type`.
Component* FindHandler(const SceneObject* object, PointerEventType type) {
  for (const SceneObject* o = object; o != nullptr; o = o->Parent()) {
    for (const auto& component : o->Components()) {
      auto* handler = dynamic_cast<PointerHandler*>(component.get());
      if (handler == nullptr || component->IsDestroying() || !component->IsActiveAndEnabled()) continue;
      if (handler->HandlesPointerEvent(type)) return component.get();
    }
  }
  return nullptr;
}

void Send(const Handle<Component>& target, PointerEventType type, PointerEventData& data) {
  Component* component = target.Get();
  if (component == nullptr || component->IsDestroying() || !component->IsActiveAndEnabled()) return;
  if (auto* handler = dynamic_cast<PointerHandler*>(component)) handler->OnPointerEvent(type, data);
}

Handle<SceneObject> ObjectOf(const Graphic* graphic) {
  return graphic != nullptr ? Handle<SceneObject>(&graphic->Owner()) : Handle<SceneObject>();
}

// Paints into the renderer's overlay: its target has a top-left origin and textures a v-down
// convention, and may differ in size from the screen the UI was laid out for. The graphics map
// their kept vertices into it themselves, so a frame only copies them.
class OverlayPainter final : public UiPainter {
 public:
  explicit OverlayPainter(Draw2D& draw) : m_draw(draw) {
    m_map.screenHeight = static_cast<float>(Input::ScreenHeight());
    m_map.scaleX = draw.Width() / static_cast<float>(Input::ScreenWidth());
    m_map.scaleY = draw.Height() / m_map.screenHeight;
    m_map.flip = true;
  }

  UiTargetMap TargetMap() const override { return m_map; }

  void DrawTriangles(std::span<const UiVertex> vertices, const Texture* texture,
                     const Graphic& /*source*/) override {
    m_draw.DrawTriangles(vertices, texture);
  }

 private:
  Draw2D& m_draw;
  UiTargetMap m_map;
};

}  // namespace

UiSystem::UiSystem() {
  Draw2D::AddOverlayDrawer(*this);
}

UiSystem::~UiSystem() {
  Draw2D::RemoveOverlayDrawer(*this);
}

void UiSystem::BeginFrame() {
  Dispatch(Input::FrameSamples());
}

void UiSystem::DrawOverlay(Draw2D& draw) {
  if (!m_drawing) return;
  OverlayPainter painter(draw);
  Paint(painter);
}

void UiSystem::Paint(UiPainter& painter) {
  Canvas::UpdateAllLayouts();
  for (const UiDrawItem& item : CurrentUiDrawList()) {
    if (item.alpha > 0.0f) item.graphic->Paint(painter, item.alpha);
  }
}

void UiSystem::Dispatch(std::span<const PointerSample> samples) {
  for (const PointerSample& sample : samples) {
    switch (sample.kind) {
      case PointerEventKind::Down:
        Down(sample.position);
        break;
      case PointerEventKind::Move:
        Move(sample.position);
        break;
      case PointerEventKind::Up:
        Up(sample.position);
        break;
    }
  }
}

void UiSystem::Down(Vec2 position) {
  // Callbacks of earlier samples may have moved things; the raycast must see them where they are.
  Canvas::UpdateAllLayouts();
  const Graphic* hit = GraphicRaycaster::RaycastTopmost(position);
  m_pressed = true;
  m_data = {};
  m_data.position = position;
  m_data.pressPosition = position;
  m_data.pressRaycast = ObjectOf(hit);
  m_data.currentRaycast = m_data.pressRaycast;
  const SceneObject* object = hit != nullptr ? &hit->Owner() : nullptr;
  m_downHandler = FindHandler(object, PointerEventType::PointerDown);
  m_upHandler = FindHandler(object, PointerEventType::PointerUp);
  m_clickHandler = FindHandler(object, PointerEventType::PointerClick);
  m_dragHandler = FindHandler(object, PointerEventType::Drag);
  Send(m_downHandler, PointerEventType::PointerDown, m_data);
}

void UiSystem::Move(Vec2 position) {
  if (!m_pressed) {
    m_data.position = position;
    return;
  }
  m_data.delta = position - m_data.position;
  m_data.position = position;
  if (m_data.delta == Vec2{0, 0}) return;
  if (m_dragHandler) {
    Canvas::UpdateAllLayouts();
    m_data.currentRaycast = ObjectOf(GraphicRaycaster::RaycastTopmost(position));
    Send(m_dragHandler, PointerEventType::Drag, m_data);
  }
}

void UiSystem::Up(Vec2 position) {
  if (!m_pressed) return;
  m_pressed = false;
  m_data.delta = position - m_data.position;
  m_data.position = position;
  Canvas::UpdateAllLayouts();
  const Graphic* hit = GraphicRaycaster::RaycastTopmost(position);
  m_data.currentRaycast = ObjectOf(hit);
  // Taken before the up is sent: its handler may destroy or move what the click would hit.
  const Component* releasedOn =
      hit != nullptr ? FindHandler(&hit->Owner(), PointerEventType::PointerClick) : nullptr;
  const Handle<Component> click = m_clickHandler;
  const Handle<Component> up = m_upHandler;
  m_downHandler = {};
  m_upHandler = {};
  m_clickHandler = {};
  m_dragHandler = {};
  Send(up, PointerEventType::PointerUp, m_data);
  if (releasedOn != nullptr && click.Get() == releasedOn) Send(click, PointerEventType::PointerClick, m_data);
}

}  // namespace engine
