#pragma once

// The download service: files fetched from http or https addresses into the data directory,
// continued where they stopped when a partial file is already there (a range request). The
// transfers run on the web-request component's worker, in turn with its requests; every callback
// runs on the main thread. It also measures the current download speed.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "appfw/base/FrameworkComponent.h"

namespace appfw {

struct DownloadCallbacks {
  std::function<void(int serialId)> start;
  // Bytes now in the file (those held from before included).
  std::function<void(int serialId, std::uint64_t currentLength)> update;
  std::function<void(int serialId, std::uint64_t length)> success;
  // The error names the address, the file and the problem; the partial file stays for a later try.
  std::function<void(int serialId, const std::string& error)> failure;
};

class DownloadComponent final : public FrameworkComponent {
 public:
  int UpdateOrder() const override { return UpdateOrders::Download; }
  void Reflect(engine::FieldVisitor& visitor) override;
  void Tick() override;

  // Seconds without a byte after which a download fails (connecting included).
  float Timeout() const { return m_timeout; }
  void SetTimeout(float seconds) { m_timeout = seconds; }

  // Starts downloading `downloadUri` into `downloadPath`, which may not grow past `maxLength`
  // bytes. Returns the serial id (from 1). Without a web-request component, or for an address
  // that is not http or https, the failure comes in a later update.
  int AddDownload(const std::filesystem::path& downloadPath, std::string_view downloadUri,
                  std::uint64_t maxLength, DownloadCallbacks callbacks);
  // Downloads started and not finished.
  int WorkingCount() const { return static_cast<int>(m_active.size()); }

  // Bytes per second received over about the last second; 0 when nothing arrives.
  float CurrentSpeed() const { return m_speed; }

 private:
  void Received(std::uint64_t bytes);

  struct Sample {
    double time = 0;
    std::uint64_t bytes = 0;
  };
  struct Active {
    std::uint64_t received = 0;  // bytes the transfer has written so far
  };
  float m_timeout = 30.0f;
  float m_speed = 0;
  double m_now = 0;
  std::deque<Sample> m_samples;
  std::unordered_map<int, Active> m_active;
  std::deque<std::pair<int, std::function<void()>>> m_refused;  // failures delivered in Tick
  int m_nextSerialId = 1;
};

}  // namespace appfw
