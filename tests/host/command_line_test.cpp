/*
 * Checks where the program name in a raw command line ends and what argument text CommandTail
 * hands out after it. SkipProgramName takes a command line and returns the index where the
 * argument text starts, and each case compares the rest of the line from there with the expected
 * tail. The CommandTail tests install a RecordingPlatform holding the line through
 * PlatformOverride, then call FixTailStart before CommandTail reads the tail.
 */
#include "host/command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_platform.h"
#include "support/text_helpers.h"

namespace tavrel {
namespace {

struct TailCase {
  const char* what;
  std::u16string line;
  std::u16string tail;
};

// The cases fix the rules. A quoted name ends at its closing quotation mark, and an unclosed one
// runs to the end. An unquoted name ends only at an ASCII space, so tab, carriage return and
// U+00A0 do not end it. The spaces after the name are skipped, but trailing spaces are kept.
const TailCase kTailCases[] = {
    {"name alone", u"tavrel", u""},
    {"name and spaces only", u"tavrel   ", u""},
    {"nothing trimmed", u"tavrel  x y  ", u"x y  "},
    {"quoted name with spaces, no gap", u"\"C:\\My Tools\\tavrel.exe\"x", u"x"},
    {"quoted name and spaces", u"\"C:\\My Tools\\tavrel.exe\"   ", u""},
    {"tab is argument text", u"tavrel\tx", u"\tx"},
    {"non-breaking space belongs to the name", u"tavrel\u00A0x", u""},
    {"leading space skips no name", u" tavrel x", u"tavrel x"},
    {"quotation mark inside unquoted name", u"tav\"rel x", u"x"},
    {"name above U+007F", u"t\u00E4vrel\u4E00 /?", u"/?"},
    {"two quotation marks", u"tavrel \"\"", u"\"\""},
    {"carriage return stays", u"tavrel \r", u"\r"},
    {"unclosed quotation mark", u"\"C:\\tavrel.exe x", u""},
    {"empty command line", u"", u""},
    {"a lone quotation mark", u"\"", u""},
};

TEST(SkipProgramName, FindsWhereTheArgumentTextBegins) {
  for (const auto& c : kTailCases) {
    const std::uint32_t start = SkipProgramName(c.line.c_str());
    // Checked first because substr throws std::out_of_range when the start lies past the end.
    ASSERT_LE(start, c.line.size()) << c.what;
    EXPECT_EQ(c.line.substr(start), c.tail) << c.what;
  }
}

TEST(SkipProgramName, TreatsAMissingLineAsEmpty) { EXPECT_EQ(SkipProgramName(nullptr), 0U); }

TEST(CommandTail, HandsOutTheSameWholeTextEachTime) {
  testing::RecordingPlatform platform(u"tavrel  --help \"x\" ");
  const PlatformOverride use(platform);
  FixTailStart();
  const WideString first = CommandTail();
  const WideString second = CommandTail();
  EXPECT_EQ(testing::Str(first), u"--help \"x\" ");
  EXPECT_EQ(testing::Str(second), testing::Str(first));
  // Different buffers show that each call makes its own copy rather than sharing one.
  EXPECT_NE(first.data(), second.data());
}

// Without storage for a copy the text is still handed out, lent from the
// command line: a failed copy must not read as no argument text.
TEST(CommandTail, HandsOutTheTextEvenWithoutStorageForACopy) {
  for (const auto& c :
       {TailCase{"an argument", u"tavrel x", u"x"}, TailCase{"none", u"tavrel", u""}}) {
    testing::RecordingPlatform platform(c.line.c_str());
    // Every allocation is refused, so CommandTail cannot copy the text.
    platform.refuse_storage = true;
    const PlatformOverride use(platform);
    FixTailStart();
    const WideString tail = CommandTail();
    EXPECT_EQ(testing::Str(tail), c.tail) << c.what;
    EXPECT_FALSE(tail.Owns()) << c.what;
  }
}

}  // namespace
}  // namespace tavrel
