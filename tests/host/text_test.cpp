/*
 * Checks the ByteString and WideString values and the functions built on them. An empty value has
 * no block and owns nothing. Assign takes over a temporary's block, reuses the target's block when
 * lengths match, and otherwise copies. Concatenate passes through the partner of an empty side
 * without copying. Comparisons are ordinal. When storage is refused, Assign and Concatenate record
 * 7, while ToWide and FromWide just give empty text.
 */
#include "host/text.h"

#include <gtest/gtest.h>

#include <utility>

#include "host/failure.h"
#include "support/error_state.h"
#include "support/recording_platform.h"
#include "support/text_helpers.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::Str;
using testing::Wide;

class TextTest : public ::testing::Test {
protected:
  void SetUp() override { testing::ResetErrorState(); }
};

TEST_F(TextTest, EmptyValueOwnsNothing) {
  const ByteString empty;
  EXPECT_EQ(empty.size(), 0U);
  EXPECT_EQ(empty.data(), nullptr);
  EXPECT_FALSE(empty.Owns());
  // A literal is lent, not owned, yet still reports its length.
  EXPECT_EQ(Literal("..").size(), 2U);
  EXPECT_EQ(Bytes("").data(), nullptr);
}

TEST_F(TextTest, AssignTakesOverATemporaryWithoutCopying) {
  ByteString target = Bytes("old");
  ByteString temporary = Bytes("new value");
  const std::uint8_t* block = temporary.data();
  Assign(target, std::move(temporary));
  // The moved-from temporary's block becomes the target's, so the pointer matches and no copy is
  // made.
  EXPECT_EQ(target.data(), block);
  EXPECT_EQ(Str(target), "new value");
}

TEST_F(TextTest, AssignReusesTheTargetBlockWhenLengthsAgree) {
  ByteString target = Bytes("abc");
  const std::uint8_t* block = target.data();
  const ByteString source = Bytes("xyz");
  Assign(target, Lend(source));
  // Both texts are three bytes long, so the bytes are copied into the target's existing block and
  // the source keeps its own.
  EXPECT_EQ(target.data(), block);
  EXPECT_EQ(Str(target), "xyz");
  EXPECT_EQ(Str(source), "xyz");
  EXPECT_NE(source.data(), target.data());
}

