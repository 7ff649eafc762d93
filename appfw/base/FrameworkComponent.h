#pragma once

// The application framework's components sit on the entry object of the start-up scene. Each one
// registers itself by kind when it is created and leaves the registry when it is destroyed;
// the game's entry resolves them from the registry into its accessors.

#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace appfw {

// Where the layer's updates run in a frame: after the game entry (-1000), before every other
// component, in this order (completed loads before the events they fire are delivered, events
// before the forms and procedures that react to them).
namespace UpdateOrders {
constexpr int Base = -990;
constexpr int Resource = -980;
constexpr int WebRequest = -975;
constexpr int Download = -973;
constexpr int Scene = -970;
constexpr int DataTable = -965;
constexpr int Sound = -960;
constexpr int Event = -950;
constexpr int UI = -940;
constexpr int Procedure = -930;
constexpr int Custom = -920;
}  // namespace UpdateOrders

enum class ShutdownType { None = 0, Restart = 1, Quit = 2 };

class FrameworkComponent : public engine::Component {
 public:
  // Registers the component. A second component of the same kind is refused with the error
  // "framework component '{kind}' is already registered" and stays out of the registry.
  // Subclasses that override it call it first.
  void OnCreated() override;
  // Leaves the registry. Subclasses that override it call it last.
  void OnDestroyed() override;

  int UpdateOrder() const override { return UpdateOrders::Custom; }

  // Called once when the application shuts down, newest component first, before the world is
  // asked to quit: release what must not outlive the run (close forms, stop sounds, save).
  virtual void OnShutdown(ShutdownType /*type*/) {}
};

// The registry of framework components. Main thread only. It only refers to the components; the
// scene owns them.
class FrameworkRegistry {
 public:
  // The registered component of kind T (or derived from it), null when there is none.
  template <class T>
  static T* Get() {
    for (FrameworkComponent* component : Components()) {
      if (auto* found = dynamic_cast<T*>(component)) return found;
    }
    return nullptr;
  }
  static const std::vector<FrameworkComponent*>& Components();

  // Runs every component's OnShutdown (newest first) and then, for Quit, asks the current world
  // to quit with exit code 0. Restart and None only run the shutdown hooks.
  static void Shutdown(ShutdownType type);

  // Called with every component as it leaves the registry, so that whoever keeps plain pointers
  // to services (the game's entry) can forget them. One listener; null removes it.
  using LeaveListener = void (*)(const FrameworkComponent& component);
  static void SetLeaveListener(LeaveListener listener);

 private:
  friend class FrameworkComponent;
  static bool Register(FrameworkComponent& component);
  static void Unregister(FrameworkComponent& component);
};

// Registers the layer's component kinds with the engine, so that scene documents can place them.
// Safe to call more than once.
void RegisterFrameworkComponents();

}  // namespace appfw
