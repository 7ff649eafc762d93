#include "appfw/download/DownloadComponent.h"

#include <chrono>
#include <utility>
#include <vector>

#include "appfw/webrequest/WebRequestComponent.h"

namespace appfw {

namespace {

// The window the speed is measured over, in seconds.
constexpr double SpeedWindow = 1.0;

double Seconds() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

}  // namespace

void DownloadComponent::Reflect(engine::FieldVisitor& visitor) {
  engine::Field(visitor, "timeout", m_timeout);
}

void DownloadComponent::Tick() {
  // Nothing measured and nothing to report: an idle frame costs no clock read.
  if (m_samples.empty() && m_refused.empty()) {
    m_speed = 0;
    return;
  }
  m_now = Seconds();
  while (!m_samples.empty() && m_samples.front().time < m_now - SpeedWindow) m_samples.pop_front();
  std::uint64_t bytes = 0;
  for (const Sample& sample : m_samples) bytes += sample.bytes;
  m_speed = static_cast<float>(static_cast<double>(bytes) / SpeedWindow);

  // Per frame without work this allocates nothing (a new deque would).
  if (m_refused.empty()) return;
  std::vector<std::function<void()>> refused;
  for (auto& entry : m_refused) refused.push_back(std::move(entry.second));
  m_refused.clear();
  for (auto& fail : refused) fail();
}

void DownloadComponent::Received(std::uint64_t bytes) {
  m_samples.push_back({Seconds(), bytes});
}

int DownloadComponent::AddDownload(const std::filesystem::path& downloadPath, std::string_view downloadUri,
                                   std::uint64_t maxLength, DownloadCallbacks callbacks) {
  const int serialId = m_nextSerialId++;
  WebRequestComponent* web = FrameworkRegistry::Get<WebRequestComponent>();
  if (web == nullptr) {
    std::string error = "download of '" + std::string(downloadUri) + "': there is no web-request component";
    m_refused.emplace_back(serialId, [serialId, callbacks, error] {
      if (callbacks.failure) callbacks.failure(serialId, error);
    });
    return serialId;
  }
  m_active.emplace(serialId, Active{});
  FileTransfer transfer;
  transfer.uri = std::string(downloadUri);
  transfer.file = downloadPath;
  transfer.maxLength = maxLength;
  transfer.stallSeconds = m_timeout;
  FileTransferCallbacks relay;
  // The component outlives none of its transfers' deliveries: both tick on the main thread and
  // the web-request component drops its results when it stops.
  relay.start = [serialId, callbacks] {
    if (callbacks.start) callbacks.start(serialId);
  };
  relay.progress = [this, serialId, callbacks](std::uint64_t length, std::uint64_t received) {
    // Counted from what this transfer wrote: what the file held before it is not speed.
    Active& active = m_active[serialId];
    if (received > active.received) Received(received - active.received);
    active.received = received;
    if (callbacks.update) callbacks.update(serialId, length);
  };
  relay.success = [this, serialId, callbacks](std::uint64_t length) {
    m_active.erase(serialId);
    if (callbacks.success) callbacks.success(serialId, length);
  };
  relay.failure = [this, serialId, callbacks](const std::string& error, std::uint64_t) {
    m_active.erase(serialId);
    if (callbacks.failure) callbacks.failure(serialId, error);
  };
  web->AddFileTransfer(std::move(transfer), std::move(relay));
  return serialId;
}

}  // namespace appfw
