#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/GameEventArgs.h"

namespace appfw {

// A web request was answered with a 2xx status. Fired queued by WebRequestComponent.
class WebRequestSuccessEventArgs final : public GameEventArgs {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.WebRequestSuccessEventArgs");

  int Id() const override { return EventId; }

  int SerialId = 0;
  std::string WebRequestUri;
  appfw::UserData UserData;

  // The response body as received. Valid until the handler returns; copy it to keep it.
  const std::vector<std::uint8_t>& GetWebResponseBytes() const { return m_bytes; }
  // The response body as text (the bytes unchanged, typically UTF-8).
  std::string GetWebResponseText() const { return std::string(m_bytes.begin(), m_bytes.end()); }

  // An argument object from the reference pool, filled; takes the body over.
  static WebRequestSuccessEventArgs* Create(int serialId, std::string_view uri,
                                            std::vector<std::uint8_t> bytes,
                                            const appfw::UserData& userData) {
    auto* args = ReferencePool::Acquire<WebRequestSuccessEventArgs>();
    args->SerialId = serialId;
    args->WebRequestUri.assign(uri);
    args->m_bytes = std::move(bytes);
    args->UserData = userData;
    return args;
  }

  void Clear() override {
    SerialId = 0;
    WebRequestUri.clear();
    m_bytes.clear();
    m_bytes.shrink_to_fit();  // a pooled object should not hold a large body between requests
    UserData.reset();
  }

 private:
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace appfw
