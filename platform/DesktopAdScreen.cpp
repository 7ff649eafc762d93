/*
 * Builds, updates and removes two placeholder object trees, a full-screen one and a banner, from
 * layouts embedded as JSON text. A show call places its tree when its handle is empty and
 * otherwise only updates it; a hide call empties the handle and destroys the tree. The scene owns
 * the trees, while this class keeps handles and a cache of the texts last written. A press of the
 * close button only sets a flag, which the caller collects with TakeCloseRequest, so nothing is
 * torn down from inside the button's own callback.
 */
#include "platform/DesktopAdScreen.h"

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Document.h"
#include "engine/scene/JsonFields.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Brindle {
namespace {

// Drawn above every group of forms (the highest sits at 2000 plus 100 per form).
constexpr const char* FullScreenLayout = R"({
  "name": "DesktopAd",
  "components": [
    { "kind": "RectTransform" },
    { "kind": "Canvas", "sortingOrder": 30000 },
    { "kind": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5 },
    { "kind": "GraphicRaycaster" }
  ],
  "children": [
    { "name": "Dim", "components": [
      { "kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
      { "kind": "UiImage", "color": "#0B1020D8" } ] },
    { "name": "Panel", "components": [
      { "kind": "RectTransform", "sizeDelta": [860, 560] },
      { "kind": "UiImage", "color": "#FFFFFF", "sprite": { "path": "Assets/Project/UI/Shapes/panel_860x560.png" } } ],
      "children": [
        { "name": "Title", "components": [
          { "kind": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [800, 60] },
          { "kind": "Text", "text": "广告播放中", "fontSize": 44, "alignment": 4, "color": "#8A8FA8" } ] },
        { "name": "Caption", "components": [
          { "kind": "RectTransform", "anchoredPosition": [0, 115], "sizeDelta": [800, 90] },
          { "kind": "Text", "text": "", "fontSize": 76, "alignment": 4, "color": "#2B2F45" } ] },
        { "name": "Clock", "components": [
          { "kind": "RectTransform", "anchoredPosition": [0, -20], "sizeDelta": [120, 120] },
          { "kind": "UiImage", "color": "#FF9F1C", "sprite": { "path": "Assets/Project/UI/Shapes/circle_120.png" } } ],
          "children": [
            { "name": "Countdown", "components": [
              { "kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              { "kind": "Text", "text": "", "fontSize": 72, "alignment": 4, "color": "#FFFFFF" } ] } ] },
        { "name": "CloseButton", "components": [
          { "kind": "RectTransform", "anchoredPosition": [0, -185], "sizeDelta": [560, 150] },
          { "kind": "UiImage", "color": "#E5484D", "sprite": { "path": "Assets/Project/UI/Shapes/pill_560x150.png" } },
          { "kind": "Button", "transition": 1, "targetGraphic": { "ref": "Panel/CloseButton", "component": "UiImage" } } ],
          "children": [
            { "name": "Label", "components": [
              { "kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
              { "kind": "Text", "text": "关闭", "fontSize": 64, "alignment": 4, "color": "#FFFFFF", "raycastTarget": false } ] } ] }
      ] },
    { "name": "Note", "components": [
      { "kind": "RectTransform", "anchoredPosition": [0, -340], "sizeDelta": [900, 50] },
      { "kind": "Text", "text": "desktop stand-in of the advertisement service", "fontSize": 30, "alignment": 4,
        "color": "#FFFFFF99", "raycastTarget": false } ] }
  ]
})";

// Sorted at 29000, under the full-screen layout's 30000, so a full-screen placeholder covers the
// banner. It has no raycaster and its graphics opt out of raycasts, because the strip is display
// only. The bottom anchors written here are just a start: ShowBanner sets them on each call.
constexpr const char* BannerLayout = R"({
  "name": "DesktopBanner",
  "components": [
    { "kind": "RectTransform" },
    { "kind": "Canvas", "sortingOrder": 29000 },
    { "kind": "CanvasScaler", "uiScaleMode": 1, "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5 }
  ],
  "children": [
    { "name": "Strip", "components": [
      { "kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": [0.5, 0], "sizeDelta": [0, 110] },
      { "kind": "UiImage", "color": "#1E2233E6", "raycastTarget": false } ],
      "children": [
        { "name": "Label", "components": [
          { "kind": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "kind": "Text", "text": "广告横幅 - desktop stand-in", "fontSize": 36, "alignment": 4,
            "color": "#FFFFFFB0", "raycastTarget": false } ] } ] }
  ]
})";

// A placeholder tree from its layout, placed in the stand-in's scene; null without a world.
engine::SceneObject* Place(const char* layout, std::string_view name) {
  engine::World* world = engine::World::Current();
  if (world == nullptr) return nullptr;
  engine::Scene* scene = world->FindScene(DesktopAdScreen::SceneName);
  if (scene == nullptr) scene = &world->CreateScene(std::string(DesktopAdScreen::SceneName));
  std::vector<engine::FieldError> errors;
  std::unique_ptr<engine::SceneObject> root =
      engine::LoadTemplateText(std::string(name) + ".layout", layout, errors);
  // A layout that does not load is logged and gives null, just as a missing world does. Callers
  // return before storing a handle, so their next show call tries again.
  if (!root) {
    engine::Log::Error("DesktopAdScreen: the " + std::string(name) +
                       " layout does not load: " + engine::FormatFieldErrors(errors));
    return nullptr;
  }
  // Ownership passes to the scene here; callers get a plain pointer and keep it in a handle.
  return &scene->AddRoot(std::move(root));
}

// Takes a placeholder down. The handle is emptied before anything else, so the matching Shown
// query turns false at once, and an empty handle makes the call a no-op, which lets the hide
// methods run at any time. Without a current world the object is only deactivated.
void Remove(engine::Handle<engine::SceneObject>& object) {
  engine::SceneObject* target = object.Get();
  object = nullptr;
  if (target == nullptr) return;
  target->SetActive(false);
  if (engine::World* world = engine::World::Current()) world->Destroy(*target);
}

}  // namespace

// The placeholders belong to their world, which may be ending now: it destroys them itself.
DesktopAdScreen::~DesktopAdScreen() = default;

void DesktopAdScreen::ShowFullScreen(const std::string& caption, float secondsLeft) {
  // Callers may repeat this call to refresh the countdown, so the tree is built only while the
  // handle is empty.
  if (!m_fullScreen) {
    engine::SceneObject* root = Place(FullScreenLayout, "DesktopAd");
    if (root == nullptr) return;
    m_fullScreen = root;
    engine::SceneObject* captionObject = root->FindChild("Panel/Caption");
    engine::SceneObject* countdownObject = root->FindChild("Panel/Clock/Countdown");
    // A child or component that is not found leaves its handle null, and the updates below then
    // skip that text.
    m_caption = captionObject != nullptr ? captionObject->GetComponent<engine::Text>() : nullptr;
    m_countdown = countdownObject != nullptr ? countdownObject->GetComponent<engine::Text>() : nullptr;
    if (engine::SceneObject* close = root->FindChild("Panel/CloseButton")) {
      if (auto* button = close->GetComponent<engine::Button>()) {
        // Only records the press; the placeholder stays up until the owner of this screen reacts
        // to it.
        button->OnClick().AddListener([this] { m_closeRequested = true; });
      }
    }
    // The cache has to match a freshly built tree: its caption is empty, and -1 is a value the
    // countdown below never produces, so the first number is always written, even 0. An old press
    // is dropped too.
    m_shownCaption.clear();
    m_shownSeconds = -1;
    m_closeRequested = false;
  }
  if (caption != m_shownCaption) {
    m_shownCaption = caption;
    if (engine::Text* text = m_caption.Get()) text->SetText(caption);
  }
  // Rounding up keeps 1 on display until the time is really over: 2.3 gives 3, 0.2 gives 1, and 0
  // or less gives 0. The cap of 3600 is applied before the cast, so a huge delay cannot overflow
  // the int; 5000 seconds shows as 3600.
  const int seconds = secondsLeft > 0.0f ? static_cast<int>(std::ceil(std::min(secondsLeft, 3600.0f))) : 0;
  // The text is touched only when the whole number changes: going from 2.9 to 2.1 seconds over
  // many frames stays at 3 and writes nothing.
  if (seconds != m_shownSeconds) {
    m_shownSeconds = seconds;
    if (engine::Text* text = m_countdown.Get()) text->SetText(std::to_string(seconds));
  }
}

// Clearing the close flag keeps a press meant for this advertisement from closing the next one.
void DesktopAdScreen::HideFullScreen() {
  Remove(m_fullScreen);
  m_caption = nullptr;
  m_countdown = nullptr;
  m_closeRequested = false;
}

bool DesktopAdScreen::FullScreenShown() const {
  return static_cast<bool>(m_fullScreen);
}

// Reads and clears in one step, so one press is reported once.
bool DesktopAdScreen::TakeCloseRequest() {
  const bool requested = m_closeRequested;
  m_closeRequested = false;
  return requested;
}

// Moves a banner that is already up as well as placing a new one, since the anchors are set on
// each call.
void DesktopAdScreen::ShowBanner(bool top) {
  if (!m_banner) {
    engine::SceneObject* root = Place(BannerLayout, "DesktopBanner");
    if (root == nullptr) return;
    m_banner = root;
  }
  if (engine::SceneObject* strip = m_banner->FindChild("Strip")) {
    if (auto* rect = strip->GetComponent<engine::RectTransform>()) {
      // Anchors and pivot share one edge value, so the strip stays inside the screen: with 1 it
      // hangs down from the top edge, with 0 it stands on the bottom edge. Its full width and
      // height of 110 come from the layout.
      const float edge = top ? 1.0f : 0.0f;
      rect->SetAnchorMin({0.0f, edge});
      rect->SetAnchorMax({1.0f, edge});
      rect->SetPivot({0.5f, edge});
    }
  }
}

void DesktopAdScreen::HideBanner() {
  Remove(m_banner);
}

bool DesktopAdScreen::BannerShown() const {
  return static_cast<bool>(m_banner);
}

}  // namespace Brindle
