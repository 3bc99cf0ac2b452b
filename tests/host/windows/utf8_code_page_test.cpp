// The text conversions of the Windows layer in a process whose manifest
// makes UTF-8 its code page, as tavrel.exe's does: names beyond the ANSI
// code page convert exactly both ways, and a text with no exact form
// fails to convert instead of turning into another text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "host/text.h"
#include "support/text_helpers.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::Str;
using testing::Wide;

TEST(Utf8CodePage, TheManifestMakesUtf8TheProcessCodePage) { EXPECT_EQ(GetACP(), CP_UTF8); }

TEST(Utf8CodePage, NamesBeyondTheAnsiCodePageConvertExactly) {
  const struct {
    const char* bytes;
    std::u16string units;
  } cases[] = {
      {"\xC3\x84pfel", u"\u00C4pfel"},
      {"\xD0\x96\xD1\x83\xD0\xBA", u"\u0416\u0443\u043A"},
      {"\xE6\x9D\xB1\xE4\xBA\xAC", u"\u6771\u4EAC"},
      {"\xF0\x9F\x99\x82 smile", u"\xD83D\xDE42 smile"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Str(ToWide(Bytes(c.bytes))), c.units) << c.bytes;
    EXPECT_EQ(Str(FromWide(Wide(c.units))), c.bytes) << c.bytes;
  }
}

TEST(Utf8CodePage, ATextWithoutAnExactFormDoesNotConvert) {
  for (const std::u16string& name : {std::u16string(u"Zed\xD800"), std::u16string(u"\xDC00x"),
                                     std::u16string(u"a\xDE42\xD83D")}) {
    EXPECT_TRUE(FromWide(Wide(name)).empty());
  }
  for (const char* bytes : {"bad \xC3", "\xED\xA0\x80", "\xC0\xAF"}) {
    EXPECT_TRUE(ToWide(Bytes(bytes)).empty()) << bytes;
  }
}

}  // namespace
}  // namespace tavrel
