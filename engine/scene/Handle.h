#pragma once

#include <cstdint>
#include <type_traits>

namespace engine {

class Object;

// A weak reference to a scene object or component. It tests false once its target has been
// destroyed, so "is it still there" is one check; it never keeps the target alive. Handles are
// plain values (two integers), cheap to copy and safe to keep anywhere on the main thread.
class HandleBase {
 public:
  HandleBase() = default;

  // True while the target exists.
  bool IsValid() const { return Resolve() != nullptr; }
  explicit operator bool() const { return IsValid(); }

  // The target, or null once it is gone (or for an empty handle).
  Object* Resolve() const;

  friend bool operator==(const HandleBase& a, const HandleBase& b) {
    return a.m_slot == b.m_slot && a.m_generation == b.m_generation;
  }

  // Used by Object only: a slot for a new object, and its release when the object goes.
  static HandleBase Issue(Object* target);
  static void Revoke(const HandleBase& handle);

 protected:
  std::uint32_t m_slot = 0;  // 0 is the empty handle
  std::uint32_t m_generation = 0;
};

// A typed handle. Handle<Derived> converts to Handle<Base>; the other way use HandleCast.
template <class T>
class Handle : public HandleBase {
 public:
  Handle() = default;
  Handle(const T* target);  // NOLINT(google-explicit-constructor): handles stand in for pointers
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& other) : HandleBase(other) {}  // NOLINT(google-explicit-constructor)

  T* Get() const { return static_cast<T*>(Resolve()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

  static Handle FromBase(const HandleBase& base) {
    Handle h;
    static_cast<HandleBase&>(h) = base;
    return h;
  }
};

// Base of everything a handle can point at (scene objects and components).
class Object {
 public:
  Object() : m_self(HandleBase::Issue(this)) {}
  virtual ~Object() { HandleBase::Revoke(m_self); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const HandleBase& SelfHandle() const { return m_self; }

 private:
  HandleBase m_self;
};

template <class T>
Handle<T>::Handle(const T* target) {
  if (target != nullptr) static_cast<HandleBase&>(*this) = target->SelfHandle();
}

// A handle of a derived type when the target is one, else an empty handle.
template <class To, class From>
Handle<To> HandleCast(const Handle<From>& from) {
  return Handle<To>(dynamic_cast<const To*>(from.Get()));
}

}  // namespace engine
