/*
 * Keeps two verified version lists on disk, the current one that the game plays and a next one
 * being prepared, and swaps them only by renaming the list file. The order is UpdateVersionList to
 * fetch the next list, CheckResources to sort its resources into those already on disk and those
 * in m_toUpdate, then UpdateResources to download the latter. Each resource goes through
 * StartResource and ends in ResourceArrived or ResourceFailed, and FinishIfDone closes the round
 * when m_updating is empty. InstallSource turns m_current and m_ready into the asset source the
 * engine reads from. Completions put into m_due run only in Tick, so Tick has to be called for
 * them to be delivered.
 */
#include "appfw/resource/ResourceUpdater.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <exception>
#include <set>
#include <utility>

#include "appfw/base/FrameworkComponent.h"
#include "appfw/download/DownloadComponent.h"
#include "appfw/event/EventComponent.h"
#include "appfw/resource/PackFile.h"
#include "appfw/resource/ResourceUpdateEvents.h"
#include "appfw/resource/ZlibData.h"
#include "appfw/webrequest/WebRequestComponent.h"
#include "engine/core/Log.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/Paths.h"

namespace appfw {

namespace fs = std::filesystem;

namespace {

constexpr const char* CurrentListFile = "VersionList.dat";
constexpr const char* NextListFile = "VersionList.next.dat";
constexpr const char* ObjectFolder = "Resources";

std::optional<std::string> ReadWhole(const fs::path& file, std::string& error) {
  return engine::ReadLooseFile(file, error);
}

// A single write may accept fewer bytes than offered, so the loop advances by what was taken: of
// 10 bytes with 4 written, the next call offers the remaining 6. Empty data succeeds without a
// call.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Writes `data` to a file of its own in the download folder, flushes it to disk and renames it
// to `target`: `target` appears whole or not at all, and nothing half-written ever lies in the
// read-write folder.
bool InstallFile(const fs::path& target, std::string_view data, std::string& error) {
  // Together with the process id this makes each temporary name unique, so two installs never
  // write into the same file, even from different threads or processes.
  static std::atomic<unsigned> counter{0};
  std::error_code ec;
  // Errors of both calls are ignored here because a folder that is really missing makes the open
  // or the rename below fail, and that is reported.
  fs::create_directories(ResourceUpdater::DownloadPath(), ec);
  fs::create_directories(target.parent_path(), ec);
  const fs::path temp = ResourceUpdater::DownloadPath() /
                        ("install-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp");
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot write " + temp.string();
    return false;
  }
  // The flush has to come before the rename; otherwise a power cut could leave the final name
  // pointing at contents that never reached the disk.
  const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
  ::close(fd);
  // The rename replaces an existing target in one step, which works only within one file system.
  // The targets used here and the download folder both lie under the persistent data folder.
  if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
    fs::remove(temp, ec);
    error = "cannot put " + target.string() + " in place";
    return false;
  }
  return true;
}

// Compares the length first, so data of the wrong size is refused without hashing it. On false,
// `error` holds a phrase that callers append to their own message.
bool Matches(std::string_view data, std::uint64_t length, const Sha256Digest& hash, std::string& error) {
  if (data.size() != length) {
    error = "it is " + std::to_string(data.size()) + " bytes, not " + std::to_string(length);
    return false;
  }
  const std::optional<Sha256Digest> digest = UpdateCrypto::Sha256(data, error);
  if (!digest) return false;
  if (*digest != hash) {
    error = "its SHA-256 does not match the version list";
    return false;
  }
  return true;
}

// Verifies the compressed bytes of `resource` and returns its contents once they match too.
std::optional<std::string> VerifyDownload(const VersionListResource& resource, std::string_view zipped,
                                          std::string& error) {
  std::string why;
  if (!Matches(zipped, resource.zipLength, resource.zipHash, why)) {
    error = "the download fails verification: " + why;
    return std::nullopt;
  }
  // Inflated only after the compressed bytes have matched the list, so the decompressor is not fed
  // data that differs from what was listed.
  std::optional<std::string> plain = Inflate(zipped, resource.length, why);
  if (!plain) {
    error = "the download cannot be inflated: " + why;
    return std::nullopt;
  }
  if (!Matches(*plain, resource.length, resource.hash, why)) {
    error = "the inflated download fails verification: " + why;
    return std::nullopt;
  }
  return plain;
}

