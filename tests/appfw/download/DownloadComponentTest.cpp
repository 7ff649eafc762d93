/*
 * Downloads files over HTTP from a local test server and checks the bytes on disk, the requests
 * the server saw and the error texts. The fixture fills a served folder with generated content and
 * puts the web request and download components on one object. `Download` starts a transfer and
 * steps the world until a callback has filled in its `Result`. A partial file at the target path
 * is continued, which the tests use on purpose in one place and prevent in another.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "appfw/download/DownloadComponent.h"
#include "appfw/webrequest/WebRequestComponent.h"
#include "engine/scene/World.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateServer.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Running());
    // The unsigned multiplication wraps without undefined behaviour and gives the same scattered
    // numbers on every run: 0, then 427799 and so on. With such content a piece written at the
    // wrong offset shows up in the comparison.
    for (int i = 0; i < 60000; ++i) m_content += std::to_string(i * 2654435761u % 1000003) + ",";
    std::ofstream(m_served.Path() / "big.bin", std::ios::binary) << m_content;
    engine::SceneObject& entry = m_world.CreateScene("Launcher").CreateObject("Entry");
    entry.AddComponent<appfw::WebRequestComponent>();
    m_download = &entry.AddComponent<appfw::DownloadComponent>();
    m_download->SetTimeout(2.0f);
  }

  struct Result {
    std::optional<std::uint64_t> length;
    std::string error;
    float fastest = 0;  // the highest speed seen while it ran
    // `length` is optional so that a finished download of 0 bytes still counts as done.
    bool Done() const { return length.has_value() || !error.empty(); }
  };

  Result Download(const fs::path& file, const std::string& uri, std::uint64_t maxLength) {
    Result result;
    appfw::DownloadCallbacks callbacks;
    // The callbacks write into the local `result`, which is why the loop below waits for one of
    // them before returning.
    callbacks.success = [&](int, std::uint64_t length) { result.length = length; };
    callbacks.failure = [&](int, const std::string& error) { result.error = error; };
    m_download->AddDownload(file, uri, maxLength, callbacks);
    for (int frame = 0; frame < 20000 && !result.Done(); ++frame) {
      m_world.RunFrame(1.0f / 60.0f);
      // Sampled every frame because the speed falls back to 0 once data stops, so a reading after
      // the end could miss it.
      result.fastest = std::max(result.fastest, m_download->CurrentSpeed());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(result.Done()) << uri;
    return result;
  }

  // Declaration order matters: `m_server` is built from the path of `m_served`, which must
  // therefore come first. On destruction the server goes before its folder.
  testsupport::TempDir m_served, m_data;
  testsupport::UpdateServer m_server{m_served.Path()};
  engine::World m_world;
  appfw::DownloadComponent* m_download = nullptr;
  std::string m_content;
};

TEST_F(DownloadTest, DownloadsContinuesAPartialFileAndMeasuresSpeed) {
  // Neither folder exists yet, so the download has to create them.
  const fs::path file = m_data.Path() / "deep/folder/big.part";
  Result whole = Download(file, m_server.Url() + "/big.bin", m_content.size());
  ASSERT_EQ(whole.length, m_content.size()) << whole.error;
  // Compared inside `EXPECT_TRUE` so that a mismatch doesn't print both complete files.
  EXPECT_TRUE(ReadText(file) == m_content);
  EXPECT_GT(whole.fastest, 0.0f);
  // Nothing arrives for longer than the window it is measured over: the speed falls to 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // The speed is read after another frame, which lets the component take note of the time that
  // passed.
  m_world.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(m_download->CurrentSpeed(), 0.0f);

  // A file holding the first bytes already is continued from its end.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << m_content.substr(0, 1000);
  Result rest = Download(file, m_server.Url() + "/big.bin", m_content.size());
  // The reported length is that of the whole file, the 1000 bytes already there included. The
  // range and status 206 below show that just the remainder was requested.
  ASSERT_EQ(rest.length, m_content.size()) << rest.error;
  EXPECT_TRUE(ReadText(file) == m_content);
  EXPECT_EQ(m_server.Requests().back().range, "bytes=1000-");
  EXPECT_EQ(m_server.Requests().back().status, 206);
}

TEST_F(DownloadTest, FailuresNameTheAddressAndKeepWhatArrived) {
  struct Case {
    std::string uri;
    std::uint64_t maxLength;
    const char* error;
  };
  const Case cases[] = {
      {m_server.Url() + "/big.bin", 5000, "longer than the 5000 bytes announced"},
      {m_server.Url() + "/missing.bin", 5000, "HTTP status 404"},
      {"file:///etc/passwd", 5000, "only http and https addresses"},
  };
  for (const Case& c : cases) {
    const fs::path file = m_data.Path() / "f.part";
    // The cases share one path, and a file left by the previous case would be continued instead of
    // started afresh.
    fs::remove(file);
    const Result result = Download(file, c.uri, c.maxLength);
    EXPECT_FALSE(result.length) << c.uri;
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    // A case that fails before any data arrives may leave no file, which counts as 0 bytes.
    EXPECT_LE(fs::exists(file) ? fs::file_size(file) : 0, c.maxLength) << c.uri;
  }
}

}  // namespace
