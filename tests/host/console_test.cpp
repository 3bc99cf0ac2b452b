#include "host/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/failure.h"
#include "support/error_state.h"
#include "support/recording_platform.h"
#include "support/text_helpers.h"

namespace tavrel {
namespace {

constexpr Handle kInput = 100;
constexpr Handle kOutput = 101;
constexpr Handle kError = 102;

// "Äpfel" in each build's code page: 1252 on Windows without the manifest,
// UTF-8 on POSIX.
#if TAVREL_HOST_WINDOWS
constexpr char kApfelBytes[] = "\xC4pfel";
#else
constexpr char kApfelBytes[] = "\xC3\x84pfel";
#endif

// Scripts the standard handles and records the console set-up, on top of
// the recorded writes.
class ConsolePlatform : public testing::RecordingPlatform {
public:
  Handle GetStdHandle(StandardStream stream) noexcept override {
    return 100 + static_cast<Handle>(stream);
  }
  StartupHandles GetStartupInfoA() noexcept override { return startup; }
  bool GetConsoleMode(Handle console) noexcept override {
    if (console == output_console) {
      return true;
    }
    SetLastError(6);
    return false;
  }
  bool SetConsoleMode(Handle console, std::uint32_t mode) noexcept override {
    modes.emplace_back(console, mode);
    return true;
  }
  bool SetConsoleCtrlHandler(ConsoleHandlerRoutine routine) noexcept override {
    handler = routine;
    return true;
  }

