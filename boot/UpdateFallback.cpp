/*
 * Bridges a failed update step: Begin switches to resources the game can start with, shows the
 * reason and starts a timer, Update runs the timer, and Clear resets it. The procedures call
 * Update every frame and change state when it returns true, then call Clear on leaving.
 */
#include "boot/UpdateFallback.h"

#include "appfw/base/FrameworkLog.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/ui/UiComponent.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/TemplateLibrary.h"
#include "engine/scene/World.h"
#include "engine/ui/Slider.h"
#include "shell/AssetUtil.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/GameEntry.h"
#include "ui/LoadingPage.h"

namespace Brindle {

engine::SceneObject* PlaceBuiltinForm(const std::string& assetPath) {
  appfw::ResourceComponent* resource = GameEntry::Resource();
  if (assetPath.empty() || resource == nullptr) {
    appfw::FrameworkLog::Error("Built-in form '" + assetPath +
                               "' cannot be placed: no template or no resource component.");
    return nullptr;
  }
  appfw::UiComponent* ui = GameEntry::UI();
  if (engine::SceneObject* root = ui != nullptr ? ui->InstanceRoot() : nullptr) {
    return resource->Templates().Instantiate(assetPath, *root);
  }
  appfw::FrameworkLog::Error("Built-in form '" + assetPath + "' cannot be placed: there is no UI root.");
  return nullptr;
}

bool UpdateFallback::Begin(const std::string& message, LoadingPage* page) {
  appfw::ResourceComponent* resource = GameEntry::Resource();
  if (resource == nullptr) return false;
  // What the game would play: the last complete update, else the shipped resources; without the
  // main scene among them there is nothing to go on with.
  resource->UseLastCompleteResources();
  // Must follow the switch above, so that the question is put to the resources now in use.
  if (!resource->HasAsset(AssetUtil::GetSceneAsset("Main"))) {
    appfw::FrameworkLog::Error("No usable resources to start with; the boot stays.");
    return false;
  }
  if (page == nullptr && GameEntry::BuiltinData() != nullptr) {
    if (engine::SceneObject* placed = PlaceBuiltinForm(GameEntry::BuiltinData()->LoadingPage())) {
      // Only a page placed here is remembered; one passed in by the caller is never destroyed by
      // Clear.
      m_placedPage = engine::Handle<engine::SceneObject>(placed);
      page = placed->GetComponent<LoadingPage>();
    }
  }
  if (page != nullptr) {
    // The bar keeps what had arrived; the line says why the boot goes on without the rest.
    const engine::Slider* bar = page->Progress();
    page->SetProgress(bar != nullptr ? bar->Value() : 0.0f, message);
  }
  // Reached even when no page could be placed: the message is then not shown, but the wait still
  // runs and the boot goes on.
  m_active = true;
  m_elapsed = 0.0f;
  return true;
}

bool UpdateFallback::Update(float realElapseSeconds) {
  if (!m_active) return false;
  m_elapsed += realElapseSeconds;
  // With frames of 0.5 s the fourth call returns true, as do later ones until Clear.
  return m_elapsed >= ShowSeconds;
}

void UpdateFallback::Clear() {
  m_active = false;
  m_elapsed = 0.0f;
  if (engine::SceneObject* page = m_placedPage.Get()) {
    if (engine::World* world = page->GetWorld()) world->Destroy(*page);
  }
  m_placedPage = {};
}

}  // namespace Brindle
