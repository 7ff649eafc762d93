#pragma once

// A plain, lazily created singleton: no registration and no ticking. Singleton<> (Singleton<void>)
// is the common base; Singleton<T> holds T's one object.

#include <memory>

#include "framework/ManagerPriority.h"

namespace TovikFrameWork {

template <class T = void>
class Singleton;

template <>
class Singleton<void> {
 public:
  virtual ~Singleton() = default;
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

  // Declared like a manager's; singletons are never created by the registry, so it has no effect.
  static ManagerPriority DeclaredPriority() { return ManagerPriority(5); }

  virtual void Init() = 0;
  virtual void Dispose() = 0;
  virtual void OnUpdate() = 0;

 protected:
  Singleton() = default;
};

template <class T>
class Singleton : public Singleton<void> {
 public:
  // T's one object, created with its parameterless constructor on the first call (Init is not
  // called). It lives until the process ends.
  static T& Instance() {
    if (!_instance) _instance.reset(new T());
    return *_instance;
  }

  void Init() override {}
  void Dispose() override {}
  void OnUpdate() override {}

 protected:
  Singleton() = default;

 private:
  inline static std::unique_ptr<T> _instance;
};

}  // namespace TovikFrameWork
