#pragma once

// Web requests (GET and POST over http and https). Requests wait in a queue and run one at a
// time on the component's worker thread; their start, success and failure are fired as queued
// events on the event bus from the component's update on the main thread, so handlers run on
// the main thread. A status other than 2xx is a failure. Main thread only, except the worker.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/base/UserData.h"

namespace appfw {

class WebRequestComponent final : public FrameworkComponent {
 public:
  WebRequestComponent();
  // Aborts the transfer in flight and joins the worker; undelivered results are dropped.
  ~WebRequestComponent() override;

  int UpdateOrder() const override { return UpdateOrders::WebRequest; }
  void Reflect(engine::FieldVisitor& visitor) override;
  void Tick() override { DeliverCompleted(); }
  // Stops the worker as the destructor does; nothing is delivered afterwards.
  void OnDestroyed() override;

  // Seconds a whole request may take (connection, redirects and transfer), counted in whole
  // milliseconds rounded up; 0 or less (or more than the transfer can count): no limit.
  float Timeout() const { return m_timeout; }
  void SetTimeout(float seconds) { m_timeout = seconds; }
  // Largest response body accepted, in bytes; a longer one fails the request.
  std::size_t MaxResponseBytes() const { return m_maxResponseBytes; }
  void SetMaxResponseBytes(std::size_t bytes) { m_maxResponseBytes = bytes; }

  // Queues a GET of `uri` and returns its serial id (from 1). Only http and https addresses are
  // accepted; any other is failed at once (its failure event comes in the next update, without
  // a start event). `userData` comes back with every event of the request.
  int AddWebRequest(std::string_view uri, UserData userData = {});
  // Queues a POST of `postData` (sent as application/octet-stream) to `uri`; as above.
  int AddWebRequest(std::string_view uri, std::vector<std::uint8_t> postData, UserData userData = {});
  // Drops a request that is still waiting; false when it has started, finished or is unknown.
  bool RemoveWebRequest(int serialId);
  // Drops every waiting request; returns how many.
  int RemoveAllWebRequests();

  // Workers that run requests (one).
  int TotalAgentCount() const { return 1; }
  // Workers running a request now (0 or 1), and those idle.
  int WorkingAgentCount() const;
  int FreeAgentCount() const { return TotalAgentCount() - WorkingAgentCount(); }
  // Requests queued and not started yet.
  int WaitingTaskCount() const;

  // Fires the events of everything that happened on the worker since the last call, in order.
  // Tick calls it every frame. Without an event bus the results are logged and dropped.
  void DeliverCompleted();

 private:
  struct Impl;
  int Queue(std::string_view uri, bool post, std::vector<std::uint8_t> postData, UserData userData);

  std::unique_ptr<Impl> m_impl;
  float m_timeout = 30.0f;
  std::size_t m_maxResponseBytes = std::size_t{16} * 1024 * 1024;
};

}  // namespace appfw
