#pragma once

#include <string>
#include <string_view>

#include "appfw/base/ReferencePool.h"
#include "appfw/base/UserData.h"
#include "appfw/event/GameEventArgs.h"

namespace appfw {

// A web request has begun its transfer on the worker. Fired queued by WebRequestComponent.
class WebRequestStartEventArgs final : public GameEventArgs {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.WebRequestStartEventArgs");

  int Id() const override { return EventId; }

  int SerialId = 0;
  std::string WebRequestUri;
  appfw::UserData UserData;

  // An argument object from the reference pool, filled; the bus gives it back after delivery.
  static WebRequestStartEventArgs* Create(int serialId, std::string_view uri,
                                          const appfw::UserData& userData) {
    auto* args = ReferencePool::Acquire<WebRequestStartEventArgs>();
    args->SerialId = serialId;
    args->WebRequestUri.assign(uri);
    args->UserData = userData;
    return args;
  }

  void Clear() override {
    SerialId = 0;
    WebRequestUri.clear();
    UserData.reset();
  }
};

}  // namespace appfw
