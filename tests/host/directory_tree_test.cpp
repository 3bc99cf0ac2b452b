// Listings of real folders through the build's own platform layer.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/directory.h"
#include "host/failure.h"
#include "support/directory_tree.h"
#include "support/find_records.h"
#include "support/text_helpers.h"

#if TAVREL_HOST_WINDOWS
#include <windows.h>
#endif

namespace tavrel {
namespace {

using testing::DirectoryTest;
using testing::Garbage;
using testing::IsZero;
using testing::kSeparator;
using testing::ListAll;
using testing::MarkHidden;
using testing::Str;
using testing::TempTree;
using testing::Wide;
using testing::WidePath;
using Names = std::set<std::u16string>;
namespace fs = std::filesystem;

#if TAVREL_HOST_WINDOWS
// Sets the hidden, system or read-only attribute of an entry; Wine keeps
// them in the Linux file's extended attributes.
void MarkWith(const fs::path& path, std::uint32_t attribute) {
  // A failed ASSERT here returns only from this helper and marks the test as failed; SetUp itself
  // carries on with the next entry.
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), attribute)) << path;
}
#endif

// A parent folder with every kind of sibling that the listing tells apart.
class TreeListingTest : public DirectoryTest {
protected:
  // The base SetUp runs first, then the tree gets one entry of each kind that admission tells
  // apart: plain folders, hidden folders, a hidden file, an ordinary file, a link to a folder and
  // a link to a file. On Windows it also gets folders marked hidden, system and read-only. The
  // earlier failure is recorded last, so later checks can show that listing left it alone.
  void SetUp() override {
    DirectoryTest::SetUp();
    // One name holds non-ASCII letters and a space, which must come back unchanged from the
    // listing.
    for (const char16_t* name : {u"Alpha", u"Beta", u"G\u00e4mma \u00fcn\u00ef", u"Empty"}) {
      tree.Folder(name);
    }
    // These names begin like the dot entries, yet they are expected in hidden_, so they must not
    // be dropped along with "." and "..".
    for (const char16_t* name : {u".hidden", u"..odd", u".x"}) {
      MarkHidden(tree.Folder(name));
    }
    tree.File("file.txt");
    tree.File(".profile");
    MarkHidden(tree.root() / ".profile");
    // Link should be listed as a subdirectory, and FileLink as a file.
    tree.Link("Link", "Alpha");
    tree.Link("FileLink", "file.txt");
#if TAVREL_HOST_WINDOWS
    // Secret joins hidden_, Sys is admitted only when the selection has the system bit, and
    // ReadOnly stays among the visible subdirectories.
    MarkWith(tree.Folder("Secret"), FILE_ATTRIBUTE_HIDDEN);
    MarkWith(tree.Folder("Sys"), FILE_ATTRIBUTE_SYSTEM);
    MarkWith(tree.Folder("ReadOnly"), FILE_ATTRIBUTE_READONLY);
#endif
    RecordError(62);  // an earlier failure, which listing must leave alone
  }

  TempTree tree;
  // These are the names that selection 0x90 should give: every folder that is neither hidden nor
  // system, including the folder link.
  const Names subdirectories_ = {
      u"Alpha",    u"Beta", u"G\u00e4mma \u00fcn\u00ef", u"Link", u"Empty",
#if TAVREL_HOST_WINDOWS
      u"ReadOnly",
#endif
  };
  // These are what the hidden bit 0x02 adds on top of 0x10: the hidden folders and also the hidden
  // file .profile.
  const Names hidden_ = {
      u".hidden", u"..odd", u".x", u".profile",
#if TAVREL_HOST_WINDOWS
      u"Secret",
#endif
  };
  const Names files_ = {u"file.txt", u"FileLink"};
};

// The result is a copy of a with b's names added; a name found in both appears once, because Names
// is a set.
Names Union(const Names& a, const Names& b) {
  Names both = a;
  both.insert(b.begin(), b.end());
  return both;
}

// The pattern is relative, so the directory is changed first. Each record must carry the returned
// name, and the last record must be all zeros.
TEST_F(TreeListingTest, TheRunsSelectionGivesExactlyTheVisibleSubdirectories) {
  ChangeDirectory(WidePath(tree.root()));
  Names listed;
  DirEntryInfo record = Garbage();
  for (WideString name = ListFirst(Wide(u"*.*"), 0x90, &record); !name.empty();
       name = ListNext(&record)) {
    const std::u16string text = Str(name);
    listed.insert(text);
    EXPECT_EQ(std::u16string(record.cFileName), text);
    const std::uint32_t attributes = record.dwFileAttributes;
    EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0U) << ::testing::PrintToString(text);
#if TAVREL_HOST_WINDOWS
    // The system's attribute word comes whole, bits that nothing reads
    // included: a link is a reparse point.
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0, text == u"Link")
        << ::testing::PrintToString(text);
#endif
  }
  EXPECT_EQ(listed, subdirectories_);
  EXPECT_TRUE(IsZero(record));
  EXPECT_EQ(ErrorState(), 62);
}