// Named by the hash of the compressed bytes: when a newer list changes a resource, its download
// gets a new file and never continues the partial bytes of the older contents.
fs::path PartFile(const VersionListResource& resource) {
  return ResourceUpdater::DownloadPath() / (ToHex(resource.zipHash) + ".part");
}

// Named by the hash of the inflated contents, so the current and the next version of a resource
// lie side by side, and resources with equal contents share one file.
fs::path ObjectFile(const VersionListResource& resource) {
  return ResourceUpdater::ReadWritePath() / ObjectFolder / ToHex(resource.hash);
}

// The resources of the current list that lie in the read-write folder come from there; the rest
// of the tree from the shipped source only.
class UpdatableAssetSource final : public engine::AssetSource {
 public:
  // `fromReadWrite` maps project entry names to the object files that replace them. A null `pack`
  // means the shipped resources are the loose files under the assets folder.
  UpdatableAssetSource(fs::path assetsDir, std::shared_ptr<const PackFile> pack,
                       std::map<std::string, fs::path, std::less<>> fromReadWrite)
      : m_fromReadWrite(std::move(fromReadWrite)) {
    std::error_code ec;
    // The root is resolved once, so that file paths can be related to it in Local; if resolving
    // fails, a purely textual clean-up of the path is used.
    m_root = fs::weakly_canonical(assetsDir, ec);
    if (ec) m_root = assetsDir.lexically_normal();
    if (pack) m_shipped = std::make_shared<PackAssetSource>(assetsDir, std::move(pack));
  }

  // A replaced resource is read from its object file alone: when that read fails, the error is
  // returned rather than the shipped contents, which may be of another version.
  std::optional<std::string> Read(const fs::path& file, std::string& error) override {
    if (const fs::path* local = Local(file)) return engine::ReadLooseFile(*local, error);
    return m_shipped ? m_shipped->Read(file, error) : engine::ReadLooseFile(file, error);
  }

  bool Exists(const fs::path& file) override {
    if (Local(file) != nullptr) return true;
    return m_shipped ? m_shipped->Exists(file) : engine::LooseFileExists(file);
  }

 private:
  // Returns null when the path is no project entry or has no replacement. The pointer stays valid
  // as long as the source does, because the map is not changed after construction.
  const fs::path* Local(const fs::path& file) const {
    const std::optional<std::string> entry = ProjectEntryOf(m_root, file);
    if (!entry) return nullptr;
    const auto it = m_fromReadWrite.find(*entry);
    return it == m_fromReadWrite.end() ? nullptr : &it->second;
  }

  fs::path m_root;
  std::shared_ptr<PackAssetSource> m_shipped;
  std::map<std::string, fs::path, std::less<>> m_fromReadWrite;
};

}  // namespace

// A resource being downloaded.
struct ResourceUpdater::Pending {
  // A copy rather than a pointer into a list, so the download keeps its lengths and hashes even if
  // m_current or m_next is replaced meanwhile.
  VersionListResource resource;
  std::string uri;
  int failedTries = 0;
};

// m_alive carries no data that matters; download callbacks hold weak references to it and do
// nothing once it has expired.
ResourceUpdater::ResourceUpdater(const void* sender) : m_sender(sender), m_alive(std::make_shared<int>(0)) {}

ResourceUpdater::~ResourceUpdater() {
  Stop();
}

fs::path ResourceUpdater::ReadWritePath() {
  return engine::Paths::PersistentDataDir() / "UpdateResources";
}

fs::path ResourceUpdater::DownloadPath() {
  return engine::Paths::PersistentDataDir() / "UpdateDownloads";
}