  Handle output_console = -1;
  StartupHandles startup{false, 0, 0, 0};
  std::vector<std::pair<Handle, std::uint32_t>> modes;
  ConsoleHandlerRoutine handler = nullptr;
};

// Standard output a file, or a console when the test says so. Later tests
// find standard output a file again.
class ConsoleTest : public ::testing::Test {
protected:
  void SetUp() override { testing::ResetErrorState(); }
  void TearDown() override { Prepare(false); }
  void Prepare(bool console) {
    platform.output_console = console ? kOutput : -1;
    PrepareConsole();
  }
  // The handle that a line end is written to now, as a file or a console.
  Handle WriteHandle() {
    const std::size_t file_writes = platform.writes.size();
    PrintLineEnd();
    return platform.writes.size() > file_writes ? platform.write_handles.back()
                                                : platform.console_handles.back();
  }
  ConsolePlatform platform;
  PlatformOverride use{platform};
};

TEST_F(ConsoleTest, AFileGetsTheBytesOfEachTextInOneWriteAndCrLf) {
  Prepare(false);
  PrintText(Literal("Looping back to start (\xE9t\xE9)"));
  PrintLineEnd();
  ASSERT_EQ(platform.writes.size(), 2U);
  EXPECT_EQ(platform.write_handles[0], kOutput);
  EXPECT_EQ(platform.writes[0], "Looping back to start (\xE9t\xE9)");
  EXPECT_EQ(platform.writes[1], "\r\n");
  EXPECT_TRUE(platform.console_writes.empty());
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(ConsoleTest, AConsoleGetsEachTextAsUtf16InOneWrite) {
  Prepare(true);
  PrintText(Concatenate(Literal("Moving to next directory ("),
                        Concatenate(Literal(kApfelBytes), Literal(")"))));
  PrintLineEnd();
  ASSERT_EQ(platform.console_writes.size(), 2U);
  EXPECT_EQ(platform.console_handles[0], kOutput);
  EXPECT_EQ(platform.console_writes[0], u"Moving to next directory (\u00C4pfel)");
  EXPECT_EQ(platform.console_writes[1], u"\r\n");
  EXPECT_TRUE(platform.writes.empty());
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(ConsoleTest, AnEmptyTextMakesNoWrite) {
  for (const bool console : {false, true}) {
    Prepare(console);
    platform.write_error = 6;
    PrintText(Literal(""));
    EXPECT_TRUE(platform.writes.empty());
    EXPECT_TRUE(platform.console_writes.empty());
    EXPECT_EQ(ErrorState(), 0);
  }
}

TEST_F(ConsoleTest, FailedWritesAreRecordedAndLaterWritesStillMade) {
  const struct {
    std::uint32_t code;
    std::uint8_t number;
  } cases[] = {{6, 51}, {109, 75}, {232, 75}, {112, 61}};
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console ? "console" : "file");
    Prepare(console);
    for (const auto& c : cases) {
      testing::ResetErrorState();
      platform.write_error = c.code;
      PrintText(Literal("lost"));
      EXPECT_EQ(ErrorState(), c.number) << "code " << c.code;
    }
    platform.write_error = 0;
    PrintLineEnd();
  }
  ASSERT_EQ(platform.writes.size(), 5U);
  EXPECT_EQ(platform.writes.back(), "\r\n");
  ASSERT_EQ(platform.console_writes.size(), 5U);
  EXPECT_EQ(platform.console_writes.back(), u"\r\n");
}

TEST_F(ConsoleTest, AShortWriteRecords61AndIsNotRepeated) {
  for (const bool console : {false, true}) {
    Prepare(console);
    testing::ResetErrorState();
    platform.short_by = 1;
    PrintText(Literal("abc"));
    EXPECT_EQ(ErrorState(), 61);
  }
  EXPECT_EQ(platform.writes.size(), 1U);
  EXPECT_EQ(platform.console_writes.size(), 1U);
}

TEST_F(ConsoleTest, WithoutStorageForTheConversionAConsoleGetsTheBytes) {
  Prepare(true);
  platform.refuse_storage = true;
  PrintText(Literal("Moving to next directory (Beta)"));
  EXPECT_TRUE(platform.console_writes.empty());
  ASSERT_EQ(platform.writes.size(), 1U);
  EXPECT_EQ(platform.writes[0], "Moving to next directory (Beta)");
  EXPECT_EQ(ErrorState(), 0);
}

// A name's control characters would drive a terminal: a console shows each
// as "?" (C0, DEL, and C1, which both builds' code pages carry as U+008D),
// while a file gets the name's bytes exactly; the line end stays.
TEST_F(ConsoleTest, AConsoleShowsControlCharactersAsQuestionMarksAndAFileGetsThemExactly) {
  const struct {
    std::u16string name;
    std::u16string shown;
  } cases[] = {
      {u"b\x1B]0;PWNED\x07\x1B[31mred", u"b?]0;PWNED??[31mred"},
      {u"tab\there\r\nnew\x01", u"tab?here??new?"},
      {u"del\x7F", u"del?"},
      {u"c1\u008D\u009B31m", u"c1??31m"},
      {u"kept \u00C4pfel \u00A0 ~ \u20AC", u"kept \u00C4pfel \u00A0 ~ \u20AC"},
  };
  for (const auto& c : cases) {
    const ByteString name = FromWide(testing::Wide(c.name));
    ASSERT_FALSE(name.empty());
    const std::string bytes = testing::Str(name);
    platform.writes.clear();
    platform.console_writes.clear();
    Prepare(false);
    PrintText(
        Concatenate(Literal("("), Concatenate(CopyBytes(name.data(), name.size()), Literal(")"))));
    Prepare(true);
    PrintText(
        Concatenate(Literal("("), Concatenate(CopyBytes(name.data(), name.size()), Literal(")"))));
    PrintLineEnd();
    ASSERT_EQ(platform.writes.size(), 1U);
    EXPECT_EQ(platform.writes[0], "(" + bytes + ")");
    ASSERT_EQ(platform.console_writes.size(), 2U);
    // Where the code page lacks a character, its stand-in is shown.
    EXPECT_EQ(platform.console_writes[0],
              u"(" + testing::Str(ToWide(FromWide(testing::Wide(c.shown)))) + u")");
    EXPECT_EQ(platform.console_writes[1], u"\r\n");
  }
  EXPECT_EQ(ErrorState(), 0);
}

// Without storage for the conversion a console gets the bytes, and then
// every byte outside printable ASCII as "?".
TEST_F(ConsoleTest, WithoutStorageForTheConversionAConsoleGetsOnlyPrintableAscii) {
  Prepare(true);
  ByteString line = testing::Bytes("(b\x1B[31m\x7F\xC2\x9B)");
  platform.refuse_storage = true;
  PrintText(std::move(line));
  PrintLineEnd();
  EXPECT_TRUE(platform.console_writes.empty());
  ASSERT_EQ(platform.writes.size(), 2U);
  EXPECT_EQ(platform.writes[0],
            "(b?[31m???"
            ")");
  EXPECT_EQ(platform.writes[1], "\r\n");
}

TEST(ConsoleEventHandler, HandlesInterruptBreakAndCloseOnly) {
  EXPECT_TRUE(ConsoleEventHandler(0));
  EXPECT_TRUE(ConsoleEventHandler(1));
  EXPECT_TRUE(ConsoleEventHandler(2));
  EXPECT_FALSE(ConsoleEventHandler(5));
  EXPECT_FALSE(ConsoleEventHandler(6));
}

TEST_F(ConsoleTest, SetsModesOnTheConsoleOutputAndInput) {
  platform.output_console = kOutput;
  PrepareConsole();
  using Mode = std::pair<Handle, std::uint32_t>;
  EXPECT_EQ(platform.modes, (std::vector<Mode>{{kOutput, 3}, {kInput, 0}}));
  EXPECT_EQ(platform.handler, &ConsoleEventHandler);
  EXPECT_EQ(WriteHandle(), kOutput);
}

TEST_F(ConsoleTest, ARedirectedOutputPutsTheModeOnStandardError) {
  PrepareConsole();
  ASSERT_FALSE(platform.modes.empty());
  EXPECT_EQ(platform.modes[0], std::make_pair(kError, std::uint32_t{3}));
  EXPECT_EQ(WriteHandle(), kOutput);
}

TEST_F(ConsoleTest, StartupHandlesReplaceStandardOutput) {
  PrepareConsole();
  ApplyStartupHandles();
  EXPECT_EQ(WriteHandle(), kOutput);
  platform.startup = {true, 7, 8, 9};
  ApplyStartupHandles();
  EXPECT_EQ(WriteHandle(), 8);
}

// Whether the output is a console is asked again of the handle that the
// start-up information puts in place: a console replaced by a file gets
// bytes, a file replaced by a console gets UTF-16.
TEST_F(ConsoleTest, StartupHandlesDecideBetweenConsoleAndFile) {
  platform.output_console = kOutput;
  PrepareConsole();
  platform.startup = {true, 7, 8, 9};
  ApplyStartupHandles();
  PrintText(Literal("to the file"));
  platform.output_console = 8;
  ApplyStartupHandles();
  PrintText(Literal("to the console"));
  ASSERT_EQ(platform.writes.size(), 1U);
  EXPECT_EQ(platform.write_handles[0], 8);
  EXPECT_EQ(platform.writes[0], "to the file");
  ASSERT_EQ(platform.console_writes.size(), 1U);
  EXPECT_EQ(platform.console_handles[0], 8);
  EXPECT_EQ(platform.console_writes[0], u"to the console");
}

}  // namespace
}  // namespace tavrel