// With 0x82 only hidden non-folders come back, so .profile alone. 0x80 without other kept bits
// acts like 0 and gives only ordinary files. 0x02 adds the hidden file but no folders.
TEST_F(TreeListingTest, OtherSelectionsAdmitHiddenEntriesAndFiles) {
  const struct {
    std::uint32_t selection;
    Names admitted;
  } cases[] = {
      {0x92, Union(subdirectories_, hidden_)},
      {0x82, {u".profile"}},
      {0x12, Union(Union(subdirectories_, hidden_), files_)},
      {0x00, files_},
      {0x80, files_},
      {0x02, Union(files_, {u".profile"})},
  };
  // The pattern is absolute, so it does not depend on the current directory.
  const WideString pattern = WidePath(tree.root() / "*.*");
  for (const auto& c : cases) {
    EXPECT_EQ(ListAll(pattern, c.selection), c.admitted) << "selection " << std::hex << c.selection;
  }
  EXPECT_EQ(ErrorState(), 62);
}

#if TAVREL_HOST_WINDOWS
// The tree has no system file, so 0x84 admits nothing, while 0x94 adds Sys to the visible folders.
TEST_F(TreeListingTest, SystemEntriesNeedTheSystemBit) {
  const WideString pattern = WidePath(tree.root() / "*.*");
  EXPECT_EQ(ListAll(pattern, 0x94), Union(subdirectories_, {u"Sys"}));
  EXPECT_EQ(ListAll(pattern, 0x84), Names{});
}

// A bare drive name is widened to drive plus "*.*", so after the directory change it lists the
// tree root.
TEST_F(TreeListingTest, ADriveLetterWithAColonListsThatDrivesCurrentDirectory) {
  ChangeDirectory(WidePath(tree.root()));
  const std::u16string drive = tree.root().root_name().u16string();
  EXPECT_EQ(ListAll(Wide(drive), 0x90), subdirectories_);
}
#endif

// A trailing separator gets "*.*" added to it, so the folder's contents are listed.
TEST_F(TreeListingTest, APatternEndingInASeparatorListsThatFolder) {
  std::u16string folder = tree.root().u16string();
  folder += kSeparator;
  EXPECT_EQ(ListAll(Wide(folder), 0x90), subdirectories_);
  EXPECT_EQ(ErrorState(), 62);
}

// Even 0x96, which admits hidden and system folders, gives nothing here: the dot entries are never
// admitted, and both calls leave a zeroed record.
TEST_F(TreeListingTest, AFolderWithOnlyDotAndDotDotGivesNothing) {
  DirEntryInfo record = Garbage();
  EXPECT_TRUE(ListFirst(WidePath(tree.root() / "Empty" / "*.*"), 0x96, &record).empty());
  EXPECT_TRUE(IsZero(record));
  record = Garbage();
  EXPECT_TRUE(ListNext(&record).empty());
  EXPECT_TRUE(IsZero(record));
  EXPECT_EQ(ErrorState(), 62);
}

TEST_F(TreeListingTest, AMissingFolderGivesNothingAndRecordsNothing) {
  DirEntryInfo record = Garbage();
  EXPECT_TRUE(ListFirst(WidePath(tree.root() / "missing" / "*.*"), 0x90, &record).empty());
  EXPECT_TRUE(IsZero(record));
  EXPECT_EQ(ErrorState(), 62);
}

// A second ListFirst with the same pattern restarts the search and gives the same first name
// again.
TEST_F(TreeListingTest, ListFirstStartsAgainAndAnEmptyPatternContinues) {
  const WideString pattern = WidePath(tree.root() / "*.*");
  const std::u16string first = Str(ListFirst(pattern, 0x90, nullptr));
  ASSERT_FALSE(first.empty());
  EXPECT_FALSE(ListNext(nullptr).empty());
  EXPECT_EQ(Str(ListFirst(pattern, 0x90, nullptr)), first);

  // The rest, with a selection that would admit files only: the open search
  // keeps its own.
  Names listed = {first};
  // An empty pattern keeps stepping the open search with its stored selection 0x90. The loop ends
  // at the empty name, after which the search is closed and ListNext gives nothing.
  for (WideString name = ListFirst(Wide(u""), 0, nullptr); !name.empty();
       name = ListFirst(Wide(u""), 0, nullptr)) {
    listed.insert(Str(name));
  }
  EXPECT_EQ(listed, subdirectories_);
  EXPECT_TRUE(ListNext(nullptr).empty());
}

// This test uses the bare fixture without a tree and lists the root of the current path directly.
TEST_F(DirectoryTest, TheRootListsItsSubdirectoriesWithoutDotEntries) {
  const std::u16string root = fs::current_path().root_path().u16string();
  const Names listed = ListAll(Wide(root), 0x90);
  EXPECT_FALSE(listed.empty());
  EXPECT_EQ(listed.count(u"."), 0U);
  EXPECT_EQ(listed.count(u".."), 0U);
  EXPECT_EQ(listed.count(u"tmp"), 1U);
}

}  // namespace
}  // namespace tavrel