// Clears the old prefix first, so a refused address leaves none at all instead of the earlier one.
// An empty prefix makes later downloads fail with a message.
bool ResourceUpdater::SetUpdatePrefixUri(std::string_view uri, std::string& error) {
  m_prefixUri.clear();
  if (!WebRequestComponent::IsWebAddress(uri)) {
    error = "the update prefix " + QuotedForLog(uri) + " is refused: only http and https addresses are used";
    return false;
  }
  // Trailing slashes are removed because the download addresses are built as prefix, one slash,
  // then the relative part.
  m_prefixUri.assign(uri);
  while (m_prefixUri.ends_with('/')) m_prefixUri.pop_back();
  return true;
}

// Creates the argument object only when there is an event component. Without one the event is
// dropped and the update itself goes on.
template <class Args, class... Values>
void ResourceUpdater::Fire(Values&&... values) {
  EventComponent* bus = FrameworkRegistry::Get<EventComponent>();
  if (bus == nullptr) return;
  bus->Fire(m_sender, Args::Create(std::forward<Values>(values)...));
}

// An empty result has two meanings, told apart by `error`: it stays untouched when the file does
// not exist, and is set when the file exists but cannot be used. LoadLocalLists relies on this to
// decide whether to delete the file.
std::optional<VersionList> ResourceUpdater::LoadList(const char* fileName, std::string& error) const {
  const fs::path file = ReadWritePath() / fileName;
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  if (!m_publicKey) {
    error = "no update key is set, so " + file.string() + " cannot be trusted";
    return std::nullopt;
  }
  std::string why;
  const std::optional<std::string> plain = ReadWhole(file, why);
  std::optional<VersionList> list = plain ? OpenSignedVersionList(*plain, *m_publicKey, why) : std::nullopt;
  if (!list) error = "the version list " + file.string() + " is refused: " + why;
  return list;
}

void ResourceUpdater::LoadLocalLists() {
  // Without the key nothing can be trusted, and nothing is thrown away either: the key may still
  // come.
  if (m_listsLoaded || !m_publicKey) return;
  // Set before reading, so the files are read once; later changes to the lists reach m_current and
  // m_next through UpdateVersionList and Promote.
  m_listsLoaded = true;
  for (auto [fileName, list] : {std::pair{CurrentListFile, &m_current}, std::pair{NextListFile, &m_next}}) {
    std::string error;
    *list = LoadList(fileName, error);
    if (!error.empty()) {
      // A list that does not verify is of no use and would be refused every launch.
      engine::Log::Warning("Resource update: " + error + "; it is removed");
      std::error_code ec;
      fs::remove(ReadWritePath() / fileName, ec);
    }
  }
}

// Looks only at the current list. A next list that is already downloaded with the wanted version
// still gives NeedUpdate, because its resources may not be complete yet.
CheckVersionListResult ResourceUpdater::CheckVersionList(std::int32_t latestInternalResourceVersion) {
  LoadLocalLists();
  if (m_current && m_current->internalResourceVersion == latestInternalResourceVersion) {
    return CheckVersionListResult::Updated;
  }
  return CheckVersionListResult::NeedUpdate;
}

