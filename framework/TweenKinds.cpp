/*
 * Puts the concrete tween components into the component registry, each under a string equal to its
 * class name. Registration happens when the function is called, not during static initialization.
 * A new tween kind needs its include and its own line here.
 */
#include "framework/TweenKinds.h"

#include "engine/scene/ComponentRegistry.h"
#include "framework/TweenEuler.h"
#include "framework/TweenPosition.h"
#include "framework/TweenScale.h"
#include "framework/UITweenAlpha.h"
#include "framework/UITweenColor.h"
#include "framework/UITweenEuler.h"
#include "framework/UITweenPosition.h"
#include "framework/UITweenScale.h"
#include "framework/UITweenSize.h"

namespace TovikFrameWork {

void RegisterTweenComponents() {
  static bool registered = false;
  if (registered) return;
  // Set before the first Register, so a nested or later call returns at once and no name is
  // registered twice from here.
  registered = true;
  engine::ComponentRegistry::Register<TweenEuler>("TweenEuler");
  engine::ComponentRegistry::Register<TweenPosition>("TweenPosition");
  engine::ComponentRegistry::Register<TweenScale>("TweenScale");
  engine::ComponentRegistry::Register<UITweenAlpha>("UITweenAlpha");
  engine::ComponentRegistry::Register<UITweenColor>("UITweenColor");
  engine::ComponentRegistry::Register<UITweenEuler>("UITweenEuler");
  engine::ComponentRegistry::Register<UITweenPosition>("UITweenPosition");
  engine::ComponentRegistry::Register<UITweenScale>("UITweenScale");
  engine::ComponentRegistry::Register<UITweenSize>("UITweenSize");
}

}  // namespace TovikFrameWork
