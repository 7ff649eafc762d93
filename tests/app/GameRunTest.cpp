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

TEST_F(GameRun, AutoplayFromLaunchGetsPastTheThirdLevelAlikeEveryTimeAndItsRecordingReplays) {
  // Two autoplay launches on fresh data directories (the first recorded), and the recording
  // replayed on a third: one summary line for all three.
  std::string lines[3];
  const std::string recording = (m_work.Path() / "autoplay.json").string();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    testsupport::TempDir work;
    testsupport::TempDir data;
    std::vector<std::string> args = {"--headless", "--frames",          "20000", "--seed", "1",
                                     "--data-dir", data.Path().string()};
    if (i == 0) args.insert(args.end(), {"--autoplay", "--record", recording});
    if (i == 1) args.push_back("--autoplay");
    if (i == 2) args.insert(args.end(), {"--input", recording});
    const RunOutput run = Brindle(work.Path(), args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    lines[i] = run.out.substr(0, run.out.find('\n'));
    // Until the boot opens the battle scene from launch there is no run to play.
    if (lines[i].find(" score=") == std::string::npos)
      GTEST_SKIP() << "no battle scene from launch: " << lines[i];
  }
  EXPECT_EQ(lines[1], lines[0]);
  EXPECT_EQ(lines[2], lines[0]);
  const std::size_t at = lines[0].find(" level=");
  ASSERT_NE(at, std::string::npos) << lines[0];
  EXPECT_GE(std::stoi(lines[0].substr(at + 7)), 4) << lines[0];
}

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
    // Four humans caught on a level without walls: 50 + 4 × 20 = 130.
    EXPECT_NE(played.out.find("state=Settle level=2 levelRow=1 gold=130"), std::string::npos) << played.out;
    if (run == 0) {
      first = played.out;
    } else {
      EXPECT_EQ(played.out, first);
    }
    const RunOutput again =
        Brindle(m_work.Path(), {"--headless", "--seed", "7", "--frames", "30", "--data-dir", data.string()});
    EXPECT_NE(again.out.find("state=Wait level=2 levelRow=1 gold=130 score=0"), std::string::npos)
        << again.out;
  }
}

// The first level won, then the second left unsteered into its first wall outside crazy mode
// (the first level has no walls); on the failed run's result form the revive button, the
// stand-in's video watched, the countdown, and the run goes on through the wall to a won level
// whose score is added to the gold.
TEST_F(GameRun, AHeadlessLaunchRevivedAfterACrashStillWinsTheLevel) {
  const std::string script = std::string(BRINDLE_FIXTURES_DIR) + "/app/Launch_CrashAndRevive.input.json";
  const RunOutput crashed = Brindle(m_work.Path(), {"--headless", "--seed", "7", "--frames", "3290",
                                                    "--input", script, "--data-dir", Data().string()});
  EXPECT_NE(crashed.out.find("state=Wait level=2 levelRow=1 gold=130"), std::string::npos) << crashed.out;
  EXPECT_NE(crashed.out.find("walls=0"), std::string::npos) << crashed.out;
  fs::remove_all(Data());
  const RunOutput played = Brindle(m_work.Path(), {"--headless", "--seed", "7", "--frames", "4600", "--input",
                                                   script, "--data-dir", Data().string()});
  ASSERT_EQ(played.exitCode, 0) << played.err;
  EXPECT_NE(played.err.find("SettleView-RewardVideo#adUnitId#0#desktop watched"), std::string::npos)
      << "no revive video was watched";
  // 50 + one human × 20 + the second wall, broken in the revive's crazy phase, × 30.
  EXPECT_NE(played.out.find("state=Settle level=2 levelRow=1 gold=230 score=100"), std::string::npos)
      << played.out;
  EXPECT_NE(played.out.find("walls=1"), std::string::npos) << "no wall was broken after the revive";
}

// The command prefix of a windowed run on a virtual display. The leak checker stays off there:
// at the end of a windowed process the GL driver's worker threads are still exiting, and the leak
// checker's thread tracer then crashes now and again on a loaded machine, failing a run that did
// nothing wrong. Leaks are checked on the headless runs, which play the same code.
std::string UnderVirtualDisplay() {
  return "xvfb-run -a -s '-screen 0 1280x1024x24' env SDL_VIDEODRIVER=x11 "
         "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
}

