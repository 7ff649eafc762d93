/*
 * Lends out reusable objects from one bucket per type and clears them when they return. A bucket
 * owns its instances in one list and keeps raw pointers to the idle ones in another; Take moves a
 * pointer out of the idle list or makes a new instance, and Release puts it back. All buckets sit
 * in one static map that is used without a lock.
 */
#include "appfw/base/ReferencePool.h"

#include <string>

#include "engine/core/Log.h"

namespace appfw {

struct ReferencePoolBucket {
  std::vector<std::unique_ptr<IReference>> all;  // every instance made
  // Used as a stack: the instance released last is the first to be lent again.
  std::vector<IReference*> unused;
  std::size_t using_ = 0;
};

namespace {

std::unordered_map<std::type_index, std::unique_ptr<ReferencePoolBucket>>& Buckets() {
  static std::unordered_map<std::type_index, std::unique_ptr<ReferencePoolBucket>> buckets;
  return buckets;
}

}  // namespace

ReferencePoolBucket& ReferencePool::BucketOf(const std::type_info& type) {
  auto& buckets = Buckets();
  auto it = buckets.find(type);
  // The map holds buckets by pointer, so a rehash here does not move a bucket that Acquire already
  // refers to.
  if (it == buckets.end()) it = buckets.emplace(type, std::make_unique<ReferencePoolBucket>()).first;
  return *it->second;
}

IReference* ReferencePool::Take(ReferencePoolBucket& bucket, Factory make) {
  IReference* reference = nullptr;
  if (!bucket.unused.empty()) {
    reference = bucket.unused.back();
    bucket.unused.pop_back();
  } else {
    bucket.all.push_back(make());
    reference = bucket.all.back().get();
    // Release finds the bucket through this mark, and refuses objects that lack it.
    reference->m_poolBucket = &bucket;
    // Room for every instance, so that releasing never allocates.
    bucket.unused.reserve(bucket.all.size());
  }
  reference->m_unused = false;
  ++bucket.using_;
  return reference;
}

void ReferencePool::Release(IReference* reference) {
  if (reference == nullptr) return;
  ReferencePoolBucket* bucket = reference->m_poolBucket;
  if (bucket == nullptr || reference->m_unused) {
    engine::Log::Error(std::string("reference pool: refused to take back a ") + typeid(*reference).name() +
                       (bucket == nullptr ? " that it did not make" : " that is already back in its pool"));
    return;
  }
  // Take does no clearing, so a reused instance starts out fresh only because of this call.
  reference->Clear();
  reference->m_unused = true;
  bucket->unused.push_back(reference);
  if (bucket->using_ > 0) --bucket->using_;
}

std::size_t ReferencePool::UnusedCount(const ReferencePoolBucket& bucket) {
  return bucket.unused.size();
}

std::size_t ReferencePool::UsingCount(const ReferencePoolBucket& bucket) {
  return bucket.using_;
}

void ReferencePool::ClearAll() {
  // The buckets stay where they are: Acquire keeps a reference to its type's bucket.
  for (auto& [type, bucket] : Buckets()) {
    bucket->unused.clear();
    bucket->all.clear();
    bucket->using_ = 0;
  }
}

}  // namespace appfw
