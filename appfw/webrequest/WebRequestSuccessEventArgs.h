#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/EventArgs.h"

namespace appfw {

// A web request was answered with a 2xx status. Fired queued by WebRequestComponent.
class WebRequestSuccessEventArgs final : public EventArgs<WebRequestSuccessEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.WebRequestSuccessEventArgs");

  int SerialId = 0;
  std::string WebRequestUri;
  appfw::UserData UserData;

  // The response body as received. Valid until the handler returns; copy it to keep it.
  const std::vector<std::uint8_t>& GetWebResponseBytes() const { return m_bytes; }
  // The response body as text (the bytes unchanged, typically UTF-8).
  std::string GetWebResponseText() const { return std::string(m_bytes.begin(), m_bytes.end()); }

 private:
  friend EventArgs;
  void Set(int serialId, std::string_view uri, std::vector<std::uint8_t> bytes,
           const appfw::UserData& userData) {
    SerialId = serialId;
    WebRequestUri.assign(uri);
    m_bytes = std::move(bytes);
    UserData = userData;
  }
  std::vector<std::uint8_t> m_bytes;
};

}  // namespace appfw
