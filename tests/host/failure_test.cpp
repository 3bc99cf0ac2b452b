/*
 * These tests check ErrorNumberFor, which maps platform error codes to small error numbers, and
 * RecordError, which keeps the latest number and ends the process on fatal ones. They also check
 * GuardedCall, which switches the error mode only while its callable runs and counts a leftover
 * last error as failure. ModeWatchingPlatform is installed through PlatformOverride and counts the
 * mode switches, which shows when the call runs.
 */
#include "host/failure.h"

#include <gtest/gtest.h>

#include "support/error_state.h"
#include "support/forwarding_platform.h"

namespace tavrel {
namespace {

// Code 0 maps to 0. 0xFFFFFFFF, a code absent from the table, falls to 75. Codes 7, 9 and 10 give
// 241, which RecordError treats as fatal.
TEST(ErrorNumberFor, MapsEveryCodeOfTheTable) {
  const struct {
    std::uint32_t code;
    std::uint8_t number;
  } cases[] = {
      {0, 0},    {87, 5},    {8, 7},   {14, 7},  {6, 51},  {11, 51},  {12, 51},
      {13, 51},  {22, 51},   {24, 51}, {2, 53},  {18, 53}, {39, 61},  {112, 61},
      {38, 62},  {4, 67},    {15, 68}, {20, 68}, {5, 70},  {19, 70},  {32, 70},
      {33, 70},  {36, 70},   {21, 71}, {23, 72}, {25, 72}, {31, 72},  {34, 72},
      {35, 72},  {17, 74},   {1, 75},  {16, 75}, {37, 75}, {40, 75},  {109, 75},
      {232, 75}, {1921, 75}, {3, 76},  {7, 241}, {9, 241}, {10, 241}, {0xFFFFFFFF, 75},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorNumberFor(c.code), c.number) << "code " << c.code;
  }
}

TEST(RecordError, KeepsTheMostRecentNumber) {
  testing::ResetErrorState();
  EXPECT_EQ(ErrorState(), 0);
  RecordError(76);
  RecordError(7);
  EXPECT_EQ(ErrorState(), 7);
}

// EXPECT_EXIT runs the statement in a child process, so the exit does not end the test run.
TEST(RecordErrorDeathTest, FatalNumbersEndTheProcessWith255) {
  EXPECT_EXIT(RecordError(241), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(RecordError(255), ::testing::ExitedWithCode(255), "");
}

// Observes the error mode while a guarded call runs. The guard holds its
// lock from its first switch of the mode to its second, so the count of
// switches tells whether it is held.
class ModeWatchingPlatform : public testing::ForwardingPlatform {
public:
  // It returns the earlier mode, so the guard can restore it, and it counts each switch.
  std::uint32_t SetErrorMode(std::uint32_t new_mode) noexcept override {
    ++switches;
    const std::uint32_t previous = mode;
    mode = new_mode;
    return previous;
  }
  // This start value must come back once the guarded call is done.
  std::uint32_t mode = 0x0001;
  int switches = 0;
};

TEST(GuardedCall, SwitchesTheErrorModeOnlyForTheCall) {
  ModeWatchingPlatform platform;
  const PlatformOverride use(platform);
  std::uint32_t mode_during = 0;
  int switches_during = 0;
  const auto call = GuardedCall([&] {
    mode_during = platform.mode;
    switches_during = platform.switches;
    return 42;
  });
  EXPECT_EQ(call.result, 42);
  EXPECT_FALSE(call.Failed());
  EXPECT_EQ(mode_during, kGuardedErrorMode);
  // One switch during the call means the callable ran between the guard's two switches.
  EXPECT_EQ(switches_during, 1);
  EXPECT_EQ(platform.mode, 0x0001U);
  EXPECT_EQ(platform.switches, 2);
}

TEST(GuardedCall, ALeftOverLastErrorCountsAsFailureWhateverTheResult) {
  ModeWatchingPlatform platform;
  const PlatformOverride use(platform);
  const auto call = GuardedCall([&] {
    platform.SetLastError(3);
    return true;
  });
  EXPECT_TRUE(call.result);
  EXPECT_TRUE(call.Failed());
  EXPECT_EQ(call.code, 3U);
  // Code 3 maps to 76, as in the table test.
  EXPECT_EQ(call.number, 76);
}

TEST(GuardedCall, ClearsAStaleLastErrorBeforeTheCall) {
  ModeWatchingPlatform platform;
  const PlatformOverride use(platform);
  platform.SetLastError(5);
  // Last error 5 was set before the call and is gone afterwards, so the call must be cleared
  // before it runs.
  const auto call = GuardedCall([] { return 0; });
  EXPECT_FALSE(call.Failed());
  EXPECT_EQ(call.number, 0);
}

}  // namespace
}  // namespace tavrel
