/*
 * Binds the UI component types to the string names under which ComponentRegistry knows them, in
 * one pass guarded by a flag that lasts as long as the program.
 */
#include "engine/ui/WidgetKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace engine {

void RegisterWidgetComponents() {
  static bool registered = false;
  if (registered) return;
  // Set before the first Register rather than after the last, so a call arriving while the
  // registrations run returns at once instead of registering the names again.
  registered = true;
  ComponentRegistry::Register<RectTransform>("RectTransform");
  ComponentRegistry::Register<Canvas>("Canvas");
  ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
  ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
  ComponentRegistry::Register<UiImage>("UiImage");
  ComponentRegistry::Register<Text>("Text");
  ComponentRegistry::Register<Slider>("Slider");
  ComponentRegistry::Register<Button>("Button");
  ComponentRegistry::Register<EventTrigger>("EventTrigger");
  ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
}

}  // namespace engine
