/*
 * Copies an object tree in two passes. The first builds the objects and their empty components and
 * records each source with its copy. The second takes the components pair by pair: the source's
 * Reflect writes its fields to a tape, and the copy's Reflect reads them back in the same order.
 * References are looked up among the recorded pairs on the way, so the pairs must be complete and
 * sorted before the second pass begins. The finished tree is detached; placing it under a parent
 * or in a scene is a separate last step.
 */
#include "engine/scene/Clone.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// Holds no data. It takes a place on the tape so that a record opened on one side and a plain
// value visited on the other show up as a mismatch in Take.
struct RecordMark {};

// One reflected value of a source component, in visiting order. Lists record their length and
// records a mark, so that the fresh component's walk of the same Reflect finds the same shape.
using FieldValue = std::variant<bool, std::int32_t, std::int64_t, float, double, std::string, Vec2, Vec3,
                                Quat, Color, Curve, HandleBase, std::size_t, RecordMark>;
using FieldTape = std::vector<FieldValue>;

// Source objects and components, sorted by address, with their copies.
class CopyMap {
 public:
  void Reserve(std::size_t count) { m_pairs.reserve(count); }
  void Add(const Object& source, Object& copy) { m_pairs.emplace_back(&source, &copy); }
  void Seal() {
    // Find searches with this same order, so Seal must come after the last Add and before the
    // first Find. std::less orders pointers to unrelated objects, which a bare < does not promise.
    std::sort(m_pairs.begin(), m_pairs.end(),
              [](const Pair& a, const Pair& b) { return std::less<const Object*>()(a.first, b.first); });
  }
  // Gives null for a source outside the copied tree, and for a null source too, since Add takes
  // references and so no key is null.
  Object* Find(const Object* source) const {
    const auto it = std::lower_bound(
        m_pairs.begin(), m_pairs.end(), source,
        [](const Pair& p, const Object* key) { return std::less<const Object*>()(p.first, key); });
    return it != m_pairs.end() && it->first == source ? it->second : nullptr;
  }

 private:
  using Pair = std::pair<const Object*, Object*>;
  std::vector<Pair> m_pairs;
};

// Writes a component's values to the tape in the order Reflect visits them. Field names are not
// recorded; the order alone ties a value to its field.
class CaptureVisitor final : public FieldVisitor {
 public:
  explicit CaptureVisitor(FieldTape& tape) : m_tape(tape) {}

  void Visit(std::string_view, bool& v) override { Put(v); }
  void Visit(std::string_view, std::int32_t& v) override { Put(v); }
  void Visit(std::string_view, std::int64_t& v) override { Put(v); }
  void Visit(std::string_view, float& v) override { Put(v); }
  void Visit(std::string_view, double& v) override { Put(v); }
  void Visit(std::string_view, std::string& v) override { Put(v); }
  void Visit(std::string_view, Vec2& v) override { Put(v); }
  void Visit(std::string_view, Vec3& v) override { Put(v); }
  void Visit(std::string_view, Quat& v) override { Put(v); }
  void Visit(std::string_view, Color& v) override { Put(v); }
  void Visit(std::string_view, Curve& v) override { Put(v); }
  // The handle is stored as it stands. Swapping it for the copy's handle waits for ApplyVisitor,
  // which has the map.
  void VisitRef(std::string_view, HandleBase& ref, const RefKind&) override { Put(ref); }
  bool BeginRecord(std::string_view) override {
    Put(RecordMark{});
    return true;
  }
  void EndRecord() override {}
  std::size_t BeginArray(std::string_view, std::size_t count) override {
    // The count goes on the tape before the elements, so that the copy learns the length before it
    // visits them.
    Put(count);
    return count;
  }
  void EndArray() override {}

 private:
  template <class T>
  void Put(const T& value) {
    // T is the exact type of the argument, and in_place_type picks that alternative, so no number
    // is converted to another number type on its way to the tape.
    m_tape.emplace_back(std::in_place_type<T>, value);
  }
  FieldTape& m_tape;
};

// Plays a tape back into the fresh component. Each visit takes the next entry, so this component
// must visit the same types in the same order as the source did.
class ApplyVisitor final : public FieldVisitor {
 public:
  ApplyVisitor(FieldTape& tape, const CopyMap& copies) : m_tape(tape), m_copies(copies) {}

