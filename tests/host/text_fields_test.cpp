/*
 * Checks lower-casing of byte and wide text, and the splitting of wide text into numbered fields
 * around a delimiter. Byte text is lowered by a fixed table that never calls the platform. Wide
 * text goes to the platform's CharLowerBuffW, so a ForwardingPlatform override put in place with
 * PlatformOverride can replace it. Each lowering returns a new owned value and leaves its operand
 * unchanged. When the platform refuses storage, lowering and FieldAt record 7 in ErrorState, while
 * FieldCount and empty fields need no storage.
 */
#include "host/text_fields.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host/failure.h"
#include "support/error_state.h"
#include "support/forwarding_platform.h"
#include "support/recording_platform.h"
#include "support/text_helpers.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::Str;
using testing::Wide;

// A host whose UTF-16 lower-casing turns every unit into '*', to show
// which form goes through the host.
class StarLoweringPlatform : public testing::ForwardingPlatform {
public:
  // It writes '*' over every unit instead of lowering, so stars in a result prove the text went
  // through this call; counts keeps the unit count passed on each call.
  void CharLowerBuffW(char16_t* units, std::uint32_t count) noexcept override {
    counts.push_back(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      units[i] = u'*';
    }
  }
  std::vector<std::uint32_t> counts;
};

class TextFieldsTest : public ::testing::Test {
protected:
  void SetUp() override { testing::ResetErrorState(); }
};

