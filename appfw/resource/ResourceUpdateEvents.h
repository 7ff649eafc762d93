#pragma once

// The events of the resource update (ResourceComponent::UpdateResources), one series per
// resource: start, then changed while bytes arrive, then success or failure; a failure with
// tries left is followed by a new start. Each is fired in queued mode with the resource component
// as its sender; the argument objects come from the reference pool.

#include <cstdint>
#include <string>
#include <utility>

#include "appfw/base/ReferencePool.h"
#include "appfw/event/EventArgs.h"

namespace appfw {

// A resource's download has started (again, after a failed try).
class ResourceUpdateStartEventArgs final : public EventArgs<ResourceUpdateStartEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.ResourceUpdateStartEventArgs");

  std::string Name;          // the resource ("Project/Prefabs/Coin.prefab")
  std::string DownloadPath;  // the partial file in the download folder
  std::string DownloadUri;
  std::int64_t CurrentLength = 0;  // bytes kept from an earlier try
  std::int64_t ZipLength = 0;      // the compressed length the list announces
  int RetryCount = 0;              // failed tries before this one

 private:
  friend EventArgs;
  void Set(std::string name, std::string downloadPath, std::string downloadUri, std::int64_t currentLength,
           std::int64_t zipLength, int retryCount) {
    Name = std::move(name);
    DownloadPath = std::move(downloadPath);
    DownloadUri = std::move(downloadUri);
    CurrentLength = currentLength;
    ZipLength = zipLength;
    RetryCount = retryCount;
  }
};

// Bytes of a resource have arrived.
class ResourceUpdateChangedEventArgs final : public EventArgs<ResourceUpdateChangedEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.ResourceUpdateChangedEventArgs");

  std::string Name;
  std::string DownloadPath;
  std::string DownloadUri;
  std::int64_t CurrentLength = 0;  // compressed bytes received so far
  std::int64_t ZipLength = 0;

 private:
  friend EventArgs;
  void Set(std::string name, std::string downloadPath, std::string downloadUri, std::int64_t currentLength,
           std::int64_t zipLength) {
    Name = std::move(name);
    DownloadPath = std::move(downloadPath);
    DownloadUri = std::move(downloadUri);
    CurrentLength = currentLength;
    ZipLength = zipLength;
  }
};

// A resource was downloaded, verified and moved into the read-write folder.
class ResourceUpdateSuccessEventArgs final : public EventArgs<ResourceUpdateSuccessEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.ResourceUpdateSuccessEventArgs");

  std::string Name;
  std::string DownloadPath;  // where it now lies in the read-write folder
  std::string DownloadUri;
  std::int64_t Length = 0;
  std::int64_t ZipLength = 0;

 private:
  friend EventArgs;
  void Set(std::string name, std::string downloadPath, std::string downloadUri, std::int64_t length,
           std::int64_t zipLength) {
    Name = std::move(name);
    DownloadPath = std::move(downloadPath);
    DownloadUri = std::move(downloadUri);
    Length = length;
    ZipLength = zipLength;
  }
};

// A try failed: the transfer, or the verification of what arrived (then the file is deleted).
// With RetryCount below TotalRetryCount the resource is tried again.
class ResourceUpdateFailureEventArgs final : public EventArgs<ResourceUpdateFailureEventArgs> {
 public:
  inline static const int EventId = EventIds::Allocate("appfw.ResourceUpdateFailureEventArgs");

  std::string Name;
  std::string DownloadUri;
  int RetryCount = 0;       // failed tries so far, this one included
  int TotalRetryCount = 0;  // tries a resource gets
  std::string ErrorMessage;

 private:
  friend EventArgs;
  void Set(std::string name, std::string downloadUri, int retryCount, int totalRetryCount,
           std::string errorMessage) {
    Name = std::move(name);
    DownloadUri = std::move(downloadUri);
    RetryCount = retryCount;
    TotalRetryCount = totalRetryCount;
    ErrorMessage = std::move(errorMessage);
  }
};

}  // namespace appfw
