#pragma once

// The updatable resource mode of the resource component: the version list, the check of local
// resources against it, and the download of what is missing or out of date.
//
// Two folders in the data directory take part. The read-write folder ("UpdateResources") holds
// only verified files:
//   VersionList.dat       the current list: every resource it names is at hand, so the game can
//                         always play it (the last update that completed)
//   VersionList.next.dat  a newer verified list whose resources are still being fetched; it
//                         becomes the current one (a rename) once all of them are there
//   Resources/<SHA-256>   each updated resource, named by the SHA-256 of its contents
// The download folder ("UpdateDownloads") holds what is still arriving: a resource's compressed
// bytes in "<compressed SHA-256>.part", kept after a failed transfer so the next try (or the next
// launch) continues it with a range request. A download is checked against its compressed length
// and SHA-256, inflated and checked against its length and SHA-256, written out in the download
// folder and flushed, and only then renamed into the read-write folder. A file that fails
// verification is deleted and counts as a failed try.
//
// The engine reads the resources of the current list (from the read-write folder, or the shipped
// ones where those match the list exactly) and everything else from the shipped source (the
// package, else the loose files); without a current list, only the shipped source. An update
// that fails half-way therefore never mixes versions: the game plays the last complete one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appfw/resource/UpdateCrypto.h"
#include "appfw/resource/VersionList.h"

namespace engine {
class AssetSource;
}

namespace appfw {

class EventComponent;

enum class CheckVersionListResult { Updated, NeedUpdate };

struct UpdateVersionListCallbacks {
  // downloadPath (the verified list in the read-write folder), downloadUri.
  std::function<void(const std::string&, const std::string&)> success;
  // downloadUri, errorMessage.
  std::function<void(const std::string&, const std::string&)> failure;
};
// movedCount, removedCount, updateCount, updateTotalLength, updateTotalZipLength.
using CheckResourcesCompleteCallback = std::function<void(int, int, int, std::int64_t, std::int64_t)>;
// resourceGroup (always the whole set here: ""), result (true when every resource arrived).
using UpdateResourcesCompleteCallback = std::function<void(const std::string&, bool)>;

class ResourceUpdater {
 public:
  // `sender` is what the events name as their sender (the resource component).
  explicit ResourceUpdater(const void* sender);
  ~ResourceUpdater();

  // The base address of downloads. Only http and https are taken: any other is refused (false,
  // with the reason in `error`), and the previous prefix is forgotten. Trailing slashes are dropped.
  bool SetUpdatePrefixUri(std::string_view uri, std::string& error);
  const std::string& UpdatePrefixUri() const { return m_prefixUri; }
  // The key version lists must be signed with. Until one is set every list is refused.
  void SetUpdatePublicKey(const SigningPublicKey& key) {
    m_publicKey = key;
    m_listsLoaded = false;  // the lists are read again under this key
  }
  bool HasUpdatePublicKey() const { return m_publicKey.has_value(); }
  // Tries a resource (and the version list) gets before it counts as failed; at least 1.
  int UpdateRetryCount() const { return m_retryCount; }
  void SetUpdateRetryCount(int count) { m_retryCount = count < 1 ? 1 : count; }

  // The shipped package; when it does not exist the shipped resources are the loose files.
  void SetShippedPackagePath(std::filesystem::path path) { m_packagePath = std::move(path); }

  static std::filesystem::path ReadWritePath();
  static std::filesystem::path DownloadPath();

  // Whether the current list is of `latestInternalResourceVersion`. A missing, damaged or
  // unsigned list needs an update.
  CheckVersionListResult CheckVersionList(std::int32_t latestInternalResourceVersion);
  // Downloads the list the four values announce, verifies it and only then keeps it as the next
  // list (the current one stays until its resources are all there). One callback runs in a later
  // update.
  void UpdateVersionList(std::int32_t length, std::int32_t hashCode, std::int32_t zipLength,
                         std::int32_t zipHashCode, UpdateVersionListCallbacks callbacks);
  // Compares the local resources with the newest verified list (the next one, else the current
  // one), makes it current when nothing is missing, and installs the source of the current list;
  // the callback runs in a later update. Without a verified list it logs why and never calls.
  void CheckResources(CheckResourcesCompleteCallback callback);
  // Installs the source of the last complete update (the current list), or the shipped source
  // alone when there is none: what the game plays when the update cannot go on. False when there
  // is no current list.
  bool UseLastCompleteResources();
  // Downloads every resource the last check found to update, firing the resource-update events;
  // the callback runs once all have arrived or run out of tries.
  void UpdateResources(UpdateResourcesCompleteCallback callback);
  // Resources still being downloaded.
  int UpdatingCount() const;

  // Runs completions that were due in this update (called by the resource component's update).
  void Tick();
  // Drops everything in flight (no callback runs for it) and takes back the installed source.
  void Stop();

 private:
  struct Pending;
  std::optional<VersionList> LoadList(const char* fileName, std::string& error) const;
  void LoadLocalLists();
  const VersionList* Target() const { return m_next ? &*m_next : m_current ? &*m_current : nullptr; }
  // Whether a resource of the list is at hand: true in the read-write folder, false shipped.
  std::optional<bool> Locate(const VersionListResource& resource, const class PackFile* pack) const;
  void Promote();
  int RemoveUnlisted() const;
  void InstallSource();
  void StartResource(const std::string& name);
  void ResourceArrived(const std::string& name);
  void ResourceFailed(const std::string& name, const std::string& error, bool deletePart);
  void FinishIfDone();
  template <class Args, class... Values>
  void Fire(Values&&... values);

  const void* m_sender;
  std::filesystem::path m_packagePath;
  std::string m_prefixUri;
  std::optional<SigningPublicKey> m_publicKey;
  int m_retryCount = 3;
  bool m_listsLoaded = false;
  std::optional<VersionList> m_current;
  std::optional<VersionList> m_next;
  // The resources of the current list that are at hand, and whether from the read-write folder.
  std::map<std::string, bool, std::less<>> m_ready;
  std::map<std::string, std::unique_ptr<Pending>, std::less<>> m_updating;
  std::vector<std::string> m_toUpdate;  // what the last check found
  bool m_updateFailed = false;
  UpdateResourcesCompleteCallback m_updateComplete;
  std::vector<std::function<void()>> m_due;  // completions for the next Tick
  std::shared_ptr<engine::AssetSource> m_installed;
  std::shared_ptr<int> m_alive;  // download callbacks hold a weak copy: none runs after Stop
};

}  // namespace appfw