void ResourceUpdater::UpdateVersionList(std::int32_t length, std::int32_t hashCode, std::int32_t zipLength,
                                        std::int32_t zipHashCode, UpdateVersionListCallbacks callbacks) {
  // The signed parameters carry 32-bit checksums, so they are reinterpreted as unsigned before
  // comparison: an announced -1 stands for 0xFFFFFFFF.
  const auto zipHash = static_cast<std::uint32_t>(zipHashCode);
  const std::string uri = m_prefixUri.empty() ? std::string() : m_prefixUri + "/" + VersionListUri(zipHash);
  // Failures found before a download starts are queued, so the callback runs in a later Tick and
  // not inside UpdateVersionList.
  auto fail = [this, callbacks, uri](const std::string& error) {
    m_due.push_back([callbacks, uri, error] {
      if (callbacks.failure) callbacks.failure(uri, error);
    });
  };
  if (m_prefixUri.empty()) return fail("there is no usable update prefix to download the version list from");
  if (!m_publicKey) return fail("no update key is set, so no version list can be trusted");
  // The sign tests come first because the cast would turn a negative length into a huge unsigned
  // number.
  if (length <= 0 || zipLength <= 0 || static_cast<std::uint64_t>(length) > VersionList::MaxPlainLength) {
    return fail("the announced version list lengths are out of range");
  }
  DownloadComponent* download = FrameworkRegistry::Get<DownloadComponent>();
  if (download == nullptr) return fail("there is no download component");

  const fs::path part = DownloadPath() / (VersionListUri(zipHash) + ".part");
  std::error_code ec;
  // A partial file as long as the whole list or longer leaves nothing to continue, so the download
  // starts from nothing. A shorter one is kept.
  if (fs::exists(part, ec) && fs::file_size(part, ec) >= static_cast<std::uint64_t>(zipLength))
    fs::remove(part, ec);
  // The try counter and the attempt are shared because they outlive this call: each download
  // callback needs them to count a failure and start the next try.
  auto tries = std::make_shared<int>(0);
  auto attempt = std::make_shared<std::function<void()>>();
  std::weak_ptr<int> alive = m_alive;
  *attempt = [this, alive, download, part, uri, tries, attempt, callbacks, length, hashCode, zipLength,
              zipHash] {
    DownloadCallbacks relay;
    // Shared end of a try for transfer and verification failures. `deletePart` is true when the
    // received bytes themselves are bad, since continuing from them would fail again.
    auto failed = [this, alive, part, tries, attempt, callbacks, uri](const std::string& error,
                                                                      bool deletePart) {
      // Has to come before any use of `this`, because the download component may report after Stop
      // or after this object is gone.
      if (alive.expired()) return;
      std::error_code removeError;
      if (deletePart) fs::remove(part, removeError);
      // m_retryCount counts tries in total: with 3, the first and second failure start another try
      // and the third is reported to the caller.
      if (++*tries < m_retryCount) {
        engine::Log::Info("Resource update: version list try " + std::to_string(*tries) + " failed (" +
                          error + "), trying again");
        (*attempt)();
        return;
      }
      *attempt = nullptr;  // ends the cycle between the attempt and its callbacks
      if (callbacks.failure) callbacks.failure(uri, error);
    };
    // A broken transfer keeps the partial file, so the next try can use the bytes already
    // received.
    relay.failure = [failed](int, const std::string& error) { failed(error, false); };
    relay.success = [this, alive, part, uri, callbacks, failed, length, hashCode, zipLength, zipHash,
                     attempt](int, std::uint64_t) {
      if (alive.expired()) return;
      std::string why;
      std::optional<std::string> zipped = ReadWhole(part, why);
      if (!zipped) return failed("the downloaded version list cannot be read: " + why, true);
      // The announced length and checksum detect a damaged or mismatched transfer early. They do
      // not replace the signature check, which follows once the list is inflated.
      if (zipped->size() != static_cast<std::uint64_t>(zipLength) || Crc32(*zipped) != zipHash) {
        return failed("the downloaded version list does not match its announced length and hash code", true);
      }
      std::optional<std::string> plain = Inflate(*zipped, static_cast<std::uint64_t>(length), why);
      if (!plain) return failed("the downloaded version list cannot be inflated: " + why, true);
      if (Crc32(*plain) != static_cast<std::uint32_t>(hashCode)) {
        return failed("the inflated version list does not match its announced hash code", true);
      }
      std::optional<VersionList> list = OpenSignedVersionList(*plain, *m_publicKey, why);
      if (!list) return failed("the downloaded version list is refused: " + why, true);
      const fs::path target = ReadWritePath() / NextListFile;
      // The inflated list is stored, not the compressed one, because LoadList passes the file's
      // contents straight to the signature check at the next launch.
      if (!InstallFile(target, *plain, why)) return failed(why, false);
      std::error_code removeError;
      fs::remove(part, removeError);
      // Set only after the file is in place, so the list in memory also exists on disk and Promote
      // has a file to rename. The current list is left as it is.
      m_next = std::move(list);
      *attempt = nullptr;
      if (callbacks.success) callbacks.success(target.string(), uri);
    };
    download->AddDownload(part, uri, static_cast<std::uint64_t>(zipLength), std::move(relay));
  };
  (*attempt)();
}

