// The storage of ByteString values: small blocks packed into shared chunks
// that go back when their last block is released.
#include "host/storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/text.h"
#include "support/error_state.h"
#include "support/forwarding_platform.h"
#include "support/text_helpers.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::Str;

// Records the storage requests and can refuse them.
class CountingPlatform : public testing::ForwardingPlatform {
public:
  void* Allocate(std::size_t bytes) noexcept override {
    if (exhausted) {
      return nullptr;
    }
    allocated.push_back(bytes);
    return target_.Allocate(bytes);
  }
  bool Free(void* block) noexcept override {
    ++freed;
    return target_.Free(block);
  }
  std::vector<std::size_t> allocated;
  std::size_t freed = 0;
  bool exhausted = false;
};

std::string NameNumber(std::size_t k) { return "name " + std::to_string(k); }

// Thousands of short values cost a few chunks; every value keeps its own
// bytes; the chunks go back with their last value, whatever the order of
// release.
TEST(TextStorage, ShortValuesShareChunksThatGoBackWithTheLastOfThem) {
  for (const char* order : {"in order", "reversed", "shuffled"}) {
    SCOPED_TRACE(order);
    CountingPlatform platform;
    const PlatformOverride use(platform);
    std::vector<ByteString> values;
    for (std::size_t k = 0; k < 60000; ++k) {
      values.push_back(Bytes(NameNumber(k)));
    }
    // About 630,000 bytes: a handful of chunks, not one request a value.
    EXPECT_GE(platform.allocated.size(), 2U);
    EXPECT_LE(platform.allocated.size(), 8U);
    for (std::size_t k = 0; k < values.size(); ++k) {
      ASSERT_EQ(Str(values[k]), NameNumber(k));
    }
    if (std::string(order) == "reversed") {
      std::reverse(values.begin(), values.end());
    } else if (std::string(order) == "shuffled") {
      std::shuffle(values.begin(), values.end(), std::mt19937(7));
    }
    for (std::size_t k = 0; k + 1 < values.size(); ++k) {
      values[k] = ByteString{};
    }
    EXPECT_LT(platform.freed, platform.allocated.size());
    values.back() = ByteString{};
    EXPECT_EQ(platform.freed, platform.allocated.size());
  }
}

// A long value has a block of exactly its length, given back on its own.
TEST(TextStorage, ALongValueHasABlockOfItsOwn) {
  CountingPlatform platform;
  const PlatformOverride use(platform);
  const std::string long_text(5000, 'x');
  ByteString value = Bytes(long_text);
  ASSERT_EQ(platform.allocated, std::vector<std::size_t>{5000});
  EXPECT_EQ(Str(value), long_text);
  value = ByteString{};
  EXPECT_EQ(platform.freed, 1U);
}

// A chunk goes back to the platform that gave it, even when its last value
// is released after that platform has left its place.
TEST(TextStorage, AChunkGoesBackToThePlatformThatGaveIt) {
  CountingPlatform platform;
  ByteString value;
  {
    const PlatformOverride use(platform);
    value = Bytes("made in place");
  }
  ASSERT_EQ(platform.allocated.size(), 1U);
  value = ByteString{};
  EXPECT_EQ(platform.freed, 1U);
}

// A platform put in place is asked for every chunk its values need: when
// it has no storage, a value cannot be made, even where a chunk of the
// platform before it has room.
TEST(TextStorage, APlatformInPlaceIsAskedForItsOwnChunk) {
  testing::ResetErrorState();
  const ByteString before = Bytes("made before");
  CountingPlatform platform;
  platform.exhausted = true;
  const PlatformOverride use(platform);
  ByteString target;
  Assign(target, Literal("copied"));
  EXPECT_EQ(target.size(), 0U);
  EXPECT_EQ(ErrorState(), 7);
  EXPECT_EQ(Str(before), "made before");
}

}  // namespace
}  // namespace tavrel
