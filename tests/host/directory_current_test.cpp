// Reading and changing the current directory, over scripted calls and on
// real folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/directory.h"
#include "host/failure.h"
#include "support/directory_tree.h"
#include "support/error_state.h"
#include "support/forwarding_platform.h"
#include "support/text_helpers.h"

namespace tavrel {
namespace {

using testing::DirectoryTest;
using testing::kSeparator;
using testing::Native;
using testing::Str;
using testing::TempTree;
using testing::Wide;
using testing::WidePath;
namespace fs = std::filesystem;

// Scripts the current directory that the system reports (one path per
// read, the last one repeated) and the outcome of directory changes, and
// logs what the service asks for.
class ScriptedDirectory : public testing::ForwardingPlatform {
public:
  // Logs the size it is offered and answers with paths[min(reads, count) - 1], so later reads walk
  // through the list and keep the last path. A path that does not fit is not copied, and the call
  // returns the size needed with its terminator. For example, a 260-unit path offered 260 returns
  // 261.
  std::uint32_t GetCurrentDirectoryW(std::uint32_t size, char16_t* buffer) noexcept override {
    sizes.push_back(size);
    const std::u16string& path = paths[std::min(sizes.size(), paths.size()) - 1];
    const auto length = static_cast<std::uint32_t>(path.size());
    // The code is set even on a successful read, so tests can check that a leftover code alone
    // fails the read.
    if (read_code != 0) {
      SetLastError(read_code);
    }
    if (length >= size) {
      return length + 1;
    }
    std::memcpy(buffer, path.c_str(), (path.size() + 1) * sizeof(char16_t));
    return length;
  }

  bool SetCurrentDirectoryW(const char16_t* path) noexcept override {
    changes.emplace_back(path);
    if (change_code != 0) {
      SetLastError(change_code);
    }
    return change_succeeds;
  }

  // Refusing here lets a test make every buffer CurrentDirectory asks for fail.
  void* Allocate(std::size_t bytes) noexcept override {
    return refuse_storage ? nullptr : target_.Allocate(bytes);
  }

