/*
 * Tests how the leaf name of a directory path is taken and how the sibling directory after it is
 * chosen from a sorted name array. HostPath rewrites the "/" paths in the tables into the host's
 * form before use. The fixture resets the error state and creates a names array from 1 to
 * MaxSiblings before each test. Store then writes a sorted list into it from slot 1 onward.
 * SelectNextSibling receives the leaf, the array and a count, and the tests check its outcome, its
 * index and that the array is left unchanged.
 */
#include "command/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/directory.h"
#include "host/failure.h"
#include "support/error_state.h"
#include "support/text_helpers.h"

namespace tavrel {
namespace {

using testing::Bytes;
using testing::Str;
using testing::Wide;

using Names = std::vector<std::string>;

// Paths in these tables are written with "/". On Windows a path from the
// root gets a drive in front and every "/" becomes "\".
std::u16string HostPath(std::u16string path) {
#if TAVREL_HOST_WINDOWS
  // Only root paths get a drive: a path starting "//" is a network path and keeps its two leading
  // separators, so "/p/Beta" becomes "C:\p\Beta" while "//server/share/Dir" becomes
  // "\\server\share\Dir".
  if (path.starts_with(u"/") && !path.starts_with(u"//")) {
    path.insert(0, u"C:");
  }
  std::replace(path.begin(), path.end(), u'/', u'\\');
#endif
  return path;
}

// The leaf of a path read the same both times.
LeafName LeafOf(const std::u16string& path) { return CurrentLeafName(Wide(path), Wide(path)); }

class SelectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    testing::ResetErrorState();
    // Every slot past the stored count stays empty, so a case can only see the names it stores.
    CreateArray(names, 1, MaxSiblings);
  }
  void Store(const Names& sorted) {
    for (std::size_t k = 0; k < sorted.size(); ++k) {
      // Slot k + 1 holds sorted[k] because the array's lower bound is 1.
      Assign(names[static_cast<std::int32_t>(k) + 1], Bytes(sorted[k]));
    }
  }
  ByteStringArray names;
};

TEST_F(SelectionTest, ThePathDelimiterIsTheHosts) {
#if TAVREL_HOST_WINDOWS
  EXPECT_EQ(Str(PathDelimiter()), "\\");
#else
  EXPECT_EQ(Str(PathDelimiter()), "/");
#endif
}

// On Windows the expected leaf bytes are single-byte characters, while elsewhere they are UTF-8,
// so the same path has different byte expectations per host.
TEST_F(SelectionTest, TheLeafIsTheLastFieldAsItStandsAndLowered) {
  const struct {
    std::u16string path;
    std::string exact;
    std::string lowered;
  } cases[] = {
      {u"/parent/Beta", "Beta", "beta"},
      {u"/", "", ""},
      {u"/parent/Ann/", "", ""},
      {u"//server/share/Dir", "Dir", "dir"},
      {u"BETA", "BETA", "beta"},
      {u"", "", ""},
#if TAVREL_HOST_WINDOWS
      {u"/parent/\u00C4pfel", "\xC4pfel", "\xE4pfel"},
      {u"/parent/a/b", "b", "b"},
#else
      {u"/parent/\u00C4pfel", "\xC3\x84pfel", "\xC3\xA4pfel"},
      {u"/parent/A\\B", "A\\B", "a\\b"},  // a backslash belongs to the name
#endif
  };
  for (const auto& c : cases) {
    const LeafName leaf = LeafOf(HostPath(c.path));
    EXPECT_EQ(Str(leaf.exact), c.exact);
    EXPECT_EQ(Str(leaf.lowered), c.lowered) << c.exact;
  }
}

TEST_F(SelectionTest, TheCountComesFromTheSecondReadingAndTheFieldFromTheFirst) {
  const LeafName leaf =
      CurrentLeafName(Wide(HostPath(u"/parent/Beta")), Wide(HostPath(u"/parent")));
  // Two fields in the second reading: the second of the first is parent.
  EXPECT_EQ(Str(leaf.exact), "parent");
  EXPECT_EQ(Str(leaf.lowered), "parent");
}

constexpr SiblingOutcome kMoving = SiblingOutcome::Moving;
constexpr SiblingOutcome kLoopingBack = SiblingOutcome::LoopingBack;
constexpr SiblingOutcome kNotFound = SiblingOutcome::NotFound;

// One row of the selection table; the path is rewritten by HostPath and sorted is stored from slot
// 1.
struct SelectionCase {
  const char* what;
  std::u16string path;
  Names sorted;
  SiblingOutcome outcome;
  // A 1-based slot number, so a loop back to the start is index 1.
  std::int32_t index;  // only for a sibling found
};

