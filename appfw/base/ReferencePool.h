#pragma once

// Reusable objects (event arguments, play parameters): taken from a pool per type and given back
// once used, so that a warm frame allocates nothing. Main thread only.

#include <cstddef>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace appfw {

// The base of every pooled object. Clear puts it back into the state of a new one.
class IReference {
 public:
  virtual ~IReference() = default;
  virtual void Clear() = 0;
};

class ReferencePool {
 public:
  // An unused instance of T from its pool, or a new one when the pool has none. The pool owns
  // every instance it has made; the caller borrows it until Release.
  template <class T>
  static T* Acquire() {
    static_assert(std::is_base_of_v<IReference, T>, "only references can be pooled");
    Bucket& bucket = BucketOf(typeid(T));
    if (!bucket.unused.empty()) {
      IReference* reference = bucket.unused.back();
      bucket.unused.pop_back();
      bucket.inPool[reference] = false;
      ++bucket.using_;
      return static_cast<T*>(reference);
    }
    auto owned = std::make_unique<T>();
    T* reference = owned.get();
    bucket.inPool.emplace(reference, false);
    bucket.all.push_back(std::move(owned));
    bucket.unused.reserve(bucket.all.size());
    ++bucket.using_;
    return reference;
  }

  // Clears `reference` and returns it to the pool of its type. Null is ignored; an object the pool
  // did not make, or one released twice, is refused with an error log.
  static void Release(IReference* reference);

  template <class T>
  static std::size_t UnusedCount() {
    return BucketOf(typeid(T)).unused.size();
  }
  template <class T>
  static std::size_t UsingCount() {
    return BucketOf(typeid(T)).using_;
  }

  // Forgets every pooled object. Objects still borrowed become dangling: tests only.
  static void ClearAll();

 private:
  struct Bucket {
    std::vector<std::unique_ptr<IReference>> all;
    std::vector<IReference*> unused;
    std::unordered_map<const IReference*, bool> inPool;  // every instance made: is it unused?
    std::size_t using_ = 0;
  };
  static Bucket& BucketOf(const std::type_info& type);
  static std::unordered_map<std::type_index, std::unique_ptr<Bucket>>& Buckets();
};

}  // namespace appfw