  void Visit(std::string_view, bool& v) override { v = Take<bool>(); }
  void Visit(std::string_view, std::int32_t& v) override { v = Take<std::int32_t>(); }
  void Visit(std::string_view, std::int64_t& v) override { v = Take<std::int64_t>(); }
  void Visit(std::string_view, float& v) override { v = Take<float>(); }
  void Visit(std::string_view, double& v) override { v = Take<double>(); }
  // The tape holds its own copy of the text and keys; moving them saves a second copy.
  void Visit(std::string_view, std::string& v) override { v = std::move(Take<std::string>()); }
  void Visit(std::string_view, Vec2& v) override { v = Take<Vec2>(); }
  void Visit(std::string_view, Vec3& v) override { v = Take<Vec3>(); }
  void Visit(std::string_view, Quat& v) override { v = Take<Quat>(); }
  void Visit(std::string_view, Color& v) override { v = Take<Color>(); }
  void Visit(std::string_view, Curve& v) override { v = std::move(Take<Curve>()); }
  void VisitRef(std::string_view, HandleBase& ref, const RefKind&) override {
    const HandleBase& source = Take<HandleBase>();
    // A target inside the copied tree has an entry in the map and the field gets the copy's
    // handle. Otherwise the source's own handle is kept, so the copy shares that target.
    Object* copy = m_copies.Find(source.Resolve());
    ref = copy != nullptr ? copy->SelfHandle() : source;
  }
  bool BeginRecord(std::string_view) override {
    Take<RecordMark>();
    return true;
  }
  void EndRecord() override {}
  // The copy's own count is passed over: if the source's list had 3 elements and the fresh one has
  // none, this returns 3 and the visits of three elements follow on the tape.
  std::size_t BeginArray(std::string_view, std::size_t) override { return Take<std::size_t>(); }
  void EndArray() override {}

  // Finds the mismatch that Take cannot see: a copy that visited fewer fields and left entries
  // behind.
  bool AtEnd() const { return m_next == m_tape.size(); }

 private:
  template <class T>
  T& Take() {
    assert(m_next < m_tape.size() && std::holds_alternative<T>(m_tape[m_next]) &&
           "a component's Reflect visited different fields for two objects of the same kind");
    // Returns a reference into the tape so that texts and curves can be moved out. The index only
    // goes forward, so a moved-from entry is not read again.
    return std::get<T>(m_tape[m_next++]);
  }
  FieldTape& m_tape;
  const CopyMap& m_copies;
  std::size_t m_next = 0;
};

struct ComponentCopy {
  Component* source;
  Component* copy;
};

// Counts objects and components together: an object with two components and one bare child gives 1
// + 2 + 1 = 4. CloneTree uses it as an upper bound for reserving, as components that cannot be
// made add no pair.
std::size_t CountObjects(const SceneObject& object) {
  std::size_t count = 1 + object.Components().size();
  for (const auto& child : object.Children()) count += CountObjects(*child);
  return count;
}

// The objects and empty components of the copy, depth first; fields come afterwards, once every
// copy exists to be pointed at.
std::unique_ptr<SceneObject> CopyStructure(const SceneObject& source, CopyMap& copies,
                                           std::vector<ComponentCopy>& components) {
  auto copy = std::make_unique<SceneObject>(source.Name());
  copy->SetActive(source.ActiveSelf());
  copy->SetLayer(source.Layer());
  Transform& transform = copy->GetTransform();
  transform.SetLocalPosition(source.GetTransform().LocalPosition());
  transform.CopyLocalRotation(source.GetTransform());
  transform.SetLocalScale(source.GetTransform().LocalScale());
  copies.Add(source, *copy);

  for (const auto& component : source.Components()) {
    // KindOf falls back on the component's type, so one added in code without a kind name can
    // still be copied if its type is registered.
    const std::string_view kind = ComponentRegistry::KindOf(*component);
    std::unique_ptr<Component> made = kind.empty() ? nullptr : ComponentRegistry::Create(kind);
    if (made == nullptr) {
      const Component& skipped = *component;
      Log::Error("cannot copy component " + TypeDisplayName(typeid(skipped)) + " of '" + source.Path() +
                 "': its kind is not registered; the copy goes without it");
      continue;
    }
    // Set while the component has no owner, so SetEnabled stores the flag without asking a world
    // to reconcile it.
    made->SetEnabled(component->Enabled());
    Component& added = copy->AddComponent(std::move(made));
    copies.Add(*component, added);
    components.push_back({component.get(), &added});
  }
  // Each child is built with its whole subtree before it is attached, and children are attached in
  // the source's order.
  for (const auto& child : source.Children()) copy->AddChild(CopyStructure(*child, copies, components));
  return copy;
}

}  // namespace

std::unique_ptr<SceneObject> CloneTree(const SceneObject& source) {
  CopyMap copies;
  const std::size_t count = CountObjects(source);
  copies.Reserve(count);
  std::vector<ComponentCopy> components;
  components.reserve(count);
  std::unique_ptr<SceneObject> root = CopyStructure(source, copies, components);
  // The structure pass is over and no more pairs are added; from here on the references can be
  // looked up.
  copies.Seal();

  FieldTape tape;
  for (const ComponentCopy& pair : components) {
    // One tape serves all the pairs. It must be empty here because each ApplyVisitor starts
    // reading at entry 0.
    tape.clear();
    // Reflect is one function for reading and writing; the capture visitor only reads.
    CaptureVisitor capture(tape);
    pair.source->Reflect(capture);
    ApplyVisitor apply(tape, copies);
    pair.copy->Reflect(apply);
    assert(apply.AtEnd() && "a component's Reflect visited fewer fields for its copy");
  }
  return root;
}

// The copy has its fields and references before AddChild attaches it, so whatever attaching sets
// off sees a finished tree.
SceneObject& Instantiate(const SceneObject& source, SceneObject& parent) {
  return parent.AddChild(CloneTree(source));
}

SceneObject& Instantiate(const SceneObject& source, Scene& scene) {
  return scene.AddRoot(CloneTree(source));
}

}  // namespace engine
