/*
 * Plays whole game updates against a local test server. Publish writes a signed update folder for
 * the server, and each Launch stands for one start of the game, which Run takes through the
 * version list, the resource check and the downloads. What one launch stores in the persistent
 * data folder is what the next one finds there, so cases run several launches in a row. The
 * installed asset source is global, so it is set back to null before a further launch. The cases
 * then look at the served text, the events, the server's requests and the stored files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "appfw/download/DownloadComponent.h"
#include "appfw/event/EventComponent.h"
#include "appfw/resource/ResourceComponent.h"
#include "appfw/resource/ResourceUpdateEvents.h"
#include "appfw/resource/ResourceUpdater.h"
#include "appfw/resource/UpdateFolder.h"
#include "appfw/resource/VersionList.h"
#include "appfw/resource/ZlibData.h"
#include "appfw/webrequest/WebRequestComponent.h"
#include "appfw/webrequest/WebRequestFailureEventArgs.h"
#include "appfw/webrequest/WebRequestSuccessEventArgs.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/Paths.h"
#include "engine/scene/World.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateServer.h"

namespace {

namespace fs = std::filesystem;
using appfw::ResourceUpdater;

// Binary mode keeps the bytes as given on every platform, which matters because lengths and hashes
// are taken from these files. The stream is a temporary, so the file is flushed and closed before
// the function returns.
void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text, not as an error.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Large enough to arrive in several pieces, so that a dropped transfer leaves a part behind.
std::string NewA() {
  // The numbers are the same on every call but look scattered: 0, 7919, 5831 and so on. 10007 is
  // prime and larger than 8000, so none repeats and compression cannot shrink the text to a few
  // bytes. The largest product is about 63 million, well inside int.
  std::string text = "new A";
  for (int i = 0; i < 8000; ++i) text += " " + std::to_string(i * 7919 % 10007);
  return text;
}
std::string NewC() {
  std::string text = "C is new";
  for (int i = 0; i < 6000; ++i) text += " " + std::to_string(i * 104729 % 7001);
  return text;
}

// One launch's services: the framework components the update needs, on a start-up scene.
struct Launch {
  // Owns the scene and its components; the pointers below are borrowed from it and die with it.
  engine::World world;
  appfw::ResourceComponent* resource = nullptr;
  appfw::DownloadComponent* download = nullptr;
  appfw::EventComponent* bus = nullptr;
  std::vector<std::string> events;  // "start Project/A.txt 0", "failure Project/A.txt 1/2", ...

  Launch() {
    engine::SceneObject& entry = world.CreateScene("Launcher").CreateObject("Entry");
    bus = &entry.AddComponent<appfw::EventComponent>();
    entry.AddComponent<appfw::WebRequestComponent>();
    download = &entry.AddComponent<appfw::DownloadComponent>();
    resource = &entry.AddComponent<appfw::ResourceComponent>();
    resource->SetResourceMode(appfw::ResourceMode::Updatable);
    // The subscriptions are made before any update begins, so no event is missed. Starts and
    // successes are recorded by name alone, failures with the try and the total, as in "failure
    // Project/C.txt 1/2".
    Follow<appfw::ResourceUpdateStartEventArgs>([](auto& e) { return "start " + e.Name; });
    Follow<appfw::ResourceUpdateSuccessEventArgs>([](auto& e) { return "success " + e.Name; });
    Follow<appfw::ResourceUpdateFailureEventArgs>([](auto& e) {
      return "failure " + e.Name + " " + std::to_string(e.RetryCount) + "/" +
             std::to_string(e.TotalRetryCount);
    });
  }

  template <class Args, class Describe>
  void Follow(Describe describe) {
    // The cast relies on the handler being subscribed under Args::EventId and nothing else. The
    // handler captures this, so a Launch must stay where it was built.
    bus->Subscribe(Args::EventId, appfw::EventHandler::Of(appfw::EventHandler::Callable(
                                      [this, describe](const appfw::EventSender&, appfw::GameEventArgs& e) {
                                        events.push_back(describe(static_cast<Args&>(e)));
                                      })));
  }

  // Frames until `done`; a stalled transfer takes its timeout, so the bound is generous.
  bool Pump(const std::function<bool()>& done) {
    // done is tested before each frame, so a condition already met costs none. With at least a
    // millisecond of sleep per frame, a condition never met gives false after 100 seconds or more.
    for (int frame = 0; frame < 100000 && !done(); ++frame) {
      world.RunFrame(1.0f / 60.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
};

// What one pass through the update gave.
struct Outcome {
  // False both when no new list was needed and when fetching one failed; listError is filled only
  // in the second case.
  bool listUpdated = false;
  std::string listError;
  bool checked = false;
  int moved = 0, removed = 0, updateCount = 0;
  std::int64_t totalLength = 0, totalZipLength = 0;
  // Empty when the check found nothing to download, because UpdateResources is then not called.
  std::optional<bool> updateResult;
};

class ResourceUpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Paths::SetPersistentDataDir(m_data.Path());
    engine::Paths::SetAssetsDir(m_shipped.Path());
    engine::SetAssetSource(nullptr);
    // The shipped game: two resources; the update changes one, keeps one and adds one.
    WriteText(m_shipped.Path() / "Project/A.txt", "old A");
    WriteText(m_shipped.Path() / "Project/Sub/B.txt", "B stays");
    WriteText(m_next.Path() / "Project/A.txt", NewA());
    WriteText(m_next.Path() / "Project/Sub/B.txt", "B stays");
    WriteText(m_next.Path() / "Project/C.txt", NewC());
    std::string error;
    ASSERT_TRUE(appfw::UpdateCrypto::MakeKeyPair(m_publicKey, m_secretKey, error)) << error;
    WriteText(m_keys.Path() / "key", appfw::ToHex(m_secretKey));
    ASSERT_TRUE(m_server.Running());
    Publish(m_next.Path(), 2);
  }
  void TearDown() override {
    engine::SetAssetSource(nullptr);
    engine::Paths::SetAssetsDir(std::nullopt);
    engine::Paths::SetPersistentDataDir(std::nullopt);
  }

  // Writes to the same served folder each time, so a higher version takes the place of the one
  // offered before. The signing key comes from m_keys and pairs with the public key that Run hands
  // to the component.
  void Publish(const fs::path& assets, int version) {
    appfw::UpdateFolderOptions options;
    options.assetsDir = assets;
    options.outDir = m_served.Path() / "up";
    options.keyFile = m_keys.Path() / "key";
    options.internalResourceVersion = version;
    options.updatePrefixUri = m_server.Url() + "/up";
    std::string error;
    ASSERT_TRUE(appfw::WriteUpdateFolder(options, error)) << error;
  }

  // Read from disk and not through the server, so it adds nothing to the request log that some
  // cases examine.
  nlohmann::json VersionInfo() const {
    return nlohmann::json::parse(ReadText(m_served.Path() / "up/version.json"));
  }

  // The boot's road through the update: version list, check, download.
  Outcome Run(Launch& launch, const nlohmann::json& info, int retries = 2) {
    Outcome out;
    appfw::ResourceComponent& resource = *launch.resource;
    resource.SetUpdatePublicKey(m_publicKey);
    resource.SetUpdateRetryCount(retries);
    // Keeps the stall case short: a silent transfer is given up after a second.
    launch.download->SetTimeout(1.0f);
    EXPECT_TRUE(resource.SetUpdatePrefixUri(info["UpdatePrefixUri"].get<std::string>()));
    if (resource.CheckVersionList(info["InternalResourceVersion"]) ==
        appfw::CheckVersionListResult::NeedUpdate) {
      bool done = false;
      appfw::UpdateVersionListCallbacks callbacks;
      callbacks.success = [&](const std::string&, const std::string&) { done = out.listUpdated = true; };
      callbacks.failure = [&](const std::string&, const std::string& error) {
        done = true;
        out.listError = error;
      };
      resource.UpdateVersionList(info["VersionListLength"], info["VersionListHashCode"],
                                 info["VersionListZipLength"], info["VersionListZipHashCode"], callbacks);
      EXPECT_TRUE(launch.Pump([&] { return done; }));
    }
    // Runs even when fetching the list failed. The check then works from the list already stored,
    // which is how the fault cases show that the earlier update is still playable.
    resource.CheckResources(
        [&](int moved, int removed, int count, std::int64_t length, std::int64_t zipLength) {
          out.checked = true;
          out.moved = moved;
          out.removed = removed;
          out.updateCount = count;
          out.totalLength = length;
          out.totalZipLength = zipLength;
        });
    launch.Pump([&] { return out.checked; });
    if (out.updateCount > 0) {
      resource.UpdateResources([&](const std::string&, bool result) { out.updateResult = result; });
      EXPECT_TRUE(launch.Pump([&] { return out.updateResult.has_value(); }));
    }
    return out;
  }

  // Every file of the read-write folder is a verified list or a resource whose contents match the
  // SHA-256 it is named by and that a verified list names.
  void ExpectOnlyVerifiedFiles() {
    // Works in two passes. The first opens the list files with the public key and gathers the
    // hashes they name; the second checks every other file against that set and against its own
    // contents. The hashes of both lists are gathered before any resource is judged, because a
    // resource fetched for an unfinished update may be named by just one of them.
    const fs::path readWrite = ResourceUpdater::ReadWritePath();
    if (!fs::exists(readWrite)) return;
    std::set<std::string> listed;
    for (const auto& entry : fs::recursive_directory_iterator(readWrite)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().lexically_relative(readWrite).generic_string();
      if (name != "VersionList.dat" && name != "VersionList.next.dat") continue;
      std::string error;
      const std::optional<appfw::VersionList> list =
          appfw::OpenSignedVersionList(ReadText(entry.path()), m_publicKey, error);
      ASSERT_TRUE(list.has_value()) << name << ": " << error;
      for (const auto& resource : list->resources) listed.insert(appfw::ToHex(resource.hash));
    }
    for (const auto& entry : fs::recursive_directory_iterator(readWrite)) {
      if (!entry.is_regular_file()) continue;
      const std::string name = entry.path().lexically_relative(readWrite).generic_string();
      if (name == "VersionList.dat" || name == "VersionList.next.dat") continue;
      ASSERT_TRUE(name.starts_with("Resources/")) << name;
      const std::string hash = entry.path().filename().string();
      EXPECT_TRUE(listed.contains(hash)) << name << " is named by no verified list";
      std::string error;
      const std::optional<appfw::Sha256Digest> digest =
          appfw::UpdateCrypto::Sha256(ReadText(entry.path()), error);
      ASSERT_TRUE(digest) << error;
      EXPECT_EQ(appfw::ToHex(*digest), hash) << name;
    }
  }

  // Looks only for a file named by the hash of contents; whether its bytes match that name is left
  // to ExpectOnlyVerifiedFiles.
  bool HasObjectOf(const std::string& contents) {
    std::string error;
    const std::optional<appfw::Sha256Digest> digest = appfw::UpdateCrypto::Sha256(contents, error);
    return digest && fs::exists(ResourceUpdater::ReadWritePath() / "Resources" / appfw::ToHex(*digest));
  }

  // The version information as the boot gets it: through a web request to the server.
  nlohmann::json FetchVersionInfo(Launch& launch, const std::string& path = "/up/version.json") {
    nlohmann::json info;
    bool done = false;
    const appfw::EventHandler success = appfw::EventHandler::Of(
        appfw::EventHandler::Callable([&](const appfw::EventSender&, appfw::GameEventArgs& e) {
          // The last argument turns parse exceptions off: text that is not JSON gives a discarded
          // value, which becomes null on return. A failed request leaves info null as well, so
          // callers have one thing to test.
          info = nlohmann::json::parse(
              static_cast<appfw::WebRequestSuccessEventArgs&>(e).GetWebResponseText(), nullptr, false);
          done = true;
        }));
    const appfw::EventHandler failure = appfw::EventHandler::Of(appfw::EventHandler::Callable(
        [&](const appfw::EventSender&, appfw::GameEventArgs&) { done = true; }));
    launch.bus->Subscribe(appfw::WebRequestSuccessEventArgs::EventId, success);
    launch.bus->Subscribe(appfw::WebRequestFailureEventArgs::EventId, failure);
    appfw::FrameworkRegistry::Get<appfw::WebRequestComponent>()->AddWebRequest(m_server.Url() + path);
    EXPECT_TRUE(launch.Pump([&] { return done; }));
    // The handlers refer to locals of this function, so they must be off the bus before it
    // returns. Removing them takes the same handler objects that were subscribed.
    launch.bus->Unsubscribe(appfw::WebRequestSuccessEventArgs::EventId, success);
    launch.bus->Unsubscribe(appfw::WebRequestFailureEventArgs::EventId, failure);
    return info.is_discarded() ? nlohmann::json() : info;
  }

  // A correctly signed list of version 4 whose second resource escapes the folder, and the
  // version information announcing it, under "evil/".
  void WriteEvilList() {
    // Built byte by byte, because the list must hold a name that a folder of files could not give.
    // Integers go low byte first. The resource version 4 lands at offset 8 and the resource count
    // 2 at offset 12.
    std::string body = "BRVL";
    auto u32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) body += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u64 = [&](std::uint64_t v) {
      for (int i = 0; i < 8; ++i) body += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    u32(1);
    u32(4);
    u32(2);
    for (const std::string name : {"Project/-.txt", "Project/../evil.txt"}) {
      // The name length takes two bytes, low byte first. Both names are shorter than 256, so the
      // high byte is zero: Project/../evil.txt gives 19 and 0.
      body += static_cast<char>(name.size());
      body += '\0';
      body += name;
      u64(1);
      body += std::string(32, '\0');
      u64(9);
      body += std::string(32, '\0');
    }
    std::string error;
    // The signature covers the whole body and is appended to it. Being genuine, it gets the list
    // past the signature check, so the refusal must come from the name.
    const std::optional<appfw::Signature> signature = appfw::UpdateCrypto::Sign(body, m_secretKey, error);
    ASSERT_TRUE(signature) << error;
    const std::string plain = body + std::string(signature->begin(), signature->end());
    const std::string zipped = appfw::Deflate(plain);
    const std::uint32_t zipCrc = appfw::Crc32(zipped);
    WriteText(m_served.Path() / "evil" / appfw::VersionListUri(zipCrc), zipped);
    // The fields are signed 32-bit numbers, so a checksum above 0x7FFFFFFF is written as negative:
    // 0xFFFFFFFF becomes -1.
    const nlohmann::json info = {{"InternalResourceVersion", 4},
                                 {"UpdatePrefixUri", m_server.Url() + "/evil"},
                                 {"VersionListLength", static_cast<std::int32_t>(plain.size())},
                                 {"VersionListHashCode", static_cast<std::int32_t>(appfw::Crc32(plain))},
                                 {"VersionListZipLength", static_cast<std::int32_t>(zipped.size())},
                                 {"VersionListZipHashCode", static_cast<std::int32_t>(zipCrc)}};
    WriteText(m_served.Path() / "evil/version.json", info.dump());
  }

  // Reads through the installed source. A failure comes back as the error in brackets, so the
  // comparison in the test fails and can print the reason.
  std::string AssetText(const std::string& name) {
    std::string error;
    const std::optional<std::string> text = engine::ReadAssetFile(engine::Paths::AssetsDir() / name, error);
    return text ? *text : "(" + error + ")";
  }

  // The folders are, in order, the stored data, the shipped assets, the assets of the next
  // version, the server's root and the key. m_served must be declared before m_server, which is
  // initialised from its path and destroyed before it.
  testsupport::TempDir m_data, m_shipped, m_next, m_served, m_keys;
  testsupport::UpdateServer m_server{m_served.Path()};
  appfw::SigningPublicKey m_publicKey{};
  appfw::SigningSecretKey m_secretKey{};
};

TEST_F(ResourceUpdaterTest, CleanUpdateDownloadsWhatChangedAndServesIt) {
  {
    Launch launch;
    const Outcome out = Run(launch, VersionInfo());
    EXPECT_TRUE(out.listUpdated) << out.listError;
    EXPECT_EQ(out.updateCount, 2);  // A changed, C is new; B is shipped as listed
    EXPECT_EQ(out.totalLength, static_cast<std::int64_t>(NewA().size() + NewC().size()));
    EXPECT_EQ(out.updateResult, true);
    EXPECT_TRUE(AssetText("Project/A.txt") == NewA());
    EXPECT_EQ(AssetText("Project/Sub/B.txt"), "B stays");
    EXPECT_TRUE(AssetText("Project/C.txt") == NewC());
    // Both starts come before either success, so the second download begins while the first is
    // still running.
    EXPECT_EQ(launch.events, (std::vector<std::string>{"start Project/A.txt", "start Project/C.txt",
                                                       "success Project/A.txt", "success Project/C.txt"}));
    EXPECT_TRUE(HasObjectOf(NewA()));
    EXPECT_FALSE(HasObjectOf("B stays"));  // shipped as listed
    ExpectOnlyVerifiedFiles();
  }
  engine::SetAssetSource(nullptr);
  // The next launch finds everything current and downloads nothing.
  const std::size_t requests = m_server.Requests().size();
  Launch again;
  const Outcome out = Run(again, VersionInfo());
  EXPECT_FALSE(out.listUpdated);
  EXPECT_TRUE(out.checked);
  EXPECT_EQ(out.updateCount, 0);
  EXPECT_EQ(m_server.Requests().size(), requests);
  EXPECT_TRUE(AssetText("Project/A.txt") == NewA());
}

// Each way a resource download can go wrong ends with the resource failed after its tries, the
// read-write folder holding only verified files, and the game playing the last complete update
// (never the new A beside the old C).
TEST_F(ResourceUpdaterTest, FailedResourceDownloadsKeepTheLastCompleteUpdate) {
  {
    Launch launch;
    ASSERT_EQ(Run(launch, VersionInfo()).updateResult, true);
  }
  engine::SetAssetSource(nullptr);
  WriteText(m_next.Path() / "Project/A.txt", "A of version 3");
  WriteText(m_next.Path() / "Project/C.txt", "C of version 3 " + NewC());
  Publish(m_next.Path(), 3);
  for (const char* mode : {"drop", "wrong-bytes", "404", "500", "stall"}) {
    SCOPED_TRACE(mode);
    // Clears partial downloads, so no mode can carry on from bytes that an earlier one left.
    fs::remove_all(m_data.Path() / "UpdateDownloads");
    m_server.SetMode(mode, "C.txt");
    Launch launch;
    const Outcome out = Run(launch, VersionInfo());
    // The list is fetched afresh in every round: until all of version 3 is there, the check keeps
    // asking for an update.
    EXPECT_TRUE(out.listUpdated) << out.listError;
    EXPECT_EQ(out.updateResult, false);
    // The new A arrives in the first launch and is kept for version 3; only C is tried again.
    std::vector<std::string> expected = {"failure Project/C.txt 1/2", "failure Project/C.txt 2/2"};
    // drop has to stay the first mode in the list, since A is downloaded in that round and already
    // stored in the later ones.
    if (std::string(mode) == "drop") expected.push_back("success Project/A.txt");
    // Searched one by one, so the test does not depend on how the events of A and C interleave.
    for (const std::string& event : expected) {
      EXPECT_NE(std::find(launch.events.begin(), launch.events.end(), event), launch.events.end()) << event;
    }
    EXPECT_TRUE(HasObjectOf("A of version 3"));
    EXPECT_TRUE(AssetText("Project/A.txt") == NewA());
    EXPECT_TRUE(AssetText("Project/C.txt") == NewC());
    ExpectOnlyVerifiedFiles();
    engine::SetAssetSource(nullptr);
  }
  // Once C arrives, version 3 is complete and played.
  m_server.SetMode("ok");
  Launch launch;
  const Outcome out = Run(launch, VersionInfo());
  // Only C is missing, since A was kept through the failed rounds.
  EXPECT_EQ(out.updateCount, 1);
  EXPECT_EQ(out.updateResult, true);
  EXPECT_EQ(AssetText("Project/A.txt"), "A of version 3");
  EXPECT_TRUE(AssetText("Project/C.txt") == "C of version 3 " + NewC());
  EXPECT_FALSE(HasObjectOf(NewA()));  // the old version's resources are gone
  ExpectOnlyVerifiedFiles();
}

// The version list is replaced only by one that verifies: after each fault the list and the
// resources of the earlier update stay in use.
TEST_F(ResourceUpdaterTest, VersionListFaultsKeepTheEarlierUpdate) {
  {
    Launch launch;
    ASSERT_EQ(Run(launch, FetchVersionInfo(launch)).updateResult, true);
  }
  engine::SetAssetSource(nullptr);
  const std::string earlierList = ReadText(ResourceUpdater::ReadWritePath() / "VersionList.dat");
  WriteText(m_next.Path() / "Project/A.txt", "A of version 3");
  Publish(m_next.Path(), 3);
  WriteEvilList();

  // mode is a server mode, except for evil, which picks the evil/ folder and runs the server
  // normally. match limits the requests that are spoilt, and error is text expected in the failure
  // message.
  struct Case {
    const char* mode;
    const char* match;
    const char* error;
  };
  for (const Case& c :
       {Case{"bad-signature", "", "not signed by the update key"},
        Case{"wrong-bytes", "VersionList", "does not match its announced length and hash code"},
        Case{"404", "VersionList", "HTTP status 404"}, Case{"drop", "VersionList", "VersionList"},
        Case{"evil", "", "resource 2 ('Project/../evil.txt') is refused: the name holds '..'"}}) {
    SCOPED_TRACE(c.mode);
    m_server.SetMode(std::string(c.mode) == "evil" ? "ok" : c.mode, c.match);
    Launch launch;
    nlohmann::json info =
        FetchVersionInfo(launch, std::string(c.mode) == "evil" ? "/evil/version.json" : "/up/version.json");
    ASSERT_FALSE(info.is_null());
    const Outcome out = Run(launch, info);
    EXPECT_FALSE(out.listUpdated);
    EXPECT_NE(out.listError.find(c.error), std::string::npos) << out.listError;
    EXPECT_EQ(ReadText(ResourceUpdater::ReadWritePath() / "VersionList.dat"), earlierList);
    EXPECT_TRUE(out.checked);
    // The check falls back on the version 2 list, and everything it names is present.
    EXPECT_EQ(out.updateCount, 0);
    EXPECT_TRUE(AssetText("Project/A.txt") == NewA());
    EXPECT_FALSE(fs::exists(m_data.Path() / "evil.txt"));
    ExpectOnlyVerifiedFiles();
    engine::SetAssetSource(nullptr);
  }
}

// A download cut off half-way keeps its bytes; the next launch asks only for the rest.
TEST_F(ResourceUpdaterTest, DroppedDownloadResumesOnTheNextLaunch) {
  m_server.SetMode("drop", "C.txt");
  {
    Launch launch;
    // With a single try the broken transfer is not taken up again in this launch, so the resuming
    // has to happen in the next.
    EXPECT_EQ(Run(launch, VersionInfo(), 1).updateResult, false);
    ExpectOnlyVerifiedFiles();
  }
  engine::SetAssetSource(nullptr);
  m_server.SetMode("ok");
  Launch launch;
  const Outcome out = Run(launch, VersionInfo(), 1);
  // A arrived in full during the first launch even though that update failed, so only C remains.
  EXPECT_EQ(out.updateCount, 1);
  EXPECT_EQ(out.updateResult, true);
  EXPECT_TRUE(AssetText("Project/C.txt") == NewC());
  const std::vector<testsupport::UpdateServer::Request> requests = m_server.Requests();
  ASSERT_FALSE(requests.empty());
  // With C the only resource left, its download is the last request. Status 206 means partial
  // content, and a range such as bytes=5000- starts past zero, which shows that stored bytes were
  // reused.
  const testsupport::UpdateServer::Request& last = requests.back();
  EXPECT_NE(last.path.find("C.txt"), std::string::npos);
  EXPECT_EQ(last.status, 206);
  EXPECT_TRUE(last.range.starts_with("bytes=") && last.range != "bytes=0-") << last.range;
}

// Files of the read-write folder changed behind the game's back are never used: a resource that no
// longer matches its hash is fetched again, a list whose signature fails is fetched again.
TEST_F(ResourceUpdaterTest, DamagedLocalFilesAreFetchedAgain) {
  {
    Launch launch;
    ASSERT_EQ(Run(launch, VersionInfo()).updateResult, true);
  }
  engine::SetAssetSource(nullptr);
  std::string error;
  const fs::path object = ResourceUpdater::ReadWritePath() / "Resources" /
                          appfw::ToHex(*appfw::UpdateCrypto::Sha256(NewA(), error));
  std::string damaged = ReadText(object);
  // Byte 10 is the 1 of 7919 in the text, so one flipped bit turns it into 7909. The length is
  // unchanged and only the hash gives it away.
  damaged[10] ^= 1;
  WriteText(object, damaged);
  std::string list = ReadText(ResourceUpdater::ReadWritePath() / "VersionList.dat");
  // Version 2 becomes 3 (2 ^ 1), which looks newer than the published one, so it is the failed
  // signature that makes the launch fetch the list again.
  list[8] ^= 1;  // the resource version
  WriteText(ResourceUpdater::ReadWritePath() / "VersionList.dat", list);

  Launch launch;
  const Outcome out = Run(launch, VersionInfo());
  EXPECT_TRUE(out.listUpdated) << out.listError;
  EXPECT_EQ(out.updateCount, 1);
  EXPECT_EQ(out.updateResult, true);
  EXPECT_TRUE(AssetText("Project/A.txt") == NewA());
  ExpectOnlyVerifiedFiles();
}

TEST_F(ResourceUpdaterTest, PrefixMustBeAWebAddress) {
  Launch launch;
  // Other schemes, a bare path and an empty string are refused, and the prefix stays empty.
  for (const char* refused : {"file:///etc", "ftp://example.com/up", "javascript:alert(1)", "/up", ""}) {
    EXPECT_FALSE(launch.resource->SetUpdatePrefixUri(refused)) << refused;
    EXPECT_EQ(launch.resource->UpdatePrefixUri(), "") << refused;
  }
  // The scheme is matched without regard to case but kept as written, and the trailing slash is
  // dropped.
  EXPECT_TRUE(launch.resource->SetUpdatePrefixUri("HTTPS://example.com/up/"));
  EXPECT_EQ(launch.resource->UpdatePrefixUri(), "HTTPS://example.com/up");
}

}  // namespace
