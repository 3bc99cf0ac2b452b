// A test program that ends abnormally says so on its standard error, with
// what ended it and the test it was in, and ends with the usual code.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void Crash() { RaiseException(0xE0A1B2C3, EXCEPTION_NONCONTINUABLE, 0, nullptr); }

void Abort() { std::abort(); }

TEST(AbnormalEndDeathTest, IsReportedWithTheTestsName) {
  const struct {
    void (*end)();
    int code;
    const char* report;
  } cases[] = {
      {Crash, static_cast<int>(0xE0A1B2C3),
       "crashed with exception 0xE0A1B2C3 in AbnormalEndDeathTest\\.IsReportedWithTheTestsName"},
      {Abort, 3, "aborted in AbnormalEndDeathTest\\.IsReportedWithTheTestsName"},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(c.end(), ::testing::ExitedWithCode(c.code), c.report);
  }
}

}  // namespace
