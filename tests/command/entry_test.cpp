/*
 * Tests for the command's entry points, each run against a RecordingPlatform that a
 * PlatformOverride installs for the scope of the run. The platform is built from a command line,
 * and it keeps every write as a separate string. That lets the usage screen be compared write by
 * write, not only as joined text. CommandEntry is checked with many argument texts, and
 * RunProcessSteps is checked both on a system outside the NT family and on a normal run.
 */
#include "command/entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/failure.h"
#include "support/error_state.h"
#include "support/recording_platform.h"

namespace tavrel {
namespace {

// The usage screen as the platform receives it: every text line and every "\r\n" is its own write.
// That makes twelve writes forming seven lines, two of which are blank.
const std::vector<std::string> kUsageWrites = {
    "Tavrel / The Tavrel Authors / tavrel.example.org / authors@tavrel.example.org / Free Software",
    "\r\n",
    "\r\n",
    "Usage: Just type 'tavrel'",
    "\r\n",
    "Effect: This moves you to the next alphabetical directory. It's the equivalent",
    "\r\n",
    "    of typing 'cd ..' and then moving into the next directory alphabetically",
    "\r\n",
    "    from where you just started.",
    "\r\n",
    "\r\n",
};

using testing::RecordingPlatform;

TEST(ShowUsage, WritesTheSevenLinesInTwelveWrites) {
  RecordingPlatform platform(u"tavrel x");
  const PlatformOverride use(platform);
  ShowUsage();
  EXPECT_EQ(platform.writes, kUsageWrites);
  // Pins the lengths of the three lines of the Effect paragraph (78, 76 and 32 characters), so any
  // rewording that changes their width fails here.
  EXPECT_EQ(kUsageWrites[5].size(), 78U);
  EXPECT_EQ(kUsageWrites[7].size(), 76U);
  EXPECT_EQ(kUsageWrites[9].size(), 32U);
}

// Every line has something after or around the program name: a letter, a switch, a tab, an empty
// quoted argument, a quoted program name with text joined to it, or a leading space. Each must
// give the usage screen, exit code 0 and no recorded error.
TEST(CommandEntry, AnyArgumentTextShowsTheUsageScreenAndReturns0) {
  const char16_t* const lines[] = {u"tavrel x", u"tavrel /?",   u"tavrel --help",
                                   u"tavrel\t", u"tavrel \"\"", u"\"tavrel.exe\"x",
                                   u" tavrel"};
  for (const char16_t* line : lines) {
    RecordingPlatform platform(line);
    const PlatformOverride use(platform);
    // The error state outlives each platform, so it is reset here; each case then checks only its
    // own run.
    testing::ResetErrorState();
    FixTailStart();
    EXPECT_EQ(CommandEntry(), 0);
    EXPECT_EQ(platform.writes, kUsageWrites);
    EXPECT_EQ(ErrorState(), 0);
  }
}

// A system outside the NT family gets the message box and exit code 255,
// and nothing else: no console set-up, no output.
class OldSystemPlatform : public RecordingPlatform {
public:
  // IsNtFamily returning false selects the refusal path. The message box is recorded, and any
  // console mode query is flagged so the test can prove no console set-up happened.
  bool IsNtFamily() noexcept override { return false; }
  void MessageBoxA(const char* text) noexcept override { boxes.emplace_back(text); }
  bool GetConsoleMode(Handle /*console*/) noexcept override {
    console_touched = true;
    return true;
  }
  std::vector<std::string> boxes;
  bool console_touched = false;
};

TEST(RunProcessSteps, RefusesASystemOutsideTheNtFamilyWith255) {
  OldSystemPlatform platform;
  const PlatformOverride use(platform);
  EXPECT_EQ(RunProcessSteps(), 255U);
  EXPECT_EQ(platform.boxes, std::vector<std::string>{"Win98 No Support"});
  EXPECT_FALSE(platform.console_touched);
  EXPECT_TRUE(platform.writes.empty());
}

TEST(RunProcessSteps, RunsTheCommandOnceAndReturnsItsExitCode) {
  RecordingPlatform platform(u"tavrel --help");
  const PlatformOverride use(platform);
  EXPECT_EQ(RunProcessSteps(), 0U);
  EXPECT_EQ(platform.writes, kUsageWrites);
}

}  // namespace
}  // namespace tavrel
