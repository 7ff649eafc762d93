#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiState.h"

namespace engine {
namespace {

HandleBase ParentHandle(const SceneObject& object) {
  return object.Parent() != nullptr ? object.Parent()->SelfHandle() : HandleBase{};
}

// The canvas on this object when it is a root canvas (which the screen lays out), else null.
Canvas* RootCanvasOn(const SceneObject& object) {
  Canvas* canvas = object.GetComponent<Canvas>();
  if (canvas == nullptr || !canvas->Enabled() || !canvas->IsRootCanvas()) return nullptr;
  return canvas;
}

Vec2 ScreenSize() {
  return {static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())};
}

}  // namespace

void UiRect::Reflect(FieldVisitor& v) {
  Field(v, "x", x);
  Field(v, "y", y);
  Field(v, "width", width);
  Field(v, "height", height);
}

void RectTransform::SetAnchorMin(Vec2 anchor) {
  AbsorbTransform();
  m_anchorMin = anchor;
  uistate::LayoutChanged();
  SyncChain();
}

void RectTransform::SetAnchorMax(Vec2 anchor) {
  AbsorbTransform();
  m_anchorMax = anchor;
  uistate::LayoutChanged();
  SyncChain();
}

void RectTransform::SetPivot(Vec2 pivot) {
  AbsorbTransform();
  m_pivot = pivot;
  uistate::LayoutChanged();
  SyncChain();
}

Vec2 RectTransform::AnchoredPosition() {
  AbsorbTransform();
  return m_anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
  AbsorbTransform();
  m_anchoredPosition = position;
  SyncChain();
}

