#pragma once

// Reusable objects (event arguments, play parameters): taken from a pool per type and given back
// once used, so that a warm frame allocates nothing. Main thread only.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace appfw {

struct ReferencePoolBucket;

// The base of every pooled object. Clear puts it back into the state of a new one.
class IReference {
 public:
  IReference() = default;
  // A copy is another object: it does not take over the original's place in its pool, and an
  // assignment (Clear may assign a fresh object to *this) keeps the target's own place.
  IReference(const IReference& /*other*/) noexcept {}
  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): nothing is copied, so nothing can break
  IReference& operator=(const IReference& /*other*/) noexcept { return *this; }
  virtual ~IReference() = default;
  virtual void Clear() = 0;

 private:
  friend class ReferencePool;
  ReferencePoolBucket* m_poolBucket = nullptr;  // the pool that made it; null for any other object
  bool m_unused = false;                        // back in its pool
};

class ReferencePool {
 public:
  // An unused instance of T from its pool, or a new one when the pool has none. The pool owns
  // every instance it has made; the caller borrows it until Release.
  template <class T>
  static T* Acquire() {
    static_assert(std::is_base_of_v<IReference, T>, "only references can be pooled");
    // A type's bucket never moves or goes away (ClearAll empties it), so one lookup per type.
    static ReferencePoolBucket& bucket = BucketOf(typeid(T));
    return static_cast<T*>(Take(bucket, [] { return std::unique_ptr<IReference>(std::make_unique<T>()); }));
  }

  // Clears `reference` and returns it to the pool of its type. Null is ignored; an object the pool
  // did not make, or one released twice, is refused with an error log.
  static void Release(IReference* reference);

  template <class T>
  static std::size_t UnusedCount() {
    return UnusedCount(BucketOf(typeid(T)));
  }
  template <class T>
  static std::size_t UsingCount() {
    return UsingCount(BucketOf(typeid(T)));
  }

  // Forgets every pooled object. Objects still borrowed become dangling: tests only.
  static void ClearAll();

 private:
  using Factory = std::unique_ptr<IReference> (*)();
  static ReferencePoolBucket& BucketOf(const std::type_info& type);
  static IReference* Take(ReferencePoolBucket& bucket, Factory make);
  static std::size_t UnusedCount(const ReferencePoolBucket& bucket);
  static std::size_t UsingCount(const ReferencePoolBucket& bucket);
};

}  // namespace appfw
