#pragma once

#include <string>
#include <string_view>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/EventArgs.h"

namespace appfw {

// A web request has begun its transfer on the worker. Fired queued by WebRequestComponent.
class WebRequestStartEventArgs final : public EventArgs<WebRequestStartEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.WebRequestStartEventArgs");

  int SerialId = 0;
  std::string WebRequestUri;
  appfw::UserData UserData;

  void Clear() override {
    SerialId = 0;
    WebRequestUri.clear();
    UserData.reset();
  }

 private:
  friend EventArgs;
  void Set(int serialId, std::string_view uri, const appfw::UserData& userData) {
    SerialId = serialId;
    WebRequestUri.assign(uri);
    UserData = userData;
  }
};

}  // namespace appfw
