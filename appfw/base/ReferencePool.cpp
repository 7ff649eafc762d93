#include "appfw/base/ReferencePool.h"

#include <string>

#include "engine/core/Log.h"

namespace appfw {

std::unordered_map<std::type_index, std::unique_ptr<ReferencePool::Bucket>>& ReferencePool::Buckets() {
  static std::unordered_map<std::type_index, std::unique_ptr<Bucket>> buckets;
  return buckets;
}

ReferencePool::Bucket& ReferencePool::BucketOf(const std::type_info& type) {
  auto& buckets = Buckets();
  auto it = buckets.find(type);
  if (it == buckets.end()) it = buckets.emplace(type, std::make_unique<Bucket>()).first;
  return *it->second;
}

void ReferencePool::Release(IReference* reference) {
  if (reference == nullptr) return;
  Bucket& bucket = BucketOf(typeid(*reference));
  const auto state = bucket.inPool.find(reference);
  if (state == bucket.inPool.end() || state->second) {
    engine::Log::Error(
        std::string("reference pool: refused to take back a ") + typeid(*reference).name() +
        (state == bucket.inPool.end() ? " that it did not make" : " that is already back in its pool"));
    return;
  }
  reference->Clear();
  state->second = true;
  bucket.unused.push_back(reference);
  if (bucket.using_ > 0) --bucket.using_;
}

void ReferencePool::ClearAll() {
  Buckets().clear();
}

}  // namespace appfw
