#include "host/array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/failure.h"
#include "support/error_state.h"
#include "support/forwarding_platform.h"
#include "support/reference_sort.h"
#include "support/text_helpers.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::FoldedBefore;
using testing::ReferenceOrder;
using testing::ReferenceSort;
using testing::Str;

using Names = std::vector<std::string>;

// Records the storage calls and can fail or refuse them.
class StoragePlatform : public testing::ForwardingPlatform {
public:
  void* Allocate(std::size_t bytes) noexcept override {
    allocated.push_back(bytes);
    return fail_allocate ? nullptr : target_.Allocate(bytes);
  }
  void* AllocateZeroed(std::size_t bytes) noexcept override {
    zeroed.push_back(bytes);
    return fail_allocate ? nullptr : target_.AllocateZeroed(bytes);
  }
  bool Free(void* block) noexcept override {
    freed.push_back(block);
    return !refuse_free && target_.Free(block);
  }
  std::vector<std::size_t> allocated;
  std::vector<std::size_t> zeroed;
  std::vector<void*> freed;
  bool fail_allocate = false;
  bool refuse_free = false;
};

void Fill(ByteStringArray& array, const Names& names) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    Assign(array[array.LowerBound() + static_cast<std::int32_t>(k)], Bytes(names[k]));
  }
}

Names Contents(const ByteStringArray& array, std::int32_t count) {
  Names names;
  for (std::int32_t k = 0; k < count; ++k) {
    names.push_back(Str(array[array.LowerBound() + k]));
  }
  return names;
}

// An array 1 to names.size() holding the names.
class FilledArray {
public:
  explicit FilledArray(const Names& names) {
    CreateArray(array, 1, static_cast<std::int32_t>(names.size()));
    Fill(array, names);
  }
  ByteStringArray array;
};

using Exchanges = std::vector<std::pair<std::size_t, std::size_t>>;

// Keys 0 to n - 1 placed so that a run of partitions which makes exactly
// these exchanges ends in sorted order: the exchanges are replayed on the
// positions, and each key starts where it must start to end in its place.
std::vector<int> KeysBefore(std::size_t n, const Exchanges& exchanges) {
  std::vector<std::size_t> origin(n);
  std::iota(origin.begin(), origin.end(), std::size_t{0});
  for (const auto& [a, b] : exchanges) {
    std::swap(origin[a], origin[b]);
  }
  std::vector<int> keys(n);
  for (std::size_t position = 0; position < n; ++position) {
    keys[origin[position]] = static_cast<int>(position);
  }
  return keys;
}

// Every partition finds the largest key of its range in the middle and
// exchanges it with the last: the range loses only its last position, and
// plain recursion goes one level deeper per position.
std::vector<int> MiddleMaximumKeys(std::size_t n) {
  Exchanges exchanges;
  for (std::size_t hi = n - 1; hi >= 1; --hi) {
    exchanges.emplace_back(hi / 2, hi);
  }
  return KeysBefore(n, exchanges);
}

// Every partition of five or more positions finds the smallest key of its
// range first and the second smallest in the middle, and exchanges that
// with the second position: the two smallest form a range of their own
// beside the rest. Both ranges need sorting, and plain recursion goes one
// level deeper per pair.
std::vector<int> LowPairKeys(std::size_t n) {
  Exchanges exchanges;
  for (std::size_t lo = 0; n - lo >= 5; lo += 2) {
    exchanges.emplace_back(lo + 1, lo + ((n - 1 - lo) / 2));
  }
  return KeysBefore(n, exchanges);
}

std::string FiveDigits(int key) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", key);
  return text;
}

class ArrayTest : public ::testing::Test {
protected:
  void SetUp() override { testing::ResetErrorState(); }
};

