/*
 * These tests check the POSIX conversion between byte names and UTF-16. Well-formed UTF-8 converts
 * exactly in both directions. Each byte that is not part of a well-formed sequence becomes its own
 * low-surrogate unit and converts back to that same byte, so any byte string survives a round
 * trip. Other lone surrogates become '?'. Both functions return the needed count when given a null
 * output of size 0. With an output that is too small they return 0, write only what fits and never
 * go past the size given.
 */
#include "host/posix/ansi_code_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace tavrel::posix {
namespace {

// There are two passes: the first asks for the length with no output, and the second fills a
// string of that length and must report the same count.
std::u16string ToUnits(const std::string& bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const auto count = static_cast<std::uint32_t>(bytes.size());
  std::u16string units(BytesToUtf16(data, count, nullptr, 0), u'\0');
  EXPECT_EQ(BytesToUtf16(data, count, units.data(), static_cast<std::uint32_t>(units.size())),
            units.size());
  return units;
}

std::string ToBytes(const std::u16string& units) {
  const auto count = static_cast<std::uint32_t>(units.size());
  std::string bytes(Utf16ToBytes(units.data(), count, nullptr, 0), '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(bytes.data());
  EXPECT_EQ(Utf16ToBytes(units.data(), count, out, static_cast<std::uint32_t>(bytes.size())),
            bytes.size());
  return bytes;
}

TEST(AnsiCodePage, DecodesWellFormedUtf8Exactly) {
  EXPECT_EQ(ToUnits("A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), u"A\u00E4\u20AC\U0001F600");
  EXPECT_EQ(ToBytes(u"A\u00E4\u20AC\U0001F600"), "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
}

// A bad sequence is never replaced as a whole. Each of its bytes is escaped on its own, and in the
// last case the ASCII 'x' after the cut sequence is kept.
TEST(AnsiCodePage, EscapesEachByteThatIsNotWellFormed) {
  const struct {
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"\xFF", u"\xDCFF"},
      {"\x80", u"\xDC80"},
      {"\xC3", u"\xDCC3"},                                // truncated sequence
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                      // overlong solidus
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // above U+10FFFF
      {"\xE2\x82x", u"\xDCE2\xDC82x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToUnits(c.bytes), c.units);
    EXPECT_EQ(ToBytes(c.units), c.bytes);
  }
}

// DC7F lies just below the lowest escape in the table above, so it counts as a surrogate of other
// origin, not an escaped byte.
TEST(AnsiCodePage, LoneSurrogatesOfOtherOriginBecomeQuestionMarks) {
  EXPECT_EQ(ToBytes(u"\xD800"), "?");
  EXPECT_EQ(ToBytes(u"\xDC7F"), "?");
  EXPECT_EQ(ToBytes(u"a\xDBFFz"), "a?z");
}

TEST(AnsiCodePage, AnyByteStringSurvivesTheRoundTrip) {
  // The fixed seed makes every run draw the same strings, and lengths from 0 include the empty
  // string.
  std::mt19937 random(20261211);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(static_cast<std::size_t>(length(random)), '\0');
    for (char& b : bytes) {
      b = static_cast<char>(byte(random));
    }
    ASSERT_EQ(ToBytes(ToUnits(bytes)), bytes);
  }
}

TEST(AnsiCodePage, ReportsAnOutputThatIsTooSmall) {
  char16_t out[2];
  const auto* bytes = reinterpret_cast<const std::uint8_t*>("abc");
  // Three units do not fit in two, so the result is 0; the query with no output still gives 3.
  EXPECT_EQ(BytesToUtf16(bytes, 3, out, 2), 0U);
  EXPECT_EQ(BytesToUtf16(bytes, 3, nullptr, 0), 3U);
  std::uint8_t narrow[2];
  EXPECT_EQ(Utf16ToBytes(u"abc", 3, narrow, 2), 0U);
  EXPECT_EQ(Utf16ToBytes(u"abc", 3, nullptr, 0), 3U);
  // Past the ASCII a name takes the general path, also when it begins as ASCII.
  EXPECT_EQ(BytesToUtf16(reinterpret_cast<const std::uint8_t*>("ab\xC3\xA9"), 4, out, 2), 0U);
  EXPECT_EQ(Utf16ToBytes(u"ab\u00E9", 3, narrow, 2), 0U);
}

// Names of every length up to a few eight-unit steps, ASCII throughout or
// with one e-acute at each place, converted into every output size from
// none to one more than needed: the whole text when it fits, else 0 after
// as much as fits; nothing is ever written past the size given.
TEST(AnsiCodePage, EveryOutputSizeGetsTheTextOrItsStartAndNothingBeyond) {
  // Slots start as kUntouched, so any write beyond the given size shows up in the check.
  constexpr char16_t kUntouched = 0xFFFF;
  for (std::size_t length = 0; length <= 19; ++length) {
    for (std::size_t accent = 0; accent <= length; ++accent) {  // length: none
      std::string bytes;
      std::u16string units;
      // For example, length 3 with accent 1 gives 'a', e-acute, '9': 4 bytes and 3 units.
      for (std::size_t k = 0; k < length; ++k) {
        if (k == accent) {
          bytes += "\xC3\xA9";
          units += u'\u00E9';
        } else {
          const char letter = static_cast<char>("aZ9 ~_"[k % 6]);
          bytes += letter;
          units += static_cast<char16_t>(letter);
        }
      }
      SCOPED_TRACE(bytes);
      const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
      const auto byte_count = static_cast<std::uint32_t>(bytes.size());
      const auto unit_count = static_cast<std::uint32_t>(units.size());
      ASSERT_EQ(BytesToUtf16(in, byte_count, nullptr, 0), unit_count);
      ASSERT_EQ(Utf16ToBytes(units.data(), unit_count, nullptr, 0), byte_count);
      // Sizes run from 0 to one past the need, so both an exact fit and a spare slot must succeed.
      for (std::uint32_t size = 0; size <= unit_count + 1; ++size) {
        // The buffer is 9 slots longer than the name, so a stray write past size lands where it is
        // checked.
        std::u16string out(unit_count + 9, kUntouched);
        EXPECT_EQ(BytesToUtf16(in, byte_count, out.data(), size),
                  size >= unit_count ? unit_count : 0)
            << size;
        // A failing call still writes the start of the text, up to size units.
        const std::uint32_t written = std::min(size, unit_count);
        EXPECT_EQ(out.substr(0, written), units.substr(0, written)) << size;
        EXPECT_EQ(out.find_first_not_of(kUntouched, written), std::u16string::npos) << size;
      }
      for (std::uint32_t size = 0; size <= byte_count + 1; ++size) {
        std::string out(byte_count + 9, '\x7F');
        auto* narrow = reinterpret_cast<std::uint8_t*>(out.data());
        EXPECT_EQ(Utf16ToBytes(units.data(), unit_count, narrow, size),
                  size >= byte_count ? byte_count : 0)
            << size;
        const std::uint32_t fit = std::min(size, byte_count);
        // The e-acute's two bytes are written one by one: a size between
        // them gets its first.
        EXPECT_EQ(out.substr(0, fit), bytes.substr(0, fit)) << size;
        EXPECT_EQ(out.find_first_not_of('\x7F', fit), std::string::npos) << size;
      }
    }
  }
}

}  // namespace
}  // namespace tavrel::posix
