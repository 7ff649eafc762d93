#pragma once

// A component that writes each hook it receives into a journal ("tag.hook"), with an optional
// action per hook so a test can change the tree from inside a hook.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/World.h"

namespace scenetest {

using Journal = std::vector<std::string>;

class Probe : public engine::Component {
 public:
  using Action = std::function<void(Probe&)>;

  Probe(Journal& journal, std::string tag, int updateOrder = 0)
      : m_journal(journal), m_tag(std::move(tag)), m_updateOrder(updateOrder) {}

  const std::string& Tag() const { return m_tag; }
  int UpdateOrder() const override { return m_updateOrder; }

  Action onCreated, onEnabled, onStarted, onFixedTick, onTick, onLateTick, onDisabled, onDestroyed;
  bool journalTicks = true;  // off for tests about the other hooks only

  void OnCreated() override { Note("created", onCreated, true); }
  void OnEnabled() override { Note("enabled", onEnabled, true); }
  void OnStarted() override { Note("started", onStarted, true); }
  void FixedTick() override { Note("fixed", onFixedTick, journalTicks); }
  void Tick() override { Note("tick", onTick, journalTicks); }
  void LateTick() override { Note("late", onLateTick, journalTicks); }
  void OnDisabled() override { Note("disabled", onDisabled, true); }
  void OnDestroyed() override { Note("destroyed", onDestroyed, true); }

 private:
  void Note(const char* hook, const Action& action, bool write) {
    if (write) m_journal.push_back(m_tag + "." + hook);
    if (action) action(*this);
  }

  Journal& m_journal;
  std::string m_tag;
  int m_updateOrder;
};

// A world with one scene. The journal outlives the world, whose end still runs hooks.
class SceneFixture {
 protected:
  Journal journal;
  engine::World world;
  engine::Scene& scene = world.CreateScene("Main");

  // A detached object with a probe on it.
  std::unique_ptr<engine::SceneObject> MakeObject(const std::string& name, const std::string& tag) {
    auto object = std::make_unique<engine::SceneObject>(name);
    object->AddComponent<Probe>(journal, tag);
    return object;
  }
  Probe& ProbeOn(engine::SceneObject& object) { return *object.GetComponent<Probe>(); }
};

}  // namespace scenetest