// Builds a new source from m_current and m_ready and makes it the engine's. A source is not
// updated in place, so this must run again after either of them changes.
void ResourceUpdater::InstallSource() {
  std::map<std::string, fs::path, std::less<>> fromReadWrite;
  if (m_current) {
    for (const auto& [name, readWrite] : m_ready) {
      const VersionListResource* resource = m_current->Find(name);
      // Entries marked false are served from the shipped resources and need no replacement. A name
      // the current list does not hold is skipped, since its hash, and so its file, would be
      // unknown.
      if (readWrite && resource != nullptr) fromReadWrite.emplace(name, ObjectFile(*resource));
    }
  }
  std::shared_ptr<const PackFile> pack;
  std::error_code ec;
  // A missing or unusable package leaves `pack` null, and the source then reads loose files.
  if (!m_packagePath.empty() && fs::exists(m_packagePath, ec)) {
    std::string error;
    pack = PackFile::Open(m_packagePath, error);
    if (!pack) engine::Log::Error("Resource package " + m_packagePath.string() + " cannot be used: " + error);
  }
  auto source = std::make_shared<UpdatableAssetSource>(engine::Paths::AssetsDir(), std::move(pack),
                                                       std::move(fromReadWrite));
  engine::SetAssetSource(source);
  // Kept so that Stop can tell whether the engine still uses this source.
  m_installed = std::move(source);
}

// Returns true when the verified contents lie in the read-write folder, false when the shipped
// copy already matches the list, and nothing when the resource must be downloaded. It reads and
// hashes whole files, so its cost grows with the size of the resources.
std::optional<bool> ResourceUpdater::Locate(const VersionListResource& resource, const PackFile* pack) const {
  std::string why;
  std::error_code ec;
  const fs::path object = ObjectFile(resource);
  if (fs::is_regular_file(object, ec)) {
    const std::optional<std::string> data = ReadWhole(object, why);
    if (data && Matches(*data, resource.length, resource.hash, why)) return true;
    engine::Log::Info("Resource update: removing " + object.string() + ": " + why);
    // A damaged object file is removed at once; otherwise UseLastCompleteResources, which only
    // tests that the file exists, would serve it.
    fs::remove(object, ec);
  }
  std::optional<std::string> shipped;
  // With a package open, only the package counts as shipped; a loose file of the same name is not
  // considered.
  if (pack != nullptr) {
    if (pack->Contains(resource.name)) shipped = pack->Read(resource.name, why);
  } else if (engine::LooseFileExists(engine::Paths::AssetsDir() / resource.name)) {
    shipped = engine::ReadLooseFile(engine::Paths::AssetsDir() / resource.name, why);
  }
  if (shipped && Matches(*shipped, resource.length, resource.hash, why)) return false;
  return std::nullopt;
}

// The file is renamed before the lists in memory change, so if the rename fails both stay as they
// were and the next list is still there for a later attempt.
void ResourceUpdater::Promote() {
  std::error_code ec;
  fs::rename(ReadWritePath() / NextListFile, ReadWritePath() / CurrentListFile, ec);
  if (ec) {
    engine::Log::Error("Resource update: cannot make the new version list current: " + ec.message());
    return;
  }
  m_current = std::move(m_next);
  m_next.reset();
}