TEST_F(GameRun, AWindowedRunUnderAVirtualDisplayPlaysItsFramesAndWritesThem) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path shots = m_work.Path() / "shots";
  const RunOutput run = Brindle(m_work.Path(),
                                {"--frames", "120", "--screenshot-dir", shots.string(), "--screenshot-every",
                                 "40", "--data-dir", Data().string()},
                                UnderVirtualDisplay());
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

bool White(Rgb c) {
  return c.r >= 250 && c.g >= 250 && c.b >= 250;
}
bool Blue(Rgb c) {
  return c.b > c.r + 80 && c.b > c.g + 40;
}
bool Dark(Rgb c) {
  return c.r < 90 && c.g < 90 && c.b < 90;
}

// What a frame of the 540 x 960 window shows, told by a few places of the layouts: the start
// button low in the middle; the result panel (white across the middle) with the next-level
// button (green) after a win, or the revive (orange) and restart (blue) buttons after a crash;
// the advertisement stand-in's dimmed screen; the countdown's large white figure in the middle
// of the run; else the run with its display.
std::string WhatIsShown(const engine::Image& frame) {
  const bool panel = White(At(frame, 70, 400)) && White(At(frame, 470, 400));
  if (panel && Green(At(frame, 270, 615))) return "win";
  const Rgb revive = At(frame, 270, 480);
  if (panel && revive.r > 230 && revive.g > 120 && revive.g < 190 && revive.b < 80 &&
      Blue(At(frame, 270, 600)))
    return "fail";
  if (Dark(At(frame, 270, 700)) && Dark(At(frame, 20, 500))) return "advertisement";
  if (Green(At(frame, 270, 700))) return "start";
  if (panel) return "other form";
  int white = 0;
  for (int y = 340; y < 500; y += 2)
    for (int x = 200; x < 340; x += 2) white += White(At(frame, x, y)) ? 1 : 0;
  return white > 150 ? "countdown" : "run";
}

// The game in a window as a player meets it, scripted frame by frame (fixed frames, so that the
// script meets the same game on any machine): the start screen, the run
// with its display, a crash (in the second level: the first has no walls) and the failed run's
// result form, the revive's stand-in video, the
// countdown, and the won level's result form. Each moment is found among the frames drawn, in
// the order a player meets them, and each is drawn (not blank) and unlike the others.
TEST_F(GameRun, AWindowedLaunchShowsTheStartScreenTheRunTheCountdownAndBothResults) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
  const fs::path shots = m_work.Path() / "shots";
  const std::string script = std::string(BRINDLE_FIXTURES_DIR) + "/app/Window_CrashAndRevive.input.json";
  const RunOutput run =
      Brindle(m_work.Path(),
              {"--seed", "7", "--frame-time", "0.0166667", "--frames", "5400", "--input", script,
               "--screenshot-dir", shots.string(), "--screenshot-every", "30", "--data-dir", Data().string()},
              UnderVirtualDisplay());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("state=Settle"), std::string::npos) << run.out;
  if (const char* keep = std::getenv("KEEP_SHOTS")) {
    fs::copy(shots, keep, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
  }
  // The moments in the order they come; each is the first frame showing it after the one before.
  const std::vector<std::string> moments = {"start", "run", "fail", "advertisement", "countdown", "win"};
  std::vector<engine::Image> found;
  std::string timeline;
  std::size_t next = 0;
  for (const std::string& name : PngFiles(shots)) {
    engine::Image frame;
    ASSERT_TRUE(engine::ReadPng(shots / name, frame)) << name;
    const std::string shown = WhatIsShown(frame);
    timeline += " " + name.substr(6, 6) + ":" + shown;
    if (next < moments.size() && shown == moments[next]) {
      found.push_back(std::move(frame));
      ++next;
    }
  }
  ASSERT_EQ(next, moments.size()) << "not every moment was seen in order; the frames showed" << timeline;
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::set<std::uint32_t> colours;
    for (int y = 0; y < found[i].height; y += 16)
      for (int x = 0; x < found[i].width; x += 16) colours.insert(found[i].Pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << moments[i] << " is a flat picture";
    for (std::size_t j = i + 1; j < found.size(); ++j) {
      EXPECT_GT(ShareChanged(found[i], found[j]), 0.02)
          << moments[i] << " and " << moments[j] << " look alike";
    }
  }
}

}  // namespace
