#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"

namespace {

using brindleapp::ParseCommandLine;

TEST(CommandLine, ScreenshotAndInputOptionsAreRead) {
  const auto parsed = ParseCommandLine({"--headless", "--frames", "30", "--screenshot-dir", "shots",
                                        "--screenshot-every", "10", "--input", "steer.json"});
  ASSERT_EQ(parsed.error, "");
  const brindleapp::Options& o = parsed.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 30);
  EXPECT_EQ(o.screenshotDir, "shots");
  EXPECT_EQ(o.screenshotEvery, 10);
  EXPECT_EQ(o.inputScript, "steer.json");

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
  };
  for (const Case& c : cases) {
    const auto parsed = ParseCommandLine(c.args);
    EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos)
        << "args starting " << c.args.front() << ": got error '" << parsed.error << "'";
  }
}

TEST(CommandLine, UsageNamesTheNewOptions) {
  const std::string usage = brindleapp::UsageText();
  for (const char* option : {"--screenshot-dir", "--screenshot-every", "--input", "--frames"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
