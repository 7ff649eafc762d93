#pragma once

#include <string>
#include <string_view>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/EventArgs.h"

namespace appfw {

// A web request failed: refused before it ran, a transfer error, or a status other than 2xx.
// Fired queued by WebRequestComponent.
class WebRequestFailureEventArgs final : public EventArgs<WebRequestFailureEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.WebRequestFailureEventArgs");

  int SerialId = 0;
  std::string WebRequestUri;
  // What went wrong, naming the address (and the HTTP status when one was received).
  std::string ErrorMessage;
  appfw::UserData UserData;

  void Clear() override {
    SerialId = 0;
    WebRequestUri.clear();
    ErrorMessage.clear();
    UserData.reset();
  }

 private:
  friend EventArgs;
  void Set(int serialId, std::string_view uri, std::string_view errorMessage,
           const appfw::UserData& userData) {
    SerialId = serialId;
    WebRequestUri.assign(uri);
    ErrorMessage.assign(errorMessage);
    UserData = userData;
  }
};

}  // namespace appfw
