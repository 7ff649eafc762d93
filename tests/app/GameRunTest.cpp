// Runs the real executable as a player or a script would start it and checks the PNG frames it
// leaves behind. The test program's own environment (offscreen video, dummy audio) is inherited.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct RunOutput {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs `prefix brindle args...` with its output captured in `work`.
RunOutput Brindle(const fs::path& work, const std::vector<std::string>& args,
                  const std::string& prefix = "") {
  std::string command = prefix + Quote(BRINDLE_EXECUTABLE);
  for (const std::string& arg : args) command += " " + Quote(arg);
  command += " >" + Quote((work / "out.txt").string()) + " 2>" + Quote((work / "err.txt").string());
  const int status = std::system(command.c_str());
  RunOutput run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadAll(work / "out.txt");
  run.err = ReadAll(work / "err.txt");
  return run;
}

std::vector<std::string> PngFiles(const fs::path& folder) {
  std::vector<std::string> names;
  if (!fs::is_directory(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The three frames of a run of 3 × `every` frames with a screenshot every `every`: the screen's
// size, and a picture (more than one colour), not a cleared screen.
void ExpectThreeFramesOfAScene(const fs::path& shots, int width, int height, int every = 10) {
  std::vector<std::string> expected;
  for (int frame = every; frame <= 3 * every; frame += every) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    expected.emplace_back(name);
  }
  ASSERT_EQ(PngFiles(shots), expected);
  for (const std::string& name : expected) {
    engine::Image image;
    ASSERT_TRUE(engine::ReadPng(shots / name, image)) << name;
    EXPECT_EQ(image.width, width) << name;
    EXPECT_EQ(image.height, height) << name;
    std::set<std::uint32_t> colours;
    for (int y = 0; y < image.height; y += 16)
      for (int x = 0; x < image.width; x += 16) colours.insert(image.Pixel(x, y));
    EXPECT_GT(colours.size(), 3u) << name << " is one flat picture";
  }
}

class GameRun : public ::testing::Test {
 protected:
  fs::path Data() {
    fs::create_directories(m_work.Path() / "data");
    return m_work.Path() / "data";
  }
  testsupport::TempDir m_work;
};

TEST_F(GameRun, HeadlessScreenshotsAreDrawnOffscreenIntoTheFolderItMakes) {
  const fs::path shots = m_work.Path() / "shots" / "nested";
  const RunOutput run =
      Brindle(m_work.Path(), {"--headless", "--frames", "30", "--seed", "5", "--screenshot-dir",
                              shots.string(), "--screenshot-every", "10", "--data-dir", Data().string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("summary: frames=30"), std::string::npos) << run.out;
  // Headless frames show the simulated phone screen.
  ExpectThreeFramesOfAScene(shots, 1080, 1920);

  // Drawing the frames changes nothing in the run itself.
  const RunOutput undrawn =
      Brindle(m_work.Path(), {"--headless", "--frames", "30", "--seed", "5", "--data-dir", Data().string()});
  EXPECT_EQ(undrawn.out, run.out);
}

TEST_F(GameRun, AFrameThatCannotBeWrittenIsNamedAndTheRunGoesOn) {
  // The folder's place is taken by a file: neither the folder nor any frame can be made.
  const fs::path blocked = m_work.Path() / "blocked";
  std::ofstream(blocked) << "not a folder";
  const RunOutput run =
      Brindle(m_work.Path(), {"--headless", "--frames", "20", "--screenshot-dir", blocked.string(),
                              "--screenshot-every", "10", "--data-dir", Data().string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("summary: frames=20"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find((blocked / "frame-000010.png").string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find((blocked / "frame-000020.png").string()), std::string::npos) << run.err;
  EXPECT_EQ(ReadAll(blocked), "not a folder");
}

TEST_F(GameRun, ABadPointerScriptStopsTheRunNamingTheFile) {
  const fs::path script = m_work.Path() / "steer.json";
  std::ofstream(script) << R"({"events": [{"frame": 1, "event": "jump", "x": 1, "y": 1}]})";
  const fs::path missing = m_work.Path() / "missing.json";
  for (const fs::path& file : {script, missing}) {
    const RunOutput run = Brindle(m_work.Path(), {"--headless", "--frames", "5", "--input", file.string(),
                                                  "--data-dir", Data().string()});
    EXPECT_EQ(run.exitCode, 2) << file;
    EXPECT_NE(run.err.find(file.string()), std::string::npos) << run.err;
  }
  // A good script plays.
  std::ofstream(script) << R"({"events": [{"frame": 1, "event": "down", "x": 540, "y": 400},
                                          {"frame": 3, "event": "up", "x": 600, "y": 400}]})";
  const RunOutput run = Brindle(m_work.Path(), {"--headless", "--frames", "5", "--input", script.string(),
                                                "--data-dir", Data().string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("summary: frames=5"), std::string::npos) << run.out;
}

// The game as a player starts it: the boot's start screen, the start button pressed by the
// pointer script, the first level steered to its finish and the next-level button pressed on the
// result form. The score became gold and the second level is where a second launch on the same
// data starts. Twice on fresh data, the same run.
TEST_F(GameRun, AHeadlessLaunchWinsTheFirstLevelAndTheNextLaunchStartsAtTheSecond) {
  const std::string script = std::string(BRINDLE_FIXTURES_DIR) + "/app/Launch_Level_01.input.json";
  std::string first;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first run" : "second run");
    const fs::path data = m_work.Path() / ("data" + std::to_string(run));
    fs::create_directories(data);
    const RunOutput played = Brindle(m_work.Path(), {"--headless", "--seed", "7", "--frames", "1950",
                                                     "--input", script, "--data-dir", data.string()});
    ASSERT_EQ(played.exitCode, 0) << played.err;
    // Four humans caught, the rocket's run smashing both walls: 50 + 4 × 20 + 2 × 30 = 190.
    EXPECT_NE(played.out.find("state=Settle level=2 levelRow=1 gold=190"), std::string::npos) << played.out;
    if (run == 0) {
      first = played.out;
    } else {
      EXPECT_EQ(played.out, first);
    }
    const RunOutput again =
        Brindle(m_work.Path(), {"--headless", "--seed", "7", "--frames", "30", "--data-dir", data.string()});
    EXPECT_NE(again.out.find("state=Wait level=2 levelRow=1 gold=190 score=0"), std::string::npos)
        << again.out;
  }
}

// A crash into the first wall outside crazy mode; on the failed run's result form the revive
// button, the stand-in's video watched, the countdown, and the run goes on through the wall to a
// won level whose score is the gold.
TEST_F(GameRun, AHeadlessLaunchRevivedAfterACrashStillWinsTheLevel) {
  const std::string script = std::string(BRINDLE_FIXTURES_DIR) + "/app/Launch_CrashAndRevive.input.json";
  const RunOutput crashed = Brindle(m_work.Path(), {"--headless", "--seed", "7", "--frames", "1250",
                                                    "--input", script, "--data-dir", Data().string()});
  EXPECT_NE(crashed.out.find("state=Wait level=1 levelRow=0 gold=0"), std::string::npos) << crashed.out;
  EXPECT_NE(crashed.out.find("walls=0"), std::string::npos) << crashed.out;
  fs::remove_all(Data());
  const RunOutput played = Brindle(m_work.Path(), {"--headless", "--seed", "7", "--frames", "2300", "--input",
                                                   script, "--data-dir", Data().string()});
  ASSERT_EQ(played.exitCode, 0) << played.err;
  EXPECT_NE(played.err.find("SettleView-RewardVideo#adUnitId#0#desktop watched"), std::string::npos)
      << "no revive video was watched";
  EXPECT_NE(played.out.find("state=Settle level=1 levelRow=0 gold=140 score=140"), std::string::npos)
      << played.out;
  EXPECT_NE(played.out.find("walls=1"), std::string::npos) << "the wall it crashed into was not broken";
}

TEST_F(GameRun, AWindowedRunUnderAVirtualDisplayPlaysItsFramesAndWritesThem) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path shots = m_work.Path() / "shots";
  const RunOutput run =
      Brindle(m_work.Path(),
              {"--frames", "120", "--screenshot-dir", shots.string(), "--screenshot-every", "40",
               "--data-dir", Data().string()},
              "xvfb-run -a -s '-screen 0 1280x1024x24' env SDL_VIDEODRIVER=x11 LSAN_OPTIONS=suppressions=" +
                  Quote(std::string(BRINDLE_FIXTURES_DIR) + "/app/window-leaks.supp") + " ");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("playing in a window"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("playing headless"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("summary: frames=120"), std::string::npos) << run.out;
  // In real time the boot's loads take what the machine gives them: the frames drawn are later
  // ones, by which the main scene has long been there.
  ExpectThreeFramesOfAScene(shots, 540, 960, 40);
}

}  // namespace

namespace {

// A colour as its three channels.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
Rgb At(const engine::Image& image, int x, int y) {
  const std::uint32_t p = image.Pixel(x, y);
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF)};
}
bool Green(Rgb c) {
  return c.g > c.r + 60 && c.g > c.b + 60;
}

// The share of sampled pixels that differ clearly between two pictures of one size.
double ShareChanged(const engine::Image& a, const engine::Image& b) {
  int changed = 0;
  int sampled = 0;
  for (int y = 0; y < a.height; y += 8) {
    for (int x = 0; x < a.width; x += 8) {
      const Rgb p = At(a, x, y);
      const Rgb q = At(b, x, y);
      changed += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 40 ? 1 : 0;
      ++sampled;
    }
  }
  return static_cast<double>(changed) / sampled;
}

// The game in a window as a player meets it: the boot's start screen with its start button, then
// (the button pressed) a run with its display over the track, drawn and told apart.
TEST_F(GameRun, AWindowedLaunchShowsTheStartScreenThenARunWithItsDisplay) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path shots = m_work.Path() / "shots";
  const std::string script = std::string(BRINDLE_FIXTURES_DIR) + "/app/Window_StartAndRun.input.json";
  const RunOutput run =
      Brindle(m_work.Path(),
              {"--frames", "160", "--input", script, "--screenshot-dir", shots.string(), "--screenshot-every",
               "80", "--data-dir", Data().string()},
              "xvfb-run -a -s '-screen 0 1280x1024x24' env SDL_VIDEODRIVER=x11 LSAN_OPTIONS=suppressions=" +
                  Quote(std::string(BRINDLE_FIXTURES_DIR) + "/app/window-leaks.supp") + " ");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("state=Runing"), std::string::npos)
      << "the start button did not start the run: " << run.out;
  engine::Image start;
  engine::Image running;
  ASSERT_TRUE(engine::ReadPng(shots / "frame-000080.png", start));
  ASSERT_TRUE(engine::ReadPng(shots / "frame-000160.png", running));
  // The green start button sits low in the middle of the start screen, and is gone in the run.
  EXPECT_TRUE(Green(At(start, 270, 700))) << "no start button on the start screen";
  EXPECT_FALSE(Green(At(running, 270, 700))) << "the start button is still there in the run";
  for (const engine::Image* picture : {&start, &running}) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture->height; y += 16)
      for (int x = 0; x < picture->width; x += 16) colours.insert(picture->Pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << "a flat picture";
  }
  EXPECT_GT(ShareChanged(start, running), 0.05) << "the start screen and the run look alike";
}

}  // namespace