const std::vector<SelectionCase>& Cases() {
  // Built on first call and kept, so each test that calls Cases() reuses the same table.
  static const std::vector<SelectionCase> cases = {
      {"moving", u"/p/Beta", {"Alpha", "Beta", "Gamma"}, kMoving, 3},
      {"wrapping", u"/p/Gamma", {"Alpha", "Beta", "Gamma"}, kLoopingBack, 1},
      {"solo", u"/p/Solo", {"Solo"}, kLoopingBack, 1},
      {"root", u"/", {"Alpha", "Beta"}, kNotFound, 0},
      {"count 0", u"/p/Beta", {}, kNotFound, 0},
      {"missing", u"/p/Delta", {"Alpha", "Beta"}, kNotFound, 0},
      {"BETA against Beta", u"/p/BETA", {"Alpha", "Beta", "Gamma"}, kMoving, 3},
      {"network path", u"//server/share/Dir", {"alpha", "dir", "zed"}, kMoving, 3},
      {"no separator", u"BETA", {"Alpha", "Beta", "Gamma"}, kMoving, 3},
      {"from beta with Beta beside it", u"/p/beta", {"Alpha", "Beta", "beta", "Gamma"}, kMoving, 4},
      {"from Beta with beta beside it", u"/p/Beta", {"Alpha", "Beta", "beta", "Gamma"}, kMoving, 3},
      {"BETA lowers like both", u"/p/BETA", {"Alpha", "Beta", "beta", "Gamma"}, kMoving, 3},
      {"lowering alike elsewhere", u"/p/Gamma", {"Beta", "beta", "Gamma"}, kLoopingBack, 1},
#if TAVREL_HOST_WINDOWS
      {"capital outside A to Z", u"/p/\u00C4pfel", {"Birne", "\xC4pfel", "\xE9t\xE9"}, kMoving, 3},
      {"euro", u"/p/\u20AC", {"Alpha", "\x80", "\x87"}, kMoving, 3},
      {"double dagger beside the euro", u"/p/\u2021", {"Alpha", "\x80", "\x87"}, kLoopingBack, 1},
      {"small non-ASCII", u"/p/\u00E4pfel", {"Birne", "\xE4pfel", "\xFC"}, kMoving, 3},
      {"lowered small non-ASCII", u"/p/\u00E4PFEL", {"Birne", "\xE4pfel"}, kLoopingBack, 1},
#else
      {"capital outside A to Z",
       u"/p/\u00C4pfel",
       {"Birne", "\xC3\x84pfel", "\xC3\xBC"},
       kMoving,
       3},
      {"table byte 0x80", u"/p/\xDC80", {"Alpha", "\x80", "\x87"}, kMoving, 3},
      {"byte 0x87 beside 0x80", u"/p/\xDC87", {"Alpha", "\x80", "\x87"}, kLoopingBack, 1},
      {"table byte in UTF-8", u"/p/\u010E", {"\xC4\x84", "\xC4\x8E"}, kLoopingBack, 1},
      {"small non-ASCII", u"/p/\u00E4pfel", {"Birne", "\xC3\xA4pfel", "\xC3\xBC"}, kMoving, 3},
      {"lowered small non-ASCII", u"/p/\u00E4PFEL", {"Birne", "\xC3\xA4pfel"}, kLoopingBack, 1},
#endif
  };
  return cases;
}

TEST_F(SelectionTest, ChoosesTheSiblingAfterTheCurrentDirectory) {
  for (const SelectionCase& c : Cases()) {
    // The array is created again for each case, because a shorter case would otherwise leave names
    // from a longer earlier case in its slots.
    ReleaseArray(names);
    CreateArray(names, 1, MaxSiblings);
    Store(c.sorted);
    const auto count = static_cast<std::int32_t>(c.sorted.size());
    const SiblingChoice choice = SelectNextSibling(LeafOf(HostPath(c.path)), names, count);
    EXPECT_EQ(static_cast<int>(choice.outcome), static_cast<int>(c.outcome)) << c.what;
    // The index is compared only when a sibling is found, because the table gives no meaningful
    // index for NotFound.
    if (c.outcome != kNotFound) {
      EXPECT_EQ(choice.index, c.index) << c.what;
    }
    // Selection must only read the array; every counted slot still holds its stored name.
    for (std::int32_t i = 1; i <= count; ++i) {
      EXPECT_EQ(Str(names[i]), c.sorted[static_cast<std::size_t>(i - 1)]) << c.what;
    }
  }
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(SelectionTest, OnlyTheCountedElementsAreLookedAt) {
  Store({"Alpha", "Beta", "Gamma"});
  const LeafName gamma = LeafOf(HostPath(u"/p/Gamma"));
  // Gamma sits in slot 3, so counts of 0 and 2 hide it and nothing is found.
  EXPECT_EQ(SelectNextSibling(gamma, names, 0).outcome, kNotFound);
  EXPECT_EQ(SelectNextSibling(gamma, names, 2).outcome, kNotFound);
  // With a count of 2, Beta is the last counted name, so the choice wraps back to slot 1.
  const SiblingChoice beta = SelectNextSibling(LeafOf(u"Beta"), names, 2);
  EXPECT_EQ(beta.outcome, kLoopingBack);
  EXPECT_EQ(beta.index, 1);
}

TEST_F(SelectionTest, ACountBeyondTheArrayStopsAtItsLastElement) {
  ByteStringArray three;
  CreateArray(three, 1, 3);
  Assign(three[3], Literal("Gamma"));
  // The count exceeds the array's upper bound of 3, yet Gamma in slot 3 is still found as the last
  // element and the choice wraps to slot 1.
  const SiblingChoice choice = SelectNextSibling(LeafOf(u"Gamma"), three, MaxSiblings);
  EXPECT_EQ(choice.outcome, kLoopingBack);
  EXPECT_EQ(choice.index, 1);
  ByteStringArray without_storage;
  // An array that was never created gives NotFound whatever count is passed.
  EXPECT_EQ(SelectNextSibling(LeafOf(u""), without_storage, 3).outcome, kNotFound);
}

}  // namespace
}  // namespace tavrel
