#pragma once

// Field reflection. Every component, data asset and record declares its editor fields once, in a
// `void Reflect(engine::FieldVisitor& v)` function made of engine::Field calls:
//
//   void Reflect(engine::FieldVisitor& v) override {
//     engine::Field(v, "MainSpeed", MainSpeed);
//     engine::Field(v, "KillScore", KillScore);   // std::vector of a record with its own Reflect
//   }
//
// Several visitors walk that one function: the template reader (JSON in), the writer (JSON out,
// for inspection), the cloner (copy with reference remapping) and the binary settings form. The
// order of the Field calls is the declaration order of the fields and is part of their shape.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/scene/Handle.h"

namespace engine {

struct Vec2;
struct Vec3;
struct Quat;
struct Color;
class Curve;
class Component;
class SceneObject;

// What a reference field may point at: a scene object, or a component that `accepts` admits
// (a dynamic type check against the field's declared component type).
struct RefKind {
  bool isComponent = false;
  bool (*accepts)(const Component& candidate) = nullptr;
  const char* typeName = "";  // the declared type, for error messages
};

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;

  virtual void Visit(std::string_view name, bool& value) = 0;
  virtual void Visit(std::string_view name, std::int32_t& value) = 0;
  virtual void Visit(std::string_view name, std::int64_t& value) = 0;
  virtual void Visit(std::string_view name, float& value) = 0;
  virtual void Visit(std::string_view name, double& value) = 0;
  virtual void Visit(std::string_view name, std::string& value) = 0;
  virtual void Visit(std::string_view name, Vec2& value) = 0;
  virtual void Visit(std::string_view name, Vec3& value) = 0;
  virtual void Visit(std::string_view name, Quat& value) = 0;
  virtual void Visit(std::string_view name, Color& value) = 0;
  virtual void Visit(std::string_view name, Curve& value) = 0;
  // A handle to a scene object or component; `kind` says which targets are allowed.
  virtual void VisitRef(std::string_view name, HandleBase& ref, const RefKind& kind) = 0;

  // A nested record. Returns false when the visitor skips it; only after true does the caller
  // walk the record's fields and then call EndRecord.
  virtual bool BeginRecord(std::string_view name) = 0;
  virtual void EndRecord() = 0;

  // A sequence with `count` elements now. Returns the count the caller resizes the sequence to
  // before it visits every element in order, each under the empty name, then calls EndArray.
  virtual std::size_t BeginArray(std::string_view name, std::size_t count) = 0;
  virtual void EndArray() = 0;

  // The field `name` of the record being walked holds a value its owner cannot use (a negative
  // duration). A reader that collects errors records `message` under the field's path; the other
  // visitors ignore it. Called by a Reflect function after the field's own Field call.
  virtual void Reject(std::string_view /*name*/, std::string_view /*message*/) {}
};

template <class T>
concept Reflectable = requires(T& t, FieldVisitor& v) {
  t.Reflect(v);
};

template <class T>
concept VisitableScalar = requires(FieldVisitor& v, T& t) {
  v.Visit(std::string_view{}, t);
};

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value);

template <class T>
void Field(FieldVisitor& v, std::string_view name, std::vector<T>& values) {
  static_assert(!std::is_same_v<T, bool>, "use std::vector<char> or a record for a list of flags");
  const std::size_t count = v.BeginArray(name, values.size());
  values.resize(count);
  for (T& element : values) Field(v, std::string_view{}, element);
  v.EndArray();
}

template <class T>
void Field(FieldVisitor& v, std::string_view name, Handle<T>& ref) {
  RefKind kind;
  if constexpr (!std::is_same_v<T, SceneObject>) {
    kind.isComponent = true;
    kind.accepts = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
  }
  kind.typeName = typeid(T).name();
  v.VisitRef(name, ref, kind);
}

template <class T>
void Field(FieldVisitor& v, std::string_view name, T& value) {
  if constexpr (std::is_enum_v<T>) {
    auto raw = static_cast<std::int32_t>(value);
    v.Visit(name, raw);
    value = static_cast<T>(raw);
  } else if constexpr (VisitableScalar<T>) {
    v.Visit(name, value);
  } else {
    static_assert(Reflectable<T>, "a field must be a scalar, a vector, a handle or a record with Reflect");
    if (v.BeginRecord(name)) {
      value.Reflect(v);
      v.EndRecord();
    }
  }
}

}  // namespace engine
