// The POSIX stand-in for WriteConsoleW: a terminal gets the bytes that the
// code page gives the text, the same bytes a file gets for it, in one
// write; failures carry the Windows code of the errno.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "host/platform.h"
#include "host/posix/last_error.h"

namespace tavrel {
namespace {

class ConsoleWriteTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(pipe(ends_), 0); }
  void TearDown() override {
    close(ends_[0]);
    if (ends_[1] >= 0) {
      close(ends_[1]);
    }
  }
  std::string Drain() {
    close(ends_[1]);
    ends_[1] = -1;
    std::string bytes;
    char buffer[256];
    for (ssize_t got = 0; (got = read(ends_[0], buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
  }
  int ends_[2] = {-1, -1};
};

// Letters beyond ASCII, a pair beyond the BMP, and the lone surrogate that
// stands for a byte that is not UTF-8: each comes out as its bytes.
TEST_F(ConsoleWriteTest, TheTerminalGetsTheBytesOfTheCodePage) {
  const std::u16string text =
      u"\u00C4pfel \xD83D\xDE42 b\xDCFF"
      u"d\r\n";
  std::uint32_t written = 0;
  EXPECT_TRUE(NativePlatform().WriteConsoleW(ends_[1], text.data(),
                                             static_cast<std::uint32_t>(text.size()), &written));
  EXPECT_EQ(written, text.size());
  EXPECT_EQ(Drain(),
            "\xC3\x84pfel \xF0\x9F\x99\x82 b\xFF"
            "d\r\n");
}

// Writes "lost" to the descriptor: it must fail with the code, writing none.
void ExpectFailure(int descriptor, std::uint32_t code) {
  std::uint32_t written = 7;
  posix::SetLastError(0);
  EXPECT_FALSE(NativePlatform().WriteConsoleW(descriptor, u"lost", 4, &written));
  EXPECT_EQ(written, 0U);
  EXPECT_EQ(posix::LastError(), code);
}

TEST_F(ConsoleWriteTest, AClosedDescriptorFailsAsAnInvalidHandle) {
  const int closed = dup(ends_[1]);
  ASSERT_GE(closed, 0);
  close(closed);
  ExpectFailure(closed, posix::ERROR_INVALID_HANDLE);
}

TEST_F(ConsoleWriteTest, APipeWhoseReaderHasGoneFailsAsABrokenPipe) {
  close(ends_[0]);
  ends_[0] = open("/dev/null", O_RDONLY);  // closed again at the end
  ExpectFailure(ends_[1], 109);
}

}  // namespace
}  // namespace tavrel
