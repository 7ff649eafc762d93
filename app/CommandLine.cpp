#include "app/CommandLine.h"

#include <charconv>

namespace brindleapp {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::string UsageText() {
  return "usage: brindle [options]\n"
         "  --headless            play without a window or audio device (the default is a window)\n"
         "  --frames N            stop after N frames\n"
         "  --frame-time S        simulated seconds per headless frame (default 1/60)\n"
         "  --input FILE          replay a pointer script (a JSON timeline of pointer events)\n"
         "  --screenshot-dir DIR  write PNG frames into DIR (created when missing)\n"
         "  --screenshot-every N  write every Nth frame (frame-000010.png, ...); needs --screenshot-dir\n"
         "  --data-dir DIR        where progress and preferences are kept\n"
         "  --assets-dir DIR      where the shipped content is found\n"
         "  --seed N              fix the random numbers\n"
         "  --resource-mode M     editor (loose files, the default), package or updatable\n"
         "  --version             print the version and exit\n"
         "  --help                print this text and exit\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        result.error = arg + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--frames") {
      std::int64_t n = 0;
      if (!value(v)) return result;
      if (!ParseNumber(v, n) || n < 0) {
        result.error = "--frames needs a whole number of frames, not '" + v + "'";
        return result;
      }
      o.frames = n;
    } else if (arg == "--frame-time") {
      if (!value(v)) return result;
      float s = 0;
      if (!ParseNumber(v, s) || !(s > 0.0f) || s > 1.0f) {
        result.error = "--frame-time needs seconds in (0, 1], not '" + v + "'";
        return result;
      }
      o.frameSeconds = s;
    } else if (arg == "--data-dir") {
      if (!value(v)) return result;
      o.dataDir = v;
    } else if (arg == "--assets-dir") {
      if (!value(v)) return result;
      o.assetsDir = v;
    } else if (arg == "--seed") {
      if (!value(v)) return result;
      std::uint64_t seed = 0;
      if (!ParseNumber(v, seed)) {
        result.error = "--seed needs a whole number, not '" + v + "'";
        return result;
      }
      o.seed = seed;
    } else if (arg == "--resource-mode") {
      if (!value(v)) return result;
      if (v != "editor" && v != "package" && v != "updatable") {
        result.error = "--resource-mode needs editor, package or updatable, not '" + v + "'";
        return result;
      }
      o.resourceMode = v;
    } else if (arg == "--input") {
      if (!value(v)) return result;
      if (v.empty()) {
        result.error = "--input needs a file name";
        return result;
      }
      o.inputScript = v;
    } else if (arg == "--screenshot-dir") {
      if (!value(v)) return result;
      if (v.empty()) {
        result.error = "--screenshot-dir needs a folder name";
        return result;
      }
      o.screenshotDir = v;
    } else if (arg == "--screenshot-every") {
      if (!value(v)) return result;
      std::int64_t n = 0;
      if (!ParseNumber(v, n) || n < 1) {
        result.error = "--screenshot-every needs a whole number of frames of at least 1, not '" + v + "'";
        return result;
      }
      o.screenshotEvery = n;
    } else {
      result.error = "unknown option '" + arg + "'";
      return result;
    }
  }
  if (o.screenshotDir.has_value() != o.screenshotEvery.has_value()) {
    result.error = "--screenshot-dir and --screenshot-every go together";
  }
  return result;
}

}  // namespace brindleapp
