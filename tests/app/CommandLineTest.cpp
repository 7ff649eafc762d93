/*
 * Checks the command line parser as a plain function from a list of arguments to options and an
 * error text, without starting the game. An empty error means the arguments were accepted, so each
 * accepted line is checked for that before its options are read. The tests cover values that are
 * read, values and combinations that are refused with a telling message, and the usage text, which
 * must name the options listed here. Options that exclude or need one another are spread over
 * separate argument lists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

using Brindle::ParseCommandLine;

TEST(CommandLine, ScreenshotAndInputOptionsAreRead) {
  const auto parsed = ParseCommandLine({"--headless", "--frames", "30", "--screenshot-dir", "shots",
                                        "--screenshot-every", "10", "--input", "steer.json"});
  // Fatal, since the options of a refused command line would say nothing about how values are
  // read.
  ASSERT_EQ(parsed.error, "");
  const Brindle::Options& o = parsed.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.screenshotDir, "shots");
  EXPECT_EQ(o.screenshotEvery, 10);
  EXPECT_EQ(o.inputScript, "steer.json");

  // With no arguments these options stay unset rather than taking a default value, so a caller can
  // tell an option that was not given from one that was.
  const auto plain = ParseCommandLine({});
  ASSERT_EQ(plain.error, "");
  EXPECT_FALSE(plain.options.screenshotDir.has_value());
  EXPECT_FALSE(plain.options.screenshotEvery.has_value());
  EXPECT_FALSE(plain.options.inputScript.has_value());
}

TEST(CommandLine, BadScreenshotAndInputOptionsAreRefusedWithTheReason) {
  struct Case {
    std::vector<std::string> args;
    std::string errorPart;  // the error must contain this
  };
  // Each list is meant to break one rule. The bad intervals come with a folder, so the complaint
  // is about the number and not about the missing partner; likewise the bad skills come with
  // --autoplay. A value such as '-1' begins with a dash but is still read as a value and refused
  // by its range, while '--headless' after --data-dir counts as the next option. 'nan' has its own
  // cases because comparisons with it are false, so a check for below 0 or above 1 alone would let
  // it through.
  const Case cases[] = {
      {{"--screenshot-every", "0", "--screenshot-dir", "s"}, "'0'"},
      {{"--screenshot-every", "-5", "--screenshot-dir", "s"}, "'-5'"},
      {{"--screenshot-every", "ten", "--screenshot-dir", "s"}, "'ten'"},
      {{"--screenshot-every", "10x", "--screenshot-dir", "s"}, "'10x'"},
      {{"--screenshot-dir", "s", "--screenshot-every"}, "--screenshot-every needs a value"},
      {{"--screenshot-dir"}, "--screenshot-dir needs a value"},
      {{"--screenshot-dir", ""}, "--screenshot-dir needs a folder"},
      {{"--screenshot-dir", "s"}, "go together"},
      {{"--screenshot-every", "10"}, "go together"},
      {{"--input"}, "--input needs a value"},
      {{"--input", ""}, "--input needs a file"},
      // A forgotten value: the next option is not taken for it, nor is an empty text a name.
      {{"--data-dir", "--headless"}, "--data-dir needs a value"},
      {{"--data-dir", ""}, "--data-dir needs a folder name"},
      {{"--assets-dir", "--frames", "3"}, "--assets-dir needs a value"},
      {{"--frames", ""}, "--frames needs a whole number of frames"},
      {{"--seed", "--help"}, "--seed needs a value"},
      {{"--headless", "nope"}, "unknown option 'nope'"},
      {{"--ad-delay", "-1"}, "--ad-delay needs seconds from 0 to 3600, not '-1'"},
      {{"--ad-delay", "nan"}, "not 'nan'"},
      {{"--ad-delay", "4000"}, "not '4000'"},
      {{"--ad-result", "maybe"}, "--ad-result needs ok or fail, not 'maybe'"},
      {{"--autoplay", "--autoplay-skill", "1.5"}, "--autoplay-skill needs a skill from 0 to 1, not '1.5'"},
      {{"--autoplay", "--autoplay-skill", "-0.1"}, "not '-0.1'"},
      {{"--autoplay", "--autoplay-skill", "nan"}, "not 'nan'"},
      {{"--autoplay-skill", "0.5"}, "--autoplay-skill needs --autoplay"},
      {{"--autoplay-revive"}, "--autoplay-revive needs --autoplay"},
      {{"--autoplay", "--input", "steer.json"}, "do not go together"},
      {{"--record"}, "--record needs a value"},
  };
  // The checks are not fatal, so one wrong message does not hide the cases after it.
  for (const Case& c : cases) {
    const auto parsed = ParseCommandLine(c.args);
    // Only a part of the message is compared, which leaves the wording around it free. Arguments
    // that are wrongly accepted fail here too, as an empty error contains none of the parts. The
    // failure text reads the first argument, so a case needs at least one.
    EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos)
        << "args starting " << c.args.front() << ": got error '" << parsed.error << "'";
  }
}

TEST(CommandLine, EveryOptionIsReadAndNamedInTheUsage) {
  // The values are given in one line to show that the options do not disturb each other: --version
  // and -h stand in the middle, and those after them must still be read. --input is absent because
  // it is refused together with --autoplay.
  const auto parsed = ParseCommandLine({"--headless",
                                        "--frame-time",
                                        "0.5",
                                        "--data-dir",
                                        "d",
                                        "--assets-dir",
                                        "a",
                                        "--seed",
                                        "7",
                                        "--resource-mode",
                                        "package",
                                        "--version",
                                        "-h",
                                        "--ad-delay",
                                        "2.5",
                                        "--ad-result",
                                        "fail",
                                        "--autoplay",
                                        "--autoplay-skill",
                                        "0.25",
                                        "--autoplay-revive",
                                        "--record",
                                        "run.json"});
  ASSERT_EQ(parsed.error, "");
  const Brindle::Options& o = parsed.options;
  // 0.5, like 2.5 and 0.25 below, has an exact binary form, so the parsed float can be compared
  // for equality without a tolerance.
  EXPECT_EQ(o.frameSeconds, 0.5f);
  // The flag is kept beside the value because the number alone cannot tell a chosen frame time
  // from the default one.
  EXPECT_TRUE(o.frameTimeGiven);
  EXPECT_FALSE(ParseCommandLine({}).options.frameTimeGiven) << "a window plays real time unless told";
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_EQ(o.assetsDir, "a");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.resourceMode, "package");
  EXPECT_TRUE(o.version && o.help && o.headless);
  EXPECT_EQ(o.adDelay, 2.5f);
  // Success is the default, so only the 'fail' argument can have made this false.
  EXPECT_FALSE(o.adSucceeds);
  EXPECT_FALSE(ParseCommandLine({}).options.adDelay.has_value()) << "unset, the window and headless choose";
  EXPECT_TRUE(ParseCommandLine({}).options.adSucceeds);
  EXPECT_TRUE(o.autoplay && o.autoplayRevive);
  EXPECT_EQ(o.autoplaySkill, 0.25f);
  EXPECT_EQ(o.recordFile, "run.json");
  EXPECT_EQ(ParseCommandLine({"--frames", "-1"}).error, "--frames needs a whole number of frames, not '-1'")
      << "a negative number is a value, refused by its own rule";

  const std::string usage = Brindle::UsageText();
  // The names are searched for together with their value letters, so a usage line that forgets to
  // say an option takes a value fails as well. A new option has to be added to this list by hand
  // to be covered.
  for (const char* option :
       {"--headless", "--frames N", "--frame-time S", "--input FILE", "--screenshot-dir DIR",
        "--screenshot-every N", "--data-dir DIR", "--assets-dir DIR", "--seed N", "--resource-mode M",
        "--ad-delay S", "--ad-result R", "--version", "--help", "--record FILE", "--autoplay",
        "--autoplay-skill S", "--autoplay-revive"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