Vec3 RectTransform::AnchoredPosition3D() {
  const Vec2 p = AnchoredPosition();
  return {p.x, p.y, GetTransform().LocalPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vec3 position) {
  AbsorbTransform();
  Transform& t = GetTransform();
  const Vec3 local = t.LocalPosition();
  if (local.z != position.z) {
    t.SetLocalPosition({local.x, local.y, position.z});
    m_syncedVersion = t.Version();  // our own change, not one to absorb
  }
  m_anchoredPosition = {position.x, position.y};
  SyncChain();
}

void RectTransform::SetSizeDelta(Vec2 sizeDelta) {
  AbsorbTransform();
  m_sizeDelta = sizeDelta;
  uistate::LayoutChanged();
  SyncChain();
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  const UiRect parent = ParentRect();
  Vec2 delta = m_sizeDelta;
  if (axis == 0) {
    delta.x = size - parent.width * (m_anchorMax.x - m_anchorMin.x);
  } else if (axis == 1) {
    delta.y = size - parent.height * (m_anchorMax.y - m_anchorMin.y);
  } else {
    return;
  }
  SetSizeDelta(delta);
}

UiRect RectTransform::ParentRect() const {
  const SceneObject* parent = Owner().Parent();
  if (parent == nullptr) return {};
  const RectTransform* rect = parent->GetComponent<RectTransform>();
  return rect != nullptr ? rect->Rect() : UiRect{};
}

Vec2 RectTransform::Size() const {
  return Rect().Size();
}

Vec2 RectTransform::ComputeSize() const {
  if (Canvas* canvas = RootCanvasOn(Owner())) return ScreenSize() / canvas->ScaleFactor();
  const UiRect parent = ParentRect();
  return {parent.width * (m_anchorMax.x - m_anchorMin.x) + m_sizeDelta.x,
          parent.height * (m_anchorMax.y - m_anchorMin.y) + m_sizeDelta.y};
}

UiRect RectTransform::Rect() const {
  // Every widget's layout and paint asks for its own rectangle and its parent's, several times
  // a frame, and the answer changes only with what the generation counts.
  const std::uint64_t generation = uistate::LayoutGeneration();
  if (generation == m_rectGeneration) return m_rect;
  const Vec2 size = ComputeSize();
  m_rect = {-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y};
  m_rectGeneration = generation;
  return m_rect;
}

Vec2 RectTransform::AnchorReference() const {
  const UiRect parent = ParentRect();
  const Vec2 boxMin{parent.x + m_anchorMin.x * parent.width, parent.y + m_anchorMin.y * parent.height};
  const Vec2 boxSize{parent.width * (m_anchorMax.x - m_anchorMin.x),
                     parent.height * (m_anchorMax.y - m_anchorMin.y)};
  return {boxMin.x + boxSize.x * m_pivot.x, boxMin.y + boxSize.y * m_pivot.y};
}

void RectTransform::AbsorbTransform() {
  if (!m_synced) return;  // before the first layout the authored anchored position holds
  const Transform& t = GetTransform();
  const HandleBase parent = ParentHandle(Owner());
  if (t.Version() == m_syncedVersion && parent == m_syncedParent) return;
  if (!(parent == m_syncedParent)) {
    // Re-parented (keeping the world pose or not): the new parent's anchor point is the base.
    m_syncedReference = AnchorReference();
    m_syncedParent = parent;
  }
  const Vec3 local = t.LocalPosition();
  m_anchoredPosition = {local.x - m_syncedReference.x, local.y - m_syncedReference.y};
  m_syncedVersion = t.Version();
}

void RectTransform::ApplyToTransform() {
  Transform& t = GetTransform();
  t.Watch();  // a move made elsewhere must bring the next layout pass here
  if (Canvas* canvas = RootCanvasOn(Owner())) {
    canvas->PlaceOnScreen(*this);
  } else {
    AbsorbTransform();
    const Vec2 reference = AnchorReference();
    const Vec3 local = t.LocalPosition();
    const Vec3 wanted{reference.x + m_anchoredPosition.x, reference.y + m_anchoredPosition.y, local.z};
    if (!(wanted == local)) t.SetLocalPosition(wanted);
    m_syncedReference = reference;
  }
  m_synced = true;
  m_syncedVersion = t.Version();
  m_syncedParent = ParentHandle(Owner());
}

namespace {
std::uint64_t ChainAbove(const SceneObject& object) {
  return object.Parent() != nullptr ? object.Parent()->GetTransform().ChainVersion() : 0;
}
}  // namespace

void RectTransform::UpdateLayout() {
  LayoutPass(uistate::LayoutGeneration());
}

void RectTransform::LayoutPass(std::uint64_t generation) {
  // Its layout reads its own Transform (a move to absorb), its parent and the rectangles'
  // inputs, which the generation counts; a root canvas reads the objects above it as well.
  const bool upToDate = m_synced && generation == m_laidOutGeneration &&
                        GetTransform().Version() == m_syncedVersion &&
                        (!m_laidOutAsRoot || ChainAbove(Owner()) == m_laidOutAbove);
  if (!upToDate) {
    ApplyToTransform();
    m_laidOutAsRoot = RootCanvasOn(Owner()) != nullptr;
    m_laidOutAbove = m_laidOutAsRoot ? ChainAbove(Owner()) : 0;
    // Placing a root canvas may itself change what the generation counts (its rectangle).
    m_laidOutGeneration = uistate::LayoutGeneration();
  }
  struct Below {
    static void Visit(const SceneObject& object, std::uint64_t g) {
      for (const auto& child : object.Children()) {
        if (RectTransform* rect = child->GetComponent<RectTransform>()) {
          rect->LayoutPass(g);
        } else {
          Visit(*child, g);
        }
      }
    }
  };
  Below::Visit(Owner(), uistate::LayoutGeneration());
}

void RectTransform::SyncChain() {
  if (SceneObject* parent = Owner().Parent()) {
    if (RectTransform* rect = parent->GetComponent<RectTransform>()) {
      rect->SyncChain();
    } else {
      // A plain object between rectangles: the rectangles above it still place the chain.
      for (SceneObject* up = parent->Parent(); up != nullptr; up = up->Parent()) {
        if (RectTransform* above = up->GetComponent<RectTransform>()) {
          above->SyncChain();
          break;
        }
      }
    }
  }
  ApplyToTransform();
}

void RectTransform::GetWorldCorners(Vec3 (&corners)[4]) {
  SyncChain();
  const UiRect r = Rect();
  const Transform& t = GetTransform();
  corners[0] = t.TransformPoint({r.x, r.y, 0.0f});
  corners[1] = t.TransformPoint({r.x, r.y + r.height, 0.0f});
  corners[2] = t.TransformPoint({r.x + r.width, r.y + r.height, 0.0f});
  corners[3] = t.TransformPoint({r.x + r.width, r.y, 0.0f});
}

UiRect RectTransform::ScreenRect() {
  Vec3 corners[4];
  GetWorldCorners(corners);
  Vec2 lo{corners[0].x, corners[0].y};
  Vec2 hi = lo;
  for (const Vec3& c : corners) {
    lo = {std::fmin(lo.x, c.x), std::fmin(lo.y, c.y)};
    hi = {std::fmax(hi.x, c.x), std::fmax(hi.y, c.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

UiRect RectTransform::CanvasRect() {
  UiRect r = ScreenRect();
  Canvas* canvas = Canvas::FindCanvasAbove(Owner());
  const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
  return {r.x / scale, r.y / scale, r.width / scale, r.height / scale};
}

bool RectTransform::ScreenToLocal(Vec2 screenPoint, Vec2& localPoint) {
  SyncChain();
  const Transform& t = GetTransform();
  const Vec3 scale = t.LossyScale();
  if (scale.x == 0.0f || scale.y == 0.0f || !std::isfinite(scale.x) || !std::isfinite(scale.y)) return false;
  // The plane of the rectangle: its own z in world space.
  const Vec3 local = t.InverseTransformPoint({screenPoint.x, screenPoint.y, t.Position().z});
  localPoint = {local.x, local.y};
  return std::isfinite(local.x) && std::isfinite(local.y);
}

void RectTransform::Reflect(FieldVisitor& v) {
  AbsorbTransform();         // a copy must start where this rectangle is now
  uistate::LayoutChanged();  // a load writes the fields behind the setters' backs
  Field(v, "anchorMin", m_anchorMin);
  Field(v, "anchorMax", m_anchorMax);
  Field(v, "pivot", m_pivot);
  Field(v, "anchoredPosition", m_anchoredPosition);
  Field(v, "sizeDelta", m_sizeDelta);
}

}  // namespace engine