  std::vector<std::u16string> paths = {u"C:\\Work"};
  std::uint32_t read_code = 0;
  bool change_succeeds = true;
  std::uint32_t change_code = 0;
  bool refuse_storage = false;
  std::vector<std::uint32_t> sizes;
  std::vector<std::u16string> changes;
};

class ScriptedDirectoryTest : public ::testing::Test {
protected:
  void SetUp() override { testing::ResetErrorState(); }
  ScriptedDirectory platform;
  PlatformOverride use{platform};
};

// Traced: 259 units fit the first 260-unit buffer, so there is one read. 260 units get 261 back,
// so there is a second read of 261. long_path is 300 units, so the reads are 260 then 301.
// longer_path is 400 units and only appears on the second read, so a third read is made with 401.
TEST_F(ScriptedDirectoryTest, APathLongerThanTheBufferIsReadAgainWhole) {
  const std::u16string long_path = u"C:\\" + std::u16string(297, u'x');
  const std::u16string longer_path = long_path + u"\\" + std::u16string(99, u'y');
  const struct {
    std::vector<std::u16string> paths;
    std::vector<std::uint32_t> sizes;
  } cases[] = {
      {{std::u16string(259, u'p')}, {260}},
      {{std::u16string(260, u'p')}, {260, 261}},
      {{long_path}, {260, 301}},
      // The directory changes between the reads and outgrows the new buffer.
      {{long_path, longer_path}, {260, 301, 401}},
  };
  for (const auto& c : cases) {
    platform.paths = c.paths;
    platform.sizes.clear();
    EXPECT_EQ(Str(CurrentDirectory(Wide(u""))), c.paths.back());
    EXPECT_EQ(platform.sizes, c.sizes);
  }
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(ScriptedDirectoryTest, ExhaustedStorageGivesAnEmptyPathAndRecordsNothing) {
  const WideString drive = Wide(u"");
  platform.refuse_storage = true;
  // The short path fits the first buffer, and the 400-unit one would need a second. Both still
  // come back empty when storage is refused.
  for (const std::u16string& path : {std::u16string(u"C:\\Work"), std::u16string(400, u'p')}) {
    platform.paths = {path};
    EXPECT_TRUE(CurrentDirectory(drive).empty());
  }
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(ScriptedDirectoryTest, ALastErrorCodeFailsTheReadEvenWhenTheCallSucceeds) {
  const struct {
    std::uint32_t code;
    std::uint8_t number;
  } cases[] = {{2, 53}, {3, 76}, {5, 70}, {87, 5}, {1, 75}, {122, 75}};
  for (const auto& c : cases) {
    testing::ResetErrorState();
    platform.read_code = c.code;
    EXPECT_TRUE(CurrentDirectory(Wide(u"")).empty()) << "code " << c.code;
    EXPECT_EQ(ErrorState(), c.number) << "code " << c.code;
  }
}

TEST_F(ScriptedDirectoryTest, AnotherDriveIsNotSupported) {
  // The drive is refused before any read, so no buffer size is logged.
  EXPECT_TRUE(CurrentDirectory(Wide(u"D:")).empty());
  EXPECT_EQ(ErrorState(), 75);
  EXPECT_TRUE(platform.sizes.empty());
}

// Cutting happens first, so a wildcard past unit 255 is dropped and never seen by the check. For
// example, a255 + "?" asks the system for a255 alone.
TEST_F(ScriptedDirectoryTest, PathsAreCutTo255UnitsBeforeTheWildcardCheck) {
  const std::u16string a255(255, u'a');
  const struct {
    std::u16string given;
    std::u16string asked;
  } cases[] = {
      {u"..", u".."},
      {std::u16string(300, u'a'), a255},
      {a255 + u"?", a255},
      {a255 + u"*\\x", a255},
  };
  for (const auto& c : cases) {
    platform.changes.clear();
    ChangeDirectory(Wide(c.given));
    EXPECT_EQ(platform.changes, std::vector<std::u16string>{c.asked});
  }
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(ScriptedDirectoryTest, AWildcardIsRefusedWith76WithoutCallingTheSystem) {
  for (const char16_t* path : {u"?", u"*", u"Gamma?", u"..\\*", u"a*b?c", u"C:\\x\\y?z"}) {
    testing::ResetErrorState();
    ChangeDirectory(Wide(path));
    EXPECT_EQ(ErrorState(), 76) << ::testing::PrintToString(std::u16string(path));
  }
  // 254 units plus "?" make 255, so the wildcard survives the cut and is refused.
  ChangeDirectory(Wide(std::u16string(254, u'a') + u"?"));
  EXPECT_EQ(ErrorState(), 76);
  EXPECT_TRUE(platform.changes.empty());
}

TEST_F(ScriptedDirectoryTest, AFailedChangeRecordsTheTableNumberWith76For53) {
  const struct {
    bool succeeds;
    std::uint32_t code;
    std::uint8_t number;
  } cases[] = {
      {false, 2, 76},   {false, 18, 76},  {false, 3, 76},  {false, 5, 70},
      {false, 32, 70},  {false, 87, 5},   {false, 15, 68}, {false, 21, 71},
      {false, 123, 75}, {false, 267, 75}, {true, 2, 76},  // succeeded, but left a last-error code
      {true, 0, 0},     {false, 0, 0},                    // no code: counted as success either way
  };
  // Code 2 records 76 here, unlike 53 when reading. The last-error code alone decides: a success
  // with code 2 still records 76, and a failure with no code records nothing.
  for (const auto& c : cases) {
    testing::ResetErrorState();
    platform.change_succeeds = c.succeeds;
    platform.change_code = c.code;
    ChangeDirectory(Wide(u"Gamma"));
    EXPECT_EQ(ErrorState(), c.number) << "code " << c.code;
  }
}

// The path as the system reports it once it is current: resolved through
// any link on POSIX, as written on Windows.
fs::path Reported(const fs::path& path) {
#if TAVREL_HOST_POSIX
  return fs::canonical(path);
#else
  return path;
#endif
}

class RealDirectoryTest : public DirectoryTest {
protected:
  TempTree tree;
};

TEST_F(RealDirectoryTest, ASubdirectoryHasNoTrailingSeparatorAndTheRootHasOne) {
  const fs::path alpha = tree.Folder("Alpha");
  ChangeDirectory(WidePath(alpha));
  const std::u16string in_alpha = Str(CurrentDirectory(Wide(u"")));
  EXPECT_EQ(in_alpha, Native(Reported(alpha)));
  // The path ends with the last letter of "Alpha", not a separator.
  EXPECT_EQ(in_alpha.back(), u'a');

  ChangeDirectory(Wide(u".."));
  EXPECT_EQ(Str(CurrentDirectory(Wide(u""))), Native(Reported(tree.root())));

  const std::u16string root = Native(fs::current_path().root_path());
  ChangeDirectory(Wide(root));
  EXPECT_EQ(Str(CurrentDirectory(Wide(u""))), root);
  EXPECT_EQ(root.back(), kSeparator);
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(RealDirectoryTest, DotDotAtTheRootLeavesTheRootCurrent) {
  const std::u16string root = Native(fs::current_path().root_path());
  ChangeDirectory(Wide(root));
  // ".." from the root is no error and leaves the root current.
  ChangeDirectory(Wide(u".."));
  EXPECT_EQ(Str(CurrentDirectory(Wide(u""))), root);
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(RealDirectoryTest, AMissingDirectoryRecords76AndChangesNothing) {
  const fs::path start = tree.Folder("Start");
  ChangeDirectory(WidePath(start));
  const std::u16string before = Str(CurrentDirectory(Wide(u"")));
  // The system reports a missing last component and a missing folder on the
  // way differently (codes 2 and 3 on Windows); both are recorded as 76.
  for (const fs::path& missing :
       {tree.root() / "missing", tree.root() / "missing" / "deeper", fs::path("missing")}) {
    testing::ResetErrorState();
    ChangeDirectory(WidePath(missing));
    EXPECT_EQ(ErrorState(), 76) << missing;
    EXPECT_EQ(Str(CurrentDirectory(Wide(u""))), before);
  }
}

TEST_F(RealDirectoryTest, AWildcardLeavesTheRealDirectoryAsItWas) {
  tree.Folder("Gamma");
  ChangeDirectory(WidePath(tree.root()));
  const std::u16string before = Str(CurrentDirectory(Wide(u"")));
  // "Gamm?" would match the existing Gamma as a pattern, yet it is refused before any change is
  // made.
  ChangeDirectory(Wide(u"Gamm?"));
  EXPECT_EQ(ErrorState(), 76);
  EXPECT_EQ(Str(CurrentDirectory(Wide(u""))), before);
}

TEST_F(RealDirectoryTest, ADeepDirectoryIsReportedWhole) {
  fs::path deep = tree.root();
  std::vector<std::u16string> steps;
  // Six steps of 60 units plus their separators take the path past 360 units. That is longer than
  // the first 260-unit buffer, so the read must be made again.
  for (char16_t letter = u'a'; letter < u'a' + 6; ++letter) {
    steps.emplace_back(60, letter);
    deep /= steps.back();
  }
  fs::create_directories(deep);
  // Changing one step at a time keeps each path handed to ChangeDirectory at 60 units, within the
  // 255-unit cut.
  ChangeDirectory(WidePath(tree.root()));
  for (const std::u16string& step : steps) {
    ChangeDirectory(Wide(step));
  }
  ASSERT_EQ(ErrorState(), 0);
  const std::u16string reported = Str(CurrentDirectory(Wide(u"")));
  EXPECT_GT(reported.size(), 360U);
  EXPECT_EQ(reported, Native(Reported(deep)));
  EXPECT_EQ(ErrorState(), 0);
}

}  // namespace
}  // namespace tavrel