TEST_F(ArrayTest, CreationGivesTheBoundsAndEmptyElements) {
  ByteStringArray array;
  EXPECT_FALSE(array.HasStorage());
  CreateArray(array, -2, 2);
  ASSERT_TRUE(array.HasStorage());
  EXPECT_EQ(array.LowerBound(), -2);
  EXPECT_EQ(array.UpperBound(), 2);
  EXPECT_EQ(array.ElementCount(), 5U);
  for (std::int32_t i = -2; i <= 2; ++i) {
    EXPECT_EQ(array[i].size(), 0U);
    EXPECT_EQ(array[i].data(), nullptr);
  }
  Assign(array[-2], Literal("first"));
  Assign(array[2], Literal("last"));
  EXPECT_EQ(Str(array[-2]), "first");
  EXPECT_EQ(Str(array[2]), "last");
  EXPECT_EQ(array[0].size(), 0U);
  // Read through a constant array, a slot that no writing access has
  // reached yet is the empty value.
  ByteStringArray wide;
  CreateArray(wide, 1, MaxSiblings);
  Assign(wide[2], Literal("second"));
  const ByteStringArray& reading = wide;
  EXPECT_EQ(Str(reading[2]), "second");
  EXPECT_EQ(reading[1].size(), 0U);
  EXPECT_EQ(reading[MaxSiblings].size(), 0U);
  EXPECT_EQ(reading[MaxSiblings].data(), nullptr);
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(ArrayTest, TheSiblingArrayIsOneZeroFilledBlockObtainedAtOnce) {
  StoragePlatform platform;
  const PlatformOverride use(platform);
  ByteStringArray names;
  CreateArray(names, 1, MaxSiblings);
  EXPECT_EQ(platform.zeroed, std::vector<std::size_t>{MaxSiblings * sizeof(ByteString)});
  EXPECT_TRUE(platform.allocated.empty());
  EXPECT_EQ(names.ElementCount(), 32768U);
  EXPECT_EQ(static_cast<void*>(&names[MaxSiblings]), static_cast<void*>(&names[1] + 32767));
  ReleaseArray(names);
}

TEST_F(ArrayTest, BadBoundsRecord9AndExhaustionRecords7WithoutStorage) {
  const struct {
    std::int32_t lower;
    std::int32_t upper;
    bool exhausted;
    std::uint8_t error;
    std::size_t attempts;
  } cases[] = {
      {2, 1, false, 9, 0},
      {INT32_MIN, INT32_MAX, false, 9, 0},  // the count itself passes 32 bits
      {0, INT32_MAX, false, 9, 0},          // the block passes 4 GiB
      {1, MaxSiblings, true, 7, 1},
  };
  for (const auto& c : cases) {
    testing::ResetErrorState();
    StoragePlatform platform;
    const PlatformOverride use(platform);
    platform.fail_allocate = c.exhausted;
    ByteStringArray array;
    CreateArray(array, c.lower, c.upper);
    EXPECT_EQ(ErrorState(), c.error) << c.lower << " to " << c.upper;
    EXPECT_FALSE(array.HasStorage());
    EXPECT_EQ(array.ElementCount(), 0U);
    EXPECT_EQ(platform.zeroed.size(), c.attempts);
  }
}

TEST_F(ArrayTest, CreatingAnArrayThatHasStorageKeepsItsElements) {
  FilledArray filled({"kept", "too"});
  CreateArray(filled.array, 5, 9);
  EXPECT_EQ(filled.array.LowerBound(), 1);
  EXPECT_EQ(filled.array.UpperBound(), 2);
  EXPECT_EQ(Contents(filled.array, 2), (Names{"kept", "too"}));
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(ArrayTest, ReleaseGivesBackEveryElementThenTheBlock) {
  StoragePlatform platform;
  const PlatformOverride use(platform);
  ByteStringArray array;
  CreateArray(array, 1, 4);
  Assign(array[1], Literal("one"));
  Assign(array[3], Literal("three"));
  const auto first = reinterpret_cast<std::uintptr_t>(array[1].data());
  const auto third = reinterpret_cast<std::uintptr_t>(array[3].data());
  void* block = &array[1];
  // The names are packed into one chunk of storage...
  ASSERT_EQ(platform.allocated.size(), 1U);
  ReleaseArray(array);
  // ...which goes back with the last of them, before the block of slots.
  ASSERT_EQ(platform.freed.size(), 2U);
  const auto given_back = reinterpret_cast<std::uintptr_t>(platform.freed[0]);
  EXPECT_TRUE(given_back < first && first < given_back + platform.allocated[0]);
  EXPECT_TRUE(given_back < third && third < given_back + platform.allocated[0]);
  EXPECT_EQ(platform.freed[1], block);
  EXPECT_FALSE(array.HasStorage());
  EXPECT_EQ(array.ElementCount(), 0U);

  ReleaseArray(array);
  ByteStringArray never_created;
  ReleaseArray(never_created);
  EXPECT_EQ(platform.freed.size(), 2U);
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(ArrayTest, AnArrayGoingOutOfScopeReleasesWhatItHolds) {
  StoragePlatform platform;
  const PlatformOverride use(platform);
  {
    ByteStringArray array;
    CreateArray(array, 1, 2);
    Assign(array[2], Literal("held"));
  }
  EXPECT_EQ(platform.freed.size(), 2U);
  EXPECT_EQ(platform.zeroed.size(), 1U);
}

TEST_F(ArrayTest, CreationAfterReleaseTakesNewBounds) {
  FilledArray filled({"a"});
  ReleaseArray(filled.array);
  CreateArray(filled.array, 3, 4);
  EXPECT_EQ(filled.array.LowerBound(), 3);
  EXPECT_EQ(filled.array.ElementCount(), 2U);
  EXPECT_EQ(filled.array[3].size(), 0U);
}

TEST(ArrayDeathTest, ARefusedBlockEndsTheProcessWith255) {
  ByteStringArray array;
  CreateArray(array, 1, MaxSiblings);
  Assign(array[1], Literal("name"));
  StoragePlatform refusing;
  refusing.refuse_free = true;
  const PlatformOverride use(refusing);
  EXPECT_EXIT(ReleaseArray(array), ::testing::ExitedWithCode(255), "");
}

class SortTest : public ArrayTest {};

// Two names sorted from both orders: the one that comes first ends first;
// two that collate equal are exchanged.
TEST_F(SortTest, UpperFoldedOrderComparesFoldedUnsignedBytesThenLength) {
  const struct {
    std::string x;
    std::string y;
    bool x_first;
    bool y_first;
  } cases[] = {
      {"abc", "abcd", true, false},
      {"ABC", "abc", false, false},
      {"Abc", "aBC", false, false},
      {"", "a", true, false},
      {"", "", false, false},
      {"Zed", "_x", true, false},
      {"zed", "_x", true, false},
      {"_x", "{", true, false},
      {"~", "\x80", true, false},
      {"9", "A", true, false},
      {"10", "9", true, false},
      {"B", "a", false, true},
      {"\xE9", "\xC9", false, true},
      {std::string("a\0b", 3), "a", false, true},
      {std::string("ab", 2), std::string("ab\0", 3), true, false},
      {"abcdefgh1", "ABCDEFGH", false, true},
  };
  for (const auto& c : cases) {
    const bool equal = !c.x_first && !c.y_first;
    const Names x_then_y = {c.x, c.y};
    const Names y_then_x = {c.y, c.x};
    FilledArray from_x(x_then_y);
    SortAscending(from_x.array, 2);
    EXPECT_EQ(Contents(from_x.array, 2), c.y_first || equal ? y_then_x : x_then_y)
        << c.x << " | " << c.y;
    FilledArray from_y(y_then_x);
    SortAscending(from_y.array, 2);
    EXPECT_EQ(Contents(from_y.array, 2), c.y_first ? y_then_x : x_then_y) << c.y << " | " << c.x;
    EXPECT_EQ(FoldedBefore(c.x, c.y), c.x_first);
    EXPECT_EQ(FoldedBefore(c.y, c.x), c.y_first);
  }
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(SortTest, SortsNameTablesInUpperFoldedOrder) {
  const struct {
    Names given;
    Names sorted;
  } cases[] = {
      {{"beta", "Alpha", "alpha2", "_x", "Zed", "a_b", "ab"},
       {"ab", "Alpha", "alpha2", "a_b", "beta", "Zed", "_x"}},
      {{"Zebra", "~tmp", "10", "", "apple", ".git", "\xE9t\xE9", "9", " space", "Mango", "[old]",
        "-dash", "banana", "2020", "Eve"},
       {"", " space", "-dash", ".git", "10", "2020", "9", "apple", "banana", "Eve", "Mango",
        "Zebra", "[old]", "~tmp", "\xE9t\xE9"}},
      {{"abcd", "abc", "ab", "abcde"}, {"ab", "abc", "abcd", "abcde"}},
  };
  for (const auto& c : cases) {
    FilledArray filled(c.given);
    SortAscending(filled.array, static_cast<std::int32_t>(c.given.size()));
    EXPECT_EQ(Contents(filled.array, static_cast<std::int32_t>(c.given.size())), c.sorted);
  }
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(SortTest, NamesThatCollateEqualAreExchanged) {
  const struct {
    Names given;
    Names sorted;
  } cases[] = {
      {{"A", "a"}, {"a", "A"}},
      {{"a", "A"}, {"A", "a"}},
      {{"abc", "ABC", "Abc"}, {"Abc", "ABC", "abc"}},
  };
  for (const auto& c : cases) {
    FilledArray filled(c.given);
    SortAscending(filled.array, static_cast<std::int32_t>(c.given.size()));
    EXPECT_EQ(Contents(filled.array, static_cast<std::int32_t>(c.given.size())), c.sorted);
  }
}

TEST_F(SortTest, ExchangesMoveReferencesAndTheSortTakesOneBlock) {
  const Names given = {"delta", "Alpha", "charlie", "bravo", "echo", "alpha"};
  FilledArray filled(given);
  std::vector<std::pair<std::string, const std::uint8_t*>> blocks;
  for (std::int32_t i = 1; i <= 6; ++i) {
    blocks.emplace_back(Str(filled.array[i]), filled.array[i].data());
  }
  StoragePlatform platform;
  const PlatformOverride use(platform);
  SortAscending(filled.array, 6);
  // One block for its keys, of no more than 16 bytes an element, given
  // back before it returns.
  ASSERT_EQ(platform.allocated.size(), 1U);
  EXPECT_LE(platform.allocated[0], 6U * 16U);
  EXPECT_EQ(platform.freed.size(), 1U);
  for (std::int32_t i = 1; i <= 6; ++i) {
    const auto same_name = [&](const auto& entry) { return entry.first == Str(filled.array[i]); };
    const auto original = std::find_if(blocks.begin(), blocks.end(), same_name);
    ASSERT_NE(original, blocks.end());
    EXPECT_EQ(filled.array[i].data(), original->second) << Str(filled.array[i]);
  }
}

TEST_F(SortTest, TheCountDecidesWhichElementsMove) {
  const Names given = {"delta", "Charlie", "bravo", "a first", "0 before all"};
  const struct {
    std::int32_t count;
    Names sorted;
  } cases[] = {
      {1, given},
      {3, {"bravo", "Charlie", "delta", "a first", "0 before all"}},
      {0, {"0 before all", "a first", "bravo", "Charlie", "delta"}},
  };
  for (const auto& c : cases) {
    FilledArray filled(given);
    SortAscending(filled.array, c.count);
    EXPECT_EQ(Contents(filled.array, 5), c.sorted) << "count " << c.count;
  }
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(SortTest, CountZeroOnAnEmptySiblingArrayChangesNothingVisible) {
  ByteStringArray names;
  CreateArray(names, 1, MaxSiblings);
  SortAscending(names, 0);
  EXPECT_EQ(ErrorState(), 0);
  std::int32_t holding = 0;
  for (std::int32_t i = 1; i <= MaxSiblings; ++i) {
    holding += names[i].data() != nullptr || names[i].size() != 0 ? 1 : 0;
  }
  EXPECT_EQ(holding, 0);
}

TEST_F(SortTest, BadArgumentsRecord5AndExhaustionRecords7WithNothingReordered) {
  const struct {
    bool created;
    std::int32_t count;
    bool exhausted;
    std::uint8_t error;
  } cases[] = {
      {false, 0, false, 5}, {true, -1, false, 5}, {true, INT32_MIN, false, 5},
      {true, 3, false, 5},  {true, 2, true, 7},
  };
  for (const auto& c : cases) {
    testing::ResetErrorState();
    ByteStringArray array;
    if (c.created) {
      CreateArray(array, 1, 2);
      Fill(array, {"b", "a"});
    }
    StoragePlatform platform;
    const PlatformOverride use(platform);
    platform.fail_allocate = c.exhausted;
    SortAscending(array, c.count);
    EXPECT_EQ(ErrorState(), c.error) << "count " << c.count;
    if (c.created) {
      EXPECT_EQ(Contents(array, 2), (Names{"b", "a"}));
    }
  }
}

// Names from pieces that often collate equal, so that the order that the
// procedure gives to equal names is put to the test.
Names RandomNames(std::mt19937& random, std::size_t count) {
  static const std::string pieces[] = {"a", "A", "b", "B", "_", "~", "0", "\xE9", "ab", "AB", "z"};
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> length(0, 3);
  Names names(count);
  for (auto& name : names) {
    for (int k = length(random); k > 0; --k) {
      name += pieces[piece(random)];
    }
  }
  return names;
}

// Names of 3 to 24 bytes, no two of which collate equal: the first
// character is drawn, the rest is a number that is different for each.
Names DistinctNames(std::mt19937& random, std::size_t count) {
  static const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_ -~";
  std::uniform_int_distribution<std::size_t> pick(0, first.size() - 1);
  std::uniform_int_distribution<int> padding(0, 20);
  Names names;
  for (std::size_t k = 0; k < count; ++k) {
    names.push_back(first[pick(random)] +
                    std::string(static_cast<std::size_t>(padding(random)), '.') +
                    std::to_string(k));
  }
  std::shuffle(names.begin(), names.end(), random);
  return names;
}

// Names that share their first eight or more bytes, the first six of them
// in every name, so that only the rest tells them apart: a number that
// repeats every cycle names.
Names SharedPrefixNames(std::mt19937& random, std::size_t count, std::size_t cycle) {
  static const std::string stems[] = {"IMG_2024", "img_2024-", "project-alpha", "PROJECT-ALPHA-"};
  std::uniform_int_distribution<std::size_t> stem(0, std::size(stems) - 1);
  Names names;
  for (std::size_t k = 0; k < count; ++k) {
    names.push_back(stems[stem(random)] + std::to_string(k % cycle));
  }
  std::shuffle(names.begin(), names.end(), random);
  return names;
}

// Dated names, as folders of photographs are often named: long shared
// beginnings, and the same name in several casings far into it.
Names DatedNames(std::mt19937& random, std::size_t count) {
  static const std::string words[] = {"shoot", "Shoot", "SHOOT", "shoots"};
  std::uniform_int_distribution<int> year(2019, 2021);
  std::uniform_int_distribution<int> month(1, 12);
  std::uniform_int_distribution<int> day(1, 28);
  std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
  std::uniform_int_distribution<int> take(1, 30);
  Names names;
  for (std::size_t k = 0; k < count; ++k) {
    std::array<char, 16> date{};
    std::snprintf(date.data(), date.size(), "%04d-%02d-%02d ", year(random), month(random),
                  day(random));
    names.push_back(date.data() + words[word(random)] + " " + std::to_string(take(random)));
  }
  return names;
}

// Names of 6 to 10 bytes from the bytes on either side of the letters'
// ranges, and bytes above 0x80 whose low seven bits are letters, so that
// what folds and what does not is tested in the first eight bytes and
// after them; a and A, z and Z make ties.
Names BoundaryByteNames(std::mt19937& random, std::size_t count) {
  static const std::string bytes = "@AZ[`az{\xC1\xE1\xFA\xDA";
  std::uniform_int_distribution<std::size_t> pick(0, bytes.size() - 1);
  std::uniform_int_distribution<std::size_t> length(6, 10);
  Names names(count);
  for (auto& name : names) {
    for (std::size_t k = length(random); k > 0; --k) {
      name += bytes[pick(random)];
    }
  }
  return names;
}

// count casings of one name, drawn at random, so that many are repeated.
Names CasingsOf(const std::string& name, std::size_t count, std::mt19937& random) {
  Names names;
  for (std::size_t k = 0; k < count; ++k) {
    std::string casing = name;
    for (char& c : casing) {
      if (random() % 2 == 0) {
        c = static_cast<char>(c - 0x20);
      }
    }
    names.push_back(casing);
  }
  return names;
}

// The sort against the procedure written out plainly, on inputs that put
// the order of equal names to the test and on the shapes that matter: the
// full 32,768, sorted, reversed, all equal, long shared prefixes. The
// whole order must agree, and every name must keep its own bytes.
TEST_F(SortTest, EveryInputComesOutInTheOrderOfThePlainProcedure) {
  std::mt19937 random(20240611);
  std::vector<std::pair<std::string, Names>> inputs;
  std::uniform_int_distribution<std::size_t> size(1, 2000);
  for (int round = 0; round < 200; ++round) {
    inputs.emplace_back("tie-heavy round " + std::to_string(round),
                        RandomNames(random, size(random)));
  }
  inputs.emplace_back("distinct, few", DistinctNames(random, 300));
  inputs.emplace_back("tie-heavy, full size", RandomNames(random, MaxSiblings));
  inputs.emplace_back("distinct, full size", DistinctNames(random, MaxSiblings));
  inputs.emplace_back("shared prefixes", SharedPrefixNames(random, 5000, 5000));
  inputs.emplace_back("shared prefixes, repeated", SharedPrefixNames(random, 5000, 1500));
  inputs.emplace_back("all equal", Names(MaxSiblings, "same"));
  inputs.emplace_back("one name in many casings", CasingsOf("siblings", 256, random));
  inputs.emplace_back("one name in many casings, more", CasingsOf("siblings", 3000, random));
  inputs.emplace_back("bytes beside the letters", BoundaryByteNames(random, 4000));
  inputs.emplace_back("dated, full size", DatedNames(random, MaxSiblings));
  for (const char* what : {"tie-heavy", "distinct"}) {
    Names sorted = std::string(what) == "distinct" ? DistinctNames(random, MaxSiblings)
                                                   : RandomNames(random, MaxSiblings);
    sorted = ReferenceOrder(sorted);
    inputs.emplace_back(std::string(what) + ", sorted", sorted);
    std::reverse(sorted.begin(), sorted.end());
    inputs.emplace_back(std::string(what) + ", reversed", sorted);
  }

  for (const auto& [what, given] : inputs) {
    const auto count = static_cast<std::int32_t>(given.size());
    FilledArray filled(given);
    std::vector<const std::uint8_t*> blocks;
    for (std::int32_t i = 1; i <= count; ++i) {
      blocks.push_back(filled.array[i].data());
    }
    SortAscending(filled.array, count);
    ASSERT_EQ(Contents(filled.array, count), ReferenceOrder(given)) << what;
    // The values moved as wholes: the same blocks, each once.
    std::vector<const std::uint8_t*> moved;
    for (std::int32_t i = 1; i <= count; ++i) {
      moved.push_back(filled.array[i].data());
    }
    std::sort(blocks.begin(), blocks.end());
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, blocks) << what;
  }
  EXPECT_EQ(ErrorState(), 0);
}

// Inputs that drive plain recursion as deep as the count. The sort comes
// through them at full size with distinct names, and, with names that
// collate equal in pairs (which the procedure itself orders), in the
// procedure's order.
TEST_F(SortTest, InputsThatDrivePlainRecursionDeepAreSortedAtFullSize) {
  const struct {
    const char* what;
    std::vector<int> (*keys)(std::size_t);
    std::size_t plain_depth;
  } cases[] = {
      {"middle maximum", MiddleMaximumKeys, MaxSiblings - 1},
      {"low pair", LowPairKeys, MaxSiblings / 2},
  };
  for (const auto& c : cases) {
    const std::vector<int> keys = c.keys(MaxSiblings);
    std::vector<int> model = keys;
    EXPECT_EQ(ReferenceSort(model, std::less<>()), c.plain_depth) << c.what;
    ASSERT_TRUE(std::is_sorted(model.begin(), model.end())) << c.what;
    Names given;
    for (const int key : keys) {
      given.push_back(FiveDigits(key));
    }
    ByteStringArray names;
    CreateArray(names, 1, MaxSiblings);
    Fill(names, given);
    SortAscending(names, 0);
    std::int32_t misplaced = 0;
    for (std::int32_t i = 1; i <= MaxSiblings; ++i) {
      misplaced += Str(names[i]) == FiveDigits(i - 1) ? 0 : 1;
    }
    EXPECT_EQ(misplaced, 0) << c.what;

    // Keys 2m and 2m + 1 as one name in two casings, at a size where the
    // plainly written procedure is quick enough to be the reference.
    constexpr std::size_t kPaired = 4096;
    std::vector<int> paired = c.keys(kPaired);
    Names paired_names;
    for (const int key : paired) {
      paired_names.push_back(FiveDigits(key / 2) + (key % 2 == 0 ? "x" : "X"));
    }
    ReferenceSort(paired, [](int x, int y) { return x / 2 < y / 2; });
    Names expected;
    for (const int key : paired) {
      expected.push_back(FiveDigits(key / 2) + (key % 2 == 0 ? "x" : "X"));
    }
    FilledArray filled(paired_names);
    SortAscending(filled.array, 0);
    EXPECT_EQ(Contents(filled.array, kPaired), expected) << c.what << ", paired";
  }
  EXPECT_EQ(ErrorState(), 0);
}

}  // namespace
}  // namespace tavrel
