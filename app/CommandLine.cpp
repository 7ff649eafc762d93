/*
 * Turns the program's arguments into an Options value and prints the matching help, both driven by
 * one table of option rules. ParseCommandLine looks each argument up in the table, takes the
 * following argument as its value where the rule asks for one, and lets the rule's function check
 * and store it. The first refusal ends the parse with its message. Rules that tie several options
 * together are checked once all arguments are read, so the order they were given in does not
 * matter. UsageText walks the same table, so a new entry is both parsed and listed.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace Brindle {
namespace {

// Takes the text only when the whole of it is one number that fits T: "10x", " 10", "+10" and an
// empty text all fail, as does a value out of T's range.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // Without the end check, "10x" would pass as 10, since from_chars stops quietly at the first
  // character it cannot use.
  return ec == std::errc() && ptr == end;
}

// One option of the command line. `apply` stores what the option means in the options and
// returns an error (empty when it was taken); a flag's gets an empty value.
struct OptionRule {
  std::string_view name;
  std::string_view alias;     // another spelling ("-h"), or empty
  // Whether this is empty also decides the parsing: with a placeholder, the next argument is
  // consumed as the value.
  std::string_view argument;  // the value's placeholder in the help ("N", "DIR"); empty for a flag
  std::string_view needs;     // what an empty value lacks: "--data-dir needs <needs>"
  std::string_view help;
  // A plain function pointer, so the table's lambdas must not capture anything; all they store
  // goes through `options`.
  std::string (*apply)(Options& options, const std::string& value);
};

// Builds the message for a value that was given but does not fit, such as "--seed needs a whole
// number, not 'x'".
std::string Refused(std::string_view name, std::string_view wanted, const std::string& value) {
  return std::string(name) + " needs " + std::string(wanted) + ", not '" + value + "'";
}

// The order here is the order of the help text. The views point at string literals, which last as
// long as the program.
const OptionRule OptionTable[] = {
    {"--headless", "", "", "", "play without a window or audio device (the default is a window)",
     [](Options& o, const std::string&) {
       o.headless = true;
       return std::string();
     }},
    {"--frames", "", "N", "a whole number of frames", "stop after N frames",
     [](Options& o, const std::string& v) {
       std::int64_t n = 0;
       // The type is signed, so "-5" parses and has to be refused by the range check; 0 is
       // accepted.
       if (!ParseNumber(v, n) || n < 0) return Refused("--frames", "a whole number of frames", v);
       o.frames = n;
       return std::string();
     }},
    {"--frame-time", "", "S", "seconds in (0, 1]",
     "simulated seconds per frame (default 1/60 headless; given, a window plays such fixed frames too)",
     [](Options& o, const std::string& v) {
       float s = 0;
       // Written as a negated comparison so that "nan", which from_chars accepts, is refused too:
       // it fails every comparison, and `s <= 0.0f` would let it through. "inf" falls to the upper
       // bound.
       if (!ParseNumber(v, s) || !(s > 0.0f) || s > 1.0f)
         return Refused("--frame-time", "seconds in (0, 1]", v);
       o.frameSeconds = s;
       // Kept beside the value so that a frame time asked for can be told from the default, even
       // when the two are equal.
       o.frameTimeGiven = true;
       return std::string();
     }},
    {"--input", "", "FILE", "a file name", "replay a pointer script (a JSON timeline of pointer events)",
     [](Options& o, const std::string& v) {
       o.inputScript = v;
       return std::string();
     }},
    {"--record", "", "FILE", "a file name", "write the run's pointer events as a script that --input replays",
     [](Options& o, const std::string& v) {
       o.recordFile = v;
       return std::string();
     }},
    {"--autoplay", "", "", "", "a driver plays: it taps the buttons and steers with the pointer",
     [](Options& o, const std::string&) {
       o.autoplay = true;
       return std::string();
     }},
    {"--autoplay-skill", "", "S", "a skill from 0 to 1",
     "the driver's skill: 1 reacts at once and aims true (the default), less is slower and less exact",
     [](Options& o, const std::string& v) {
       float s = 0;
       if (!ParseNumber(v, s) || !(s >= 0.0f) || s > 1.0f)
         return Refused("--autoplay-skill", "a skill from 0 to 1", v);
       o.autoplaySkill = s;
       return std::string();
     }},
    {"--autoplay-revive", "", "", "", "after a crash the driver takes the revive instead of restarting",
     [](Options& o, const std::string&) {
       o.autoplayRevive = true;
       return std::string();
     }},
    {"--screenshot-dir", "", "DIR", "a folder name", "write PNG frames into DIR (created when missing)",
     [](Options& o, const std::string& v) {
       o.screenshotDir = v;
       return std::string();
     }},
    {"--screenshot-every", "", "N", "a whole number of frames of at least 1",
     "write every Nth frame (frame-000010.png, ...); needs --screenshot-dir",
     [](Options& o, const std::string& v) {
       std::int64_t n = 0;
       if (!ParseNumber(v, n) || n < 1) {
         return Refused("--screenshot-every", "a whole number of frames of at least 1", v);
       }
       o.screenshotEvery = n;
       return std::string();
     }},
    {"--ad-delay", "", "S", "seconds from 0 to 3600",
     "seconds a stand-in advertisement stays on before it answers (default 3 in a window, 0 headless)",
     [](Options& o, const std::string& v) {
       float s = 0;
       if (!ParseNumber(v, s) || !(s >= 0.0f) || s > 3600.0f)
         return Refused("--ad-delay", "seconds from 0 to 3600", v);
       o.adDelay = s;
       return std::string();
     }},
    {"--ad-result", "", "R", "ok or fail",
     "how a stand-in advertisement ends: ok (watched, the default) or fail",
     [](Options& o, const std::string& v) {
       if (v != "ok" && v != "fail") return Refused("--ad-result", "ok or fail", v);
       // Only the two accepted words get this far, so anything but "ok" means "fail".
       o.adSucceeds = v == "ok";
       return std::string();
     }},
    {"--data-dir", "", "DIR", "a folder name", "where progress and preferences are kept",
     [](Options& o, const std::string& v) {
       o.dataDir = v;
       return std::string();
     }},
    {"--assets-dir", "", "DIR", "a folder name", "where the shipped content is found",
     [](Options& o, const std::string& v) {
       o.assetsDir = v;
       return std::string();
     }},
    {"--seed", "", "N", "a whole number", "fix the random numbers",
     [](Options& o, const std::string& v) {
       std::uint64_t seed = 0;
       // Parsing into an unsigned type refuses "-1" instead of wrapping it round to a huge seed.
       if (!ParseNumber(v, seed)) return Refused("--seed", "a whole number", v);
       o.seed = seed;
       return std::string();
     }},
    {"--resource-mode", "", "M", "editor, package or updatable",
     "editor (loose files, the default), package or updatable",
     [](Options& o, const std::string& v) {
       if (v != "editor" && v != "package" && v != "updatable") {
         return Refused("--resource-mode", "editor, package or updatable", v);
       }
       o.resourceMode = v;
       return std::string();
     }},
    {"--version", "", "", "", "print the version and exit",
     [](Options& o, const std::string&) {
       o.version = true;
       return std::string();
     }},
    {"--help", "-h", "", "", "print this text and exit",
     [](Options& o, const std::string&) {
       o.help = true;
       return std::string();
     }},
};

// Matches the whole argument, so "--frames=10" is not found. The result points into the table;
// null means no such option.
const OptionRule* FindOption(std::string_view arg) {
  for (const OptionRule& option : OptionTable) {
    // The alias counts only when there is one: otherwise an empty argument would equal the empty
    // alias of the first entry and switch on --headless.
    if (arg == option.name || (!option.alias.empty() && arg == option.alias)) return &option;
  }
  return nullptr;
}

}  // namespace

std::string UsageText() {
  std::string text = "usage: brindle [options]\n";
  for (const OptionRule& option : OptionTable) {
    std::string left = "  " + std::string(option.name);
    if (!option.argument.empty()) left += " " + std::string(option.argument);
    // Pads the left column to 24 characters but keeps at least two spaces before the help. "
    // --screenshot-every N" has 22, so it just fits; a longer entry would push only its own help
    // text to the right.
    left.resize(std::max<std::size_t>(left.size() + 2, 24), ' ');
    text += left + std::string(option.help) + "\n";
  }
  return text;
}

// Expects the arguments without the program's name, since the first one is already looked up as an
// option. An empty `error` means success; after a failure, the options taken before it are still
// set in the result.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  ParseResult result;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const OptionRule* option = FindOption(arg);
    if (option == nullptr) {
      result.error = "unknown option '" + arg + "'";
      return result;
    }
    std::string value;
    if (!option->argument.empty()) {
      // "--data-dir --headless" forgot the folder: the next option is not taken for it (it would
      // make a folder named "--headless"), nor is an empty text taken for a name.
      if (i + 1 >= args.size() || args[i + 1].starts_with("--")) {
        result.error = arg + " needs a value";
        return result;
      }
      // Stepping `i` here keeps the loop from reading the value as an option. A value with a
      // single dash gets this far, so "--frames -5" is answered by that option's own range check.
      value = args[++i];
      if (value.empty()) {
        result.error = arg + " needs " + std::string(option->needs) + ", not an empty text";
        return result;
      }
    }
    // An option given twice is applied twice, so the later value stands: "--frames 5 --frames 9"
    // stops after 9.
    if (std::string error = option->apply(result.options, value); !error.empty()) {
      result.error = std::move(error);
      return result;
    }
  }
  const Options& o = result.options;
  // True when exactly one of the two was given; both or neither is fine.
  if (o.screenshotDir.has_value() != o.screenshotEvery.has_value()) {
    result.error = "--screenshot-dir and --screenshot-every go together";
  } else if (!o.autoplay && (o.autoplaySkill || o.autoplayRevive)) {
    result.error =
        std::string(o.autoplaySkill ? "--autoplay-skill" : "--autoplay-revive") + " needs --autoplay";
  } else if (o.autoplay && o.inputScript) {
    // Two sources of pointer events would fight over the one finger.
    result.error = "--autoplay and --input do not go together";
  }
  return result;
}

}  // namespace Brindle