TEST_F(TextTest, AssignCopiesALentValueOfAnotherLength) {
  ByteString target = Bytes("ab");
  // "literal" has 7 bytes against the target's 2, so a new owned block is made instead of pointing
  // at the literal.
  Assign(target, Literal("literal"));
  EXPECT_TRUE(target.Owns());
  EXPECT_EQ(Str(target), "literal");
  Assign(target, Literal(""));
  EXPECT_EQ(target.size(), 0U);
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(TextTest, AssignWithoutStorageLeavesTargetEmptyAndRecords7) {
  ByteString target = Bytes("ab");
  {
    testing::ExhaustedPlatform exhausted;
    const PlatformOverride use(exhausted);
    // Six bytes cannot reuse the two-byte block, so storage is needed. On refusal the target is
    // emptied rather than left as "ab".
    Assign(target, Literal("longer"));
  }
  EXPECT_EQ(target.size(), 0U);
  EXPECT_EQ(ErrorState(), 7);
}

TEST_F(TextTest, ConcatenatePassesAnEmptySidesPartnerThrough) {
  const ByteString name = Bytes("alpha");
  const ByteString left = Concatenate(Literal(""), Lend(name));
  // The result borrows name's block: same pointer and no ownership, so it lives only as long as
  // name.
  EXPECT_EQ(left.data(), name.data());
  EXPECT_FALSE(left.Owns());
  const ByteString right = Concatenate(Lend(name), ByteString{});
  EXPECT_EQ(right.data(), name.data());

  const ByteString joined = Concatenate(Literal("Moving to next directory ("), Lend(name));
  // The 26-byte literal plus "alpha" gives 31 bytes.
  EXPECT_EQ(joined.size(), 31U);
  EXPECT_EQ(Str(joined), "Moving to next directory (alpha");
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(TextTest, ConcatenateWithoutStorageRecords7) {
  testing::ExhaustedPlatform exhausted;
  const PlatformOverride use(exhausted);
  const ByteString joined = Concatenate(Literal("a"), Literal("b"));
  EXPECT_EQ(ErrorState(), 7);
  EXPECT_EQ(joined.size(), 0U);
}

struct ComparisonCase {
  std::string a;
  std::string b;
  Ordering expected;
};

TEST_F(TextTest, CompareBytesIsOrdinalOnUnsignedBytes) {
  const ComparisonCase cases[] = {
      {"abc", "abc", Ordering::Equal},  {"ab", "abc", Ordering::Less},
      {"abc", "ab", Ordering::Greater}, {"ABC", "abc", Ordering::Less},
      {"\xE4", "z", Ordering::Greater}, {"", "", Ordering::Equal},
      {"", "a", Ordering::Less},        {std::string("a\0b", 3), "a", Ordering::Greater},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareBytes(Bytes(c.a), Bytes(c.b)), c.expected) << c.a << " vs " << c.b;
  }
}

TEST_F(TextTest, CompareWideOnlyEqualsTheEmptyTextWhenItHasNoUnits) {
  EXPECT_EQ(CompareWide(Wide(u" "), WideString{}), Ordering::Greater);
  EXPECT_EQ(CompareWide(WideString{}, ToWide(Literal(""))), Ordering::Equal);
  // Units also compare unsigned, so 0xFFFF is greater than 'a'.
  EXPECT_EQ(CompareWide(Wide(u"\uFFFF"), Wide(u"a")), Ordering::Greater);
  EXPECT_EQ(CompareWide(Wide(u"Ab"), Wide(u"ab")), Ordering::Less);
}

TEST_F(TextTest, ConversionsKeepAsciiAndNulBytes) {
  const std::string samples[] = {"plain ASCII text", std::string("a\0b", 3), "~!@#$%^&*()"};
  for (const auto& sample : samples) {
    const WideString wide = ToWide(Bytes(sample));
    // ASCII and NUL map one byte to one unit, so the lengths match and the round trip is exact.
    EXPECT_EQ(wide.size(), sample.size());
    EXPECT_EQ(Str(FromWide(wide)), sample);
  }
  EXPECT_TRUE(ToWide(ByteString{}).empty());
  EXPECT_TRUE(FromWide(WideString{}).empty());
}

TEST_F(TextTest, ConversionsWithoutStorageGiveEmptyAndRecordNothing) {
  testing::ExhaustedPlatform exhausted;
  const PlatformOverride use(exhausted);
  EXPECT_TRUE(ToWide(Literal("abc")).empty());
  EXPECT_TRUE(FromWide(WideString::Borrow(u"abc", 3)).empty());
  // Unlike Assign and Concatenate, the conversions record nothing when storage is refused.
  EXPECT_EQ(ErrorState(), 0);
}

#if TAVREL_HOST_WINDOWS
// The test prefix runs with the ANSI code page 1252.
TEST_F(TextTest, ConversionsGoThroughWindows1252) {
  EXPECT_EQ(Str(ToWide(Bytes("\xC4pfel"))), u"\u00C4pfel");
  // Byte 0x80 in 1252 is the euro sign, U+20AC.
  EXPECT_EQ(Str(ToWide(Bytes("\x80"))), u"\u20AC");
  EXPECT_EQ(Str(FromWide(Wide(u"\u00E4"))), "\xE4");
  // A Cyrillic letter has no place in 1252: best fit or the default "?".
  const std::string lacking = Str(FromWide(Wide(u"\u0416")));
  EXPECT_EQ(lacking.size(), 1U);
  // The one-byte result must not be the low byte of U+0416.
  EXPECT_NE(lacking, "\x16");
}
#else
// The POSIX build's code page is UTF-8 that keeps every byte.
TEST_F(TextTest, ConversionsGoThroughUtf8KeepingEveryByte) {
  EXPECT_EQ(Str(ToWide(Bytes("\xC3\x84pfel"))), u"\u00C4pfel");
  EXPECT_EQ(Str(FromWide(Wide(u"\u20AC"))), "\xE2\x82\xAC");
  // A byte that is not UTF-8 becomes the lone surrogate 0xDC00 plus that byte, e.g. 0xFF gives
  // \xDCFF. FromWide turns it back into the same byte, so even malformed sequences round-trip.
  EXPECT_EQ(Str(ToWide(Bytes("a\xFF"))), u"a\xDCFF");
  EXPECT_EQ(Str(FromWide(ToWide(Bytes("bad \xC3 \xED\xA0\x80 end")))), "bad \xC3 \xED\xA0\x80 end");
  // A lone surrogate outside the 0xDC80 to 0xDCFF byte range has no byte to return and becomes
  // '?'.
  EXPECT_EQ(Str(FromWide(Wide(u"\xD800x"))), "?x");
}
#endif

}  // namespace
}  // namespace tavrel