TEST_F(TextFieldsTest, ByteLowerCaseMapsByItsFixedTable) {
  const struct {
    std::string given;
    std::string lowered;
  } cases[] = {
      {"NEW Folder 2", "new folder 2"},
      {"\x8E", "\x84"},
      {"\xC4\xC9\xD6\xDE", "\xC4\xC9\xD6\xDE"},
      {"\x80\x8E\x8F\x90\x99\x9A\xA5", "\x87\x84\x86\x82\x94\x81\xA4"},
      {"@[`{AZ", "@[`{az"},
      {std::string("A\0Z", 3), std::string("a\0z", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(LowerCase(Bytes(c.given))), c.lowered) << c.given;
  }
  // These are the bytes the table changes: the 26 ASCII capitals and seven high bytes. Every other
  // byte value, including 0xC4 and 0xDE from the case above, must come back unchanged.
  const std::string changing = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\x80\x8E\x8F\x90\x99\x9A\xA5";
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    if (changing.find(one) == std::string::npos) {
      EXPECT_EQ(Str(LowerCase(Bytes(one))), one) << "byte " << b;
    }
  }
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(TextFieldsTest, LowerCaseReturnsANewValueAndLeavesTheOperand) {
  const ByteString name = Bytes("MiXeD");
  const ByteString lowered = LowerCase(name);
  EXPECT_EQ(Str(name), "MiXeD");
  EXPECT_EQ(Str(lowered), "mixed");
  EXPECT_TRUE(lowered.Owns());
  // The lowered value has its own block even though both values hold five bytes.
  EXPECT_NE(lowered.data(), name.data());

  const WideString wide = Wide(u"MiXeD");
  const WideString wide_lowered = LowerCase(wide);
  EXPECT_EQ(Str(wide), u"MiXeD");
  EXPECT_EQ(Str(wide_lowered), u"mixed");
  EXPECT_NE(wide_lowered.data(), wide.data());

  // An empty operand gives a value with no block at all, not an empty block.
  EXPECT_EQ(LowerCase(ByteString{}).data(), nullptr);
  EXPECT_EQ(LowerCase(WideString{}).data(), nullptr);
}

// Each unit is lowered on its own, so surrogates pass through and the length never changes, e.g.
// the three units of "\xD83D\xDE00Z" stay three.
TEST_F(TextFieldsTest, WideLowerCaseKeepsTheLengthUnitForUnit) {
  const struct {
    std::u16string given;
    std::u16string lowered;
  } cases[] = {
      {u"\u00C4r", u"\u00E4r"},
      {u"ABC xyz", u"abc xyz"},
      {u"\u00C9T\u00C9", u"\u00E9t\u00E9"},
      {u"\xD83D\xDE00Z", u"\xD83D\xDE00z"},  // a surrogate pair stays two units
      {u"\xDC80Q", u"\xDC80q"},              // so does a lone surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(LowerCase(Wide(c.given))), c.lowered);
  }
}

TEST_F(TextFieldsTest, OnlyTheWideFormGoesThroughTheHost) {
  StarLoweringPlatform platform;
  const PlatformOverride use(platform);
  // Three units give a single host call with count 3. The byte call after it and the empty wide
  // call add no call, so counts keeps one entry.
  EXPECT_EQ(Str(LowerCase(Wide(u"Ab\u00C4"))), u"***");
  EXPECT_EQ(platform.counts, std::vector<std::uint32_t>{3});
  EXPECT_EQ(Str(LowerCase(Bytes("Ab\xC4"))), "ab\xC4");
  EXPECT_EQ(platform.counts.size(), 1U);
  EXPECT_EQ(Str(LowerCase(WideString{})), u"");
  EXPECT_EQ(platform.counts.size(), 1U);
}

TEST_F(TextFieldsTest, WithoutStorageLowerCaseRecords7AndGivesTheTextUnlowered) {
  const ByteString name = Bytes("ABC");
  const WideString wide = Wide(u"ABC");
  // The exhausted platform goes in place only after the operands are made, so only storage for the
  // lowered results is refused.
  testing::ExhaustedPlatform exhausted;
  const PlatformOverride use(exhausted);
  EXPECT_EQ(Str(LowerCase(name)), "ABC");
  EXPECT_EQ(ErrorState(), 7);
  testing::ResetErrorState();
  EXPECT_EQ(Str(LowerCase(wide)), u"ABC");
  EXPECT_EQ(ErrorState(), 7);
}

// The leaf of the current directory is lowered as UTF-16, then converted;
// a listed name is converted, then lowered by the byte table. Only for
// some names do both routes meet.
TEST_F(TextFieldsTest, TheTwoRoutesAgreeOnAsciiOnly) {
  // On POSIX, U+010E converts to the UTF-8 bytes C4 8E, and the byte table then changes 0x8E to
  // 0x84. The entry side is therefore no longer the UTF-8 form of any lowered name. The lone
  // surrogate \xDC80 converts to the raw byte 0x80, which the table turns into 0x87.
  const struct {
    std::u16string name;
    std::string leaf_side;
    std::string entry_side;
  } cases[] = {
      {u"NEW Folder", "new folder", "new folder"},
#if TAVREL_HOST_WINDOWS
      {u"\u00C4pfel", "\xE4pfel", "\xC4pfel"},
      {u"\u017D", "\x9E", "\x84"},
      {u"\u20AC", "\x80", "\x87"},
#else
      {u"\u00C4pfel", "\xC3\xA4pfel", "\xC3\x84pfel"},
      {u"\u010E", "\xC4\x8E", "\xC4\x84"},  // UTF-8 C4 8E holds a byte of the table
      {u"\xDC80", "\x80", "\x87"},          // the raw byte 0x80
#endif
  };
  for (const auto& c : cases) {
    const WideString name = Wide(c.name);
    EXPECT_EQ(Str(FromWide(LowerCase(name))), c.leaf_side);
    EXPECT_EQ(Str(LowerCase(FromWide(name))), c.entry_side);
  }
}

// The delimiter matches left to right without overlap, so "a---b" split by "--" gives "a" and
// "-b", and "----" gives three empty fields. Matching is exact, so "aXbxc" splits only at the
// capital X.
TEST_F(TextFieldsTest, FieldsAreThePiecesBetweenOccurrencesOfTheDelimiter) {
  const struct {
    std::u16string text;
    std::u16string delimiter;
    std::vector<std::u16string> fields;
  } cases[] = {
      {u"C:\\Users\\Ann", u"\\", {u"C:", u"Users", u"Ann"}},
      {u"C:\\", u"\\", {u"C:", u""}},
      {u"C:\\Users\\Ann\\", u"\\", {u"C:", u"Users", u"Ann", u""}},
      {u"\\\\server\\share\\dir", u"\\", {u"", u"", u"server", u"share", u"dir"}},
      {u"Ann", u"\\", {u"Ann"}},
      {u"", u"\\", {u""}},
      {u"a---b", u"--", {u"a", u"-b"}},
      {u"----", u"--", {u"", u"", u""}},
      {u"-", u"--", {u"-"}},
      {u"x--y--", u"--", {u"x", u"y", u""}},
      {u"aXbxc", u"X", {u"a", u"bxc"}},
  };
  for (const auto& c : cases) {
    const WideString text = Wide(c.text);
    const WideString delimiter = Wide(c.delimiter);
    const auto count = static_cast<std::int32_t>(c.fields.size());
    EXPECT_EQ(FieldCount(text, delimiter), count);
    // For count fields, n counts from the front and n - count - 1 counts from the back. With 3
    // fields, n = 1 pairs with -3 and n = 3 pairs with -1.
    for (std::int32_t n = 1; n <= count; ++n) {
      const auto expected = c.fields[static_cast<std::size_t>(n - 1)];
      EXPECT_EQ(Str(FieldAt(text, delimiter, n)), expected);
      EXPECT_EQ(Str(FieldAt(text, delimiter, n - count - 1)), expected);
    }
    // Zero, one past either end and both int32 extremes must all give an empty field rather than
    // wrapping around.
    for (const std::int32_t n : {0, count + 1, -count - 1, INT32_MAX, INT32_MIN}) {
      EXPECT_TRUE(FieldAt(text, delimiter, n).empty()) << "n " << n;
    }
  }
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(TextFieldsTest, FieldAtCopiesTheField) {
  const WideString text = Wide(u"C:\\Users\\Ann");
  const WideString last = FieldAt(text, Wide(u"\\"), -1);
  EXPECT_TRUE(last.Owns());
  // text.data() + 9 is where "Ann" starts inside the text, so the result must not point into its
  // operand.
  EXPECT_NE(last.data(), text.data() + 9);
  EXPECT_EQ(Str(text), u"C:\\Users\\Ann");
}

TEST_F(TextFieldsTest, WithoutStorageFieldAtRecords7AndFieldCountStillCounts) {
  const WideString text = Wide(u"C:\\Users\\Ann");
  const WideString delimiter = Wide(u"\\");
  testing::ExhaustedPlatform exhausted;
  const PlatformOverride use(exhausted);
  EXPECT_EQ(FieldCount(text, delimiter), 3);
  EXPECT_EQ(ErrorState(), 0);
  // Field 3 is "Ann", which needs a copy and so records 7; FieldCount just before only scans and
  // records nothing.
  static_cast<void>(FieldAt(text, delimiter, 3));
  EXPECT_EQ(ErrorState(), 7);
  testing::ResetErrorState();
  // An empty field needs no storage.
  EXPECT_TRUE(FieldAt(WideString::Borrow(u"C:\\", 3), delimiter, 2).empty());
  EXPECT_EQ(ErrorState(), 0);
}

}  // namespace
}  // namespace tavrel
