// The block of the command's array of sibling names is large (32,768
// slots, one per index from 1 to MaxSiblings); a listing of a few
// names must not bring all of its pages in, since each page brought in
// costs a fault, and these faults once were most of a short run's time.
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "host/array.h"
#include "host/failure.h"
#include "support/error_state.h"
#include "support/forwarding_platform.h"

namespace tavrel {
namespace {

// Zero-filled blocks straight from fresh mappings, whose pages are not
// resident until touched, whatever the heap held before.
class FreshPagesPlatform : public testing::ForwardingPlatform {
public:
  void* AllocateZeroed(std::size_t bytes) noexcept override {
    void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
      return nullptr;
    }
    mapped_[block] = bytes;
    return block;
  }
  bool Free(void* block) noexcept override {
    const auto mapping = mapped_.find(block);
    if (mapping == mapped_.end()) {
      return ForwardingPlatform::Free(block);
    }
    const bool unmapped = munmap(block, mapping->second) == 0;
    mapped_.erase(mapping);
    return unmapped;
  }

private:
  std::map<void*, std::size_t> mapped_;
};

struct Pages {
  std::size_t resident;
  std::size_t total;
};

// The pages wholly inside the slots of the array, and how many of them are
// resident.
Pages SlotPages(ByteStringArray& array) {
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = reinterpret_cast<std::uintptr_t>(&array[array.LowerBound()]);
  const auto end = begin + (std::uintptr_t{array.ElementCount()} * sizeof(ByteString));
  const std::uintptr_t first = (begin + page - 1) / page * page;
  const std::uintptr_t last = end / page * page;
  std::vector<unsigned char> residency((last - first) / page);
  EXPECT_EQ(mincore(reinterpret_cast<void*>(first), last - first, residency.data()), 0);
  std::size_t resident = 0;
  for (const unsigned char flags : residency) {
    resident += flags & 1U;
  }
  return {resident, residency.size()};
}

TEST(ArrayPages, ASlotIsTouchedOnlyOnceReached) {
  testing::ResetErrorState();
  FreshPagesPlatform platform;
  const PlatformOverride use(platform);
  ByteStringArray names;
  CreateArray(names, 1, MaxSiblings);
  ASSERT_TRUE(names.HasStorage());
  for (std::int32_t i = 1; i <= 10; ++i) {
    Assign(names[i], Literal("sibling"));
  }
  const Pages reached = SlotPages(names);
  EXPECT_GT(reached.total, 100U);
  EXPECT_LE(reached.resident, 2U);

  // Reaching the last element makes every slot before it an object too.
  EXPECT_EQ(names[MaxSiblings].size(), 0U);
  const Pages all = SlotPages(names);
  EXPECT_EQ(all.resident, all.total);
  EXPECT_EQ(names[10].size(), 7U);
  ReleaseArray(names);
  EXPECT_EQ(ErrorState(), 0);
}

}  // namespace
}  // namespace tavrel
