#pragma once

// Web requests (GET and POST over http and https). Requests wait in a queue and run one at a
// time on the component's worker thread; their start, success and failure are fired as queued
// events on the event bus from the component's update on the main thread, so handlers run on
// the main thread. A status other than 2xx is a failure. File transfers (the download service's
// downloads) run on the same worker, in turn with the requests. Main thread only, except the
// worker.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/base/UserData.h"

namespace appfw {

// A download of `uri` into `file`. A file that already holds bytes is continued with a range
// request from its end; a server that answers the whole file instead has it written afresh.
struct FileTransfer {
  std::string uri;
  std::filesystem::path file;
  // The file may not grow past this many bytes; a longer answer fails the transfer.
  std::uint64_t maxLength = 0;
  // The transfer fails when no byte arrives for this long (and so does connecting); seconds.
  float stallSeconds = 30.0f;
};

// Called on the main thread, from the component's update, in this order: start once, progress
// any number of times, then success or failure. Lengths are the bytes now in the file; progress
// also says how many of them this transfer wrote.
struct FileTransferCallbacks {
  std::function<void()> start;
  std::function<void(std::uint64_t fileLength, std::uint64_t received)> progress;
  std::function<void(std::uint64_t fileLength)> success;
  std::function<void(const std::string& error, std::uint64_t fileLength)> failure;
};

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

  // Whether `uri` is an address this component requests: http or https (any letter case).
  static bool IsWebAddress(std::string_view uri);

  // Queues a GET of `uri` and returns its serial id (from 1). Only http and https addresses are
  // accepted; any other is failed at once (its failure event comes in the next update, without
  // a start event). `userData` comes back with every event of the request.
  int AddWebRequest(std::string_view uri, UserData userData = {});
  // Queues a POST of `postData` (sent as application/octet-stream) to `uri`; as above.
  int AddWebRequest(std::string_view uri, std::vector<std::uint8_t> postData, UserData userData = {});
  // Queues a file transfer and returns its serial id (from the same series as the requests). The
  // address rules are the requests'. Its callbacks run as described at FileTransferCallbacks; a
  // callback that throws is logged.
  int AddFileTransfer(FileTransfer transfer, FileTransferCallbacks callbacks);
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
  // Blocks until every request and transfer asked for so far has finished on the worker (their
  // results then wait for the next delivery), or `timeout` has passed; returns whether it got
  // there. A headless run calls it before each frame, as it waits for the asset reads, so that an
  // answer asked for in one frame arrives in the next whatever the network's speed.
  bool WaitForIdle(std::chrono::milliseconds timeout);

  // Fires the events of everything that happened on the worker since the last call, in order.
  // Tick calls it every frame. Without an event bus the results are logged and dropped.
  void DeliverCompleted();

 private:
  struct Impl;
  int Queue(std::string_view uri, bool post, std::vector<std::uint8_t> postData, UserData userData,
            const FileTransfer* transfer = nullptr, FileTransferCallbacks callbacks = {});

  std::unique_ptr<Impl> m_impl;
  float m_timeout = 30.0f;
  std::size_t m_maxResponseBytes = std::size_t{16} * 1024 * 1024;
};

}  // namespace appfw
