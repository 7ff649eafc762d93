#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Brindle {

// What the command line asked for. Parse errors name the offending argument.
struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;
  std::optional<std::int64_t> frames;  // stop after this many frames
  std::optional<std::string> dataDir;
  std::optional<std::string> assetsDir;
  std::optional<std::uint64_t> seed;
  std::optional<std::string> resourceMode;  // "editor", "package" or "updatable"
  float frameSeconds = 1.0f / 60.0f;        // the fixed simulated frame time of a headless run
  bool frameTimeGiven = false;              // --frame-time was given: a window plays fixed frames too
  // PNG frames: written into screenshotDir (created when missing) every screenshotEvery frames.
  // The two come together or not at all.
  std::optional<std::string> screenshotDir;
  std::optional<std::int64_t> screenshotEvery;
  std::optional<std::string> inputScript;  // a pointer script (JSON timeline) to replay
  // The desktop stand-in of the advertisement service: seconds a full-screen advertisement
  // stays on before it answers (unset: 3 in a window, 0 headless), and whether it then succeeds.
  std::optional<float> adDelay;
  bool adSucceeds = true;
  std::optional<std::string> recordFile;  // where the run's pointer events are written
  bool autoplay = false;                  // the driver plays (app/AutoPlayer.h)
  std::optional<float> autoplaySkill;     // 0 .. 1; needs autoplay
  bool autoplayRevive = false;            // needs autoplay
};

struct ParseResult {
  Options options;
  std::string error;  // empty when the command line was understood
};

// Reads the arguments after the program name. Throws nothing: a refused command line comes back
// with `error` set and the options read so far. An option's value may be neither empty nor
// another option ("--data-dir --headless").
ParseResult ParseCommandLine(const std::vector<std::string>& args);
// The --help text, one line per option.
std::string UsageText();

}  // namespace Brindle