// Resources neither list names, and anything else the folder should not hold; returns how many
// resources went.
int ResourceUpdater::RemoveUnlisted() const {
  int removed = 0;
  std::set<std::string> keep;
  // Both lists count: while an update is unfinished, the game still plays the current list's files
  // and the next list's files are already gathering.
  for (const std::optional<VersionList>* list : {&m_current, &m_next}) {
    if (!*list) continue;
    for (const VersionListResource& resource : (*list)->resources) keep.insert(ToHex(resource.hash));
  }
  std::error_code ec;
  const fs::path readWrite = ReadWritePath();
  for (auto it = fs::directory_iterator(readWrite, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // At the top level only the two lists and the object folder belong. Other entries are deleted
    // with their contents and are not part of the returned count.
    if (name == CurrentListFile || name == NextListFile || name == ObjectFolder) continue;
    std::error_code removeError;
    fs::remove_all(it->path(), removeError);
  }
  for (auto it = fs::directory_iterator(readWrite / ObjectFolder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (keep.contains(it->path().filename().string())) continue;
    std::error_code removeError;
    fs::remove_all(it->path(), removeError);
    ++removed;
  }
  return removed;
}

// Makes the source serve the current list, with shipped resources standing in for object files
// that are absent. Returns false when there is no current list; a source is installed even then.
bool ResourceUpdater::UseLastCompleteResources() {
  LoadLocalLists();
  m_ready.clear();
  if (m_current) {
    std::error_code ec;
    // Verified when they were put in place; here only that each is still there.
    for (const VersionListResource& resource : m_current->resources) {
      if (fs::is_regular_file(ObjectFile(resource), ec)) m_ready[resource.name] = true;
    }
  }
  InstallSource();
  return m_current.has_value();
}

void ResourceUpdater::CheckResources(CheckResourcesCompleteCallback callback) {
  LoadLocalLists();
  const VersionList* target = Target();
  if (target == nullptr) {
    engine::Log::Error("Resource update: cannot check resources: there is no verified version list");
    // Only the log tells of this case; the callback is not called.
    return;
  }
  m_toUpdate.clear();
  int moved = 0;
  std::int64_t totalLength = 0;
  std::int64_t totalZipLength = 0;
  std::shared_ptr<const PackFile> pack;
  std::error_code ec;
  std::string error;
  if (!m_packagePath.empty() && fs::exists(m_packagePath, ec)) pack = PackFile::Open(m_packagePath, error);

  std::map<std::string, bool, std::less<>> ready;
  std::set<std::string> parts;  // download files still of use
  for (const VersionListResource& resource : target->resources) {
    std::optional<bool> where = Locate(resource, pack.get());
    // A download that arrived whole before the game stopped: verified and moved into place now.
    const fs::path part = PartFile(resource);
    // Of a 500-byte download, a part of exactly 500 bytes is tried here; one of 300 bytes stays in
    // the download folder for StartResource to continue.
    if (!where && fs::is_regular_file(part, ec) && fs::file_size(part, ec) == resource.zipLength) {
      std::string why;
      const std::optional<std::string> zipped = ReadWhole(part, why);
      std::optional<std::string> plain = zipped ? VerifyDownload(resource, *zipped, why) : std::nullopt;
      if (plain && InstallFile(ObjectFile(resource), *plain, why)) {
        where = true;
        ++moved;
      }
      // Removed whether or not it could be installed: after success it is no longer needed, and
      // after a failure the resource is fetched from the beginning.
      fs::remove(part, ec);
    }
    if (where) {
      // Records where the resource was found, true for the read-write folder and false for the
      // shipped copy, which is what InstallSource reads from m_ready.
      ready[resource.name] = *where;
      continue;
    }
    m_toUpdate.push_back(resource.name);
    parts.insert(part.filename().string());
    totalLength += static_cast<std::int64_t>(resource.length);
    totalZipLength += static_cast<std::int64_t>(resource.zipLength);
  }
  // With nothing missing, a waiting next list becomes current without any download. If resources
  // are missing from a next list, the game stays on the current one, so it never plays a mixture
  // of two versions.
  if (m_toUpdate.empty()) {
    if (m_next) Promote();
    m_ready = std::move(ready);
  } else if (!m_next) {
    // The current list itself lost some of its resources: they are fetched again, and meanwhile
    // the shipped ones stand in.
    m_ready = std::move(ready);
  } else {
    UseLastCompleteResources();
  }
  const int removed = RemoveUnlisted();
  // Clears the download folder of all but the partial files of resources still to be fetched,
  // including temporary files left by an interrupted install.
  for (auto it = fs::directory_iterator(DownloadPath(), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (!parts.contains(it->path().filename().string())) fs::remove(it->path(), ec);
  }
  InstallSource();
  const int updateCount = static_cast<int>(m_toUpdate.size());
  // The numbers are captured by value and delivered in a later Tick, so the callback does not run
  // inside CheckResources.
  m_due.push_back([callback, moved, removed, updateCount, totalLength, totalZipLength] {
    if (callback) callback(moved, removed, updateCount, totalLength, totalZipLength);
  });
}

void ResourceUpdater::UpdateResources(UpdateResourcesCompleteCallback callback) {
  m_updateComplete = std::move(callback);
  // A second call while downloads run only adds what is new; those in flight go on.
  if (m_updating.empty()) m_updateFailed = false;
  // All resources are entered into m_updating before the first one starts, so an early end of one
  // cannot find the map empty and close the round while others have yet to start.
  std::vector<std::string> added;
  if (const VersionList* target = Target()) {
    for (const std::string& name : m_toUpdate) {
      const VersionListResource* resource = target->Find(name);
      if (resource == nullptr || m_updating.contains(name)) continue;
      auto pending = std::make_unique<Pending>();
      pending->resource = *resource;
      pending->uri = m_prefixUri.empty() ? std::string() : m_prefixUri + "/" + ResourceUri(*resource);
      m_updating.emplace(name, std::move(pending));
      added.push_back(name);
    }
  }
  m_toUpdate.clear();
  for (const std::string& name : added) StartResource(name);
  // Covers the case in which nothing was added and nothing is in flight: the completion is then
  // queued right away.
  FinishIfDone();
}

// Begins one try, the first or a repeated one. The name must be in m_updating, otherwise the
// lookup throws.
void ResourceUpdater::StartResource(const std::string& name) {
  Pending& pending = *m_updating.at(name);
  const fs::path part = PartFile(pending.resource);
  std::error_code ec;
  const std::uint64_t held = fs::is_regular_file(part, ec) ? fs::file_size(part, ec) : 0;
  Fire<ResourceUpdateStartEventArgs>(name, part.string(), pending.uri, static_cast<std::int64_t>(held),
                                     static_cast<std::int64_t>(pending.resource.zipLength),
                                     pending.failedTries);
  if (pending.uri.empty()) {
    // Queued rather than called directly, because ResourceFailed may call StartResource again:
    // each retry then takes its own Tick instead of nesting calls.
    m_due.push_back([this, name] {
      ResourceFailed(name, "there is no usable update prefix to download '" + name + "' from", false);
    });
    return;
  }
  DownloadComponent* download = FrameworkRegistry::Get<DownloadComponent>();
  if (download == nullptr) {
    m_due.push_back([this, name] { ResourceFailed(name, "there is no download component", false); });
    return;
  }
  // With 500 of 500 bytes held, the next Tick verifies them. With 600 held, the length check
  // fails, ResourceFailed deletes the file and the following try starts at zero.
  if (held >= pending.resource.zipLength) {
    // Whole already (or too long, which verification refuses): nothing to fetch.
    m_due.push_back([this, name] { ResourceArrived(name); });
    return;
  }
  std::weak_ptr<int> alive = m_alive;
  DownloadCallbacks relay;
  // Looks the resource up by name at each report instead of holding a reference, since its entry
  // may have been erased since the download began.
  relay.update = [this, alive, name, part](int, std::uint64_t length) {
    if (alive.expired()) return;
    const auto it = m_updating.find(name);
    if (it == m_updating.end()) return;
    Fire<ResourceUpdateChangedEventArgs>(name, part.string(), it->second->uri,
                                         static_cast<std::int64_t>(length),
                                         static_cast<std::int64_t>(it->second->resource.zipLength));
  };
  relay.success = [this, alive, name](int, std::uint64_t) {
    if (!alive.expired()) ResourceArrived(name);
  };
  relay.failure = [this, alive, name](int, const std::string& error) {
    if (!alive.expired()) ResourceFailed(name, error, false);
  };
  download->AddDownload(part, pending.uri, pending.resource.zipLength, std::move(relay));
}

void ResourceUpdater::ResourceArrived(const std::string& name) {
  const auto it = m_updating.find(name);
  if (it == m_updating.end()) return;
  const Pending& pending = *it->second;
  const fs::path part = PartFile(pending.resource);
  std::string why;
  const std::optional<std::string> zipped = ReadWhole(part, why);
  std::optional<std::string> plain = zipped ? VerifyDownload(pending.resource, *zipped, why) : std::nullopt;
  // The received bytes are wrong, so the part is deleted and the next try downloads everything
  // again.
  if (!plain) return ResourceFailed(name, "'" + name + "' from '" + pending.uri + "': " + why, true);
  const fs::path target = ObjectFile(pending.resource);
  // The download itself is good and only storing it failed, so the part is kept: the next try
  // finds it whole and goes straight to verification.
  if (!InstallFile(target, *plain, why)) return ResourceFailed(name, why, false);
  std::error_code ec;
  fs::remove(part, ec);
  // Copied before the erase below, which destroys the pending entry they come from.
  const std::string uri = pending.uri;
  const auto length = static_cast<std::int64_t>(pending.resource.length);
  const auto zipLength = static_cast<std::int64_t>(pending.resource.zipLength);
  m_updating.erase(it);
  Fire<ResourceUpdateSuccessEventArgs>(name, target.string(), uri, length, zipLength);
  FinishIfDone();
}

void ResourceUpdater::ResourceFailed(const std::string& name, const std::string& error, bool deletePart) {
  const auto it = m_updating.find(name);
  if (it == m_updating.end()) return;
  Pending& pending = *it->second;
  std::error_code ec;
  if (deletePart) fs::remove(PartFile(pending.resource), ec);
  ++pending.failedTries;
  // Fired before the decision to retry, so listeners see the failure ahead of the start event of
  // the next try.
  Fire<ResourceUpdateFailureEventArgs>(name, pending.uri, pending.failedTries, m_retryCount, error);
  if (pending.failedTries < m_retryCount) {
    StartResource(name);
    return;
  }
  m_updating.erase(it);
  // One resource that runs out of tries marks the whole round as failed, but the others continue,
  // and what they install is found by the next CheckResources.
  m_updateFailed = true;
  FinishIfDone();
}

void ResourceUpdater::FinishIfDone() {
  // Called after each resource ends and does nothing until the last one is done. The test for a
  // callback also keeps a finished round from completing twice.
  if (!m_updating.empty() || !m_updateComplete) return;
  UpdateResourcesCompleteCallback complete = std::move(m_updateComplete);
  m_updateComplete = nullptr;
  const bool result = !m_updateFailed;
  if (result) {
    // Everything the newest list names is here: it becomes the one the game plays.
    if (m_next) Promote();
    // Runs after the promotion, so m_ready and the installed source are rebuilt from the list that
    // is current now. RemoveUnlisted follows, when the files of the replaced list are no longer
    // named by either list.
    UseLastCompleteResources();
    RemoveUnlisted();
  }
  // On failure the lists and the source are left alone, so the game goes on with what it had, and
  // the requester is told with a false result.
  m_due.push_back([complete, result] { complete("", result); });
}

int ResourceUpdater::UpdatingCount() const {
  return static_cast<int>(m_updating.size());
}

void ResourceUpdater::Tick() {
  // Completions may queue further completions; those wait for the next update.
  std::vector<std::function<void()>> due;
  // Taking the whole queue first also keeps the loop valid, since a callback that appended to the
  // vector being walked could move its elements.
  due.swap(m_due);
  for (auto& call : due) {
    // A requester's callback that throws ends only itself.
    try {
      call();
    } catch (const std::exception& error) {
      engine::Log::Error(std::string("Resource update: a completion callback failed: ") + error.what());
    } catch (...) {
      engine::Log::Error("Resource update: a completion callback failed");
    }
  }
}

void ResourceUpdater::Stop() {
  // Replacing the token expires the weak references held by download callbacks. Transfers still
  // running are not cancelled here, but their reports are ignored.
  m_alive = std::make_shared<int>(0);
  m_due.clear();
  m_updating.clear();
  m_updateComplete = nullptr;
  // The engine's source is reset only if it is still the one installed here, so a source that
  // someone else has set since stays in use.
  if (m_installed && engine::GetAssetSource() == m_installed) engine::SetAssetSource(nullptr);
  m_installed.reset();
}

}  // namespace appfw
