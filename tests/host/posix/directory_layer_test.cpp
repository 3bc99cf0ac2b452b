// The POSIX layer's stand-ins for the Windows directory operations, called
// directly: find data, supported patterns and last-error codes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>

#include <map>
#include <string>

#include "host/platform.h"
#include "host/posix/last_error.h"
#include "support/directory_tree.h"

namespace tavrel {
namespace {

using testing::DirectoryTest;
using testing::Native;
using testing::TempTree;
namespace fs = std::filesystem;

class PosixDirectoryLayerTest : public DirectoryTest {
protected:
  Platform& layer = NativePlatform();
  TempTree tree;

  // Every entry the layer delivers for pattern, with its attribute word;
  // the last-error code after the search that gave none.
  std::map<std::u16string, std::uint32_t> Entries(const std::u16string& pattern) {
    std::map<std::u16string, std::uint32_t> entries;
    DirEntryInfo data{};
    layer.SetLastError(0);
    const Handle search = layer.FindFirstFileW(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) {
      code = layer.GetLastError();
      return entries;
    }
    do {
      entries[data.cFileName] = data.dwFileAttributes;
    } while (layer.FindNextFileW(search, &data));
    EXPECT_EQ(layer.GetLastError(), posix::ERROR_NO_MORE_FILES);
    EXPECT_TRUE(layer.FindClose(search));
    return entries;
  }

  std::uint32_t code = 0;
};

// The attribute word holds the hidden and directory bits that a selection
// reads, and nothing else: a plain file or a link to one has none.
TEST_F(PosixDirectoryLayerTest, AttributesComeFromTheNameAndTheTypeBehindLinks) {
  tree.Folder("Alpha");
  tree.Folder(".config");
  tree.File("notes.txt");
  tree.File(".profile");
  tree.Link("ToAlpha", "Alpha");
  tree.Link(".ToAlpha", "Alpha");
  tree.Link("ToNotes", "notes.txt");
  tree.Link("Dangling", "nowhere");
  const std::map<std::u16string, std::uint32_t> expected = {
      {u".", FILE_ATTRIBUTE_DIRECTORY},
      {u"..", FILE_ATTRIBUTE_DIRECTORY},
      {u"Alpha", FILE_ATTRIBUTE_DIRECTORY},
      {u".config", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {u"notes.txt", 0},
      {u".profile", FILE_ATTRIBUTE_HIDDEN},
      {u"ToAlpha", FILE_ATTRIBUTE_DIRECTORY},
      {u".ToAlpha", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN},
      {u"ToNotes", 0},
      {u"Dangling", 0},
  };
  EXPECT_EQ(Entries(Native(tree.root() / "*.*")), expected);
}

// Names of every length a folder takes, ASCII and not, come whole and
// end at their terminator, though one record serves for them all and
// longer names have been in it before.
TEST_F(PosixDirectoryLayerTest, NamesOfEveryLengthComeWholeAndTerminated) {
  const std::string cycle = "abcdefghijklmnopqrstuvwxyz0123456789-_.~ ";
  std::map<std::u16string, std::uint32_t> expected = {{u".", FILE_ATTRIBUTE_DIRECTORY},
                                                      {u"..", FILE_ATTRIBUTE_DIRECTORY}};
  const auto add = [&](const std::string& name, const std::u16string& listed) {
    tree.Folder(name);
    expected[listed] = FILE_ATTRIBUTE_DIRECTORY | (name[0] == '.' ? FILE_ATTRIBUTE_HIDDEN : 0);
  };
  for (std::size_t length = 1; length <= 255; ++length) {
    std::string name;
    for (std::size_t k = 0; k < length; ++k) {
      name += cycle[((k * 7) + length) % (cycle.size() - 1)];  // no space at the end
    }
    add(name, std::u16string(name.begin(), name.end()));
  }
  // A letter in UTF-8 and a byte that is not UTF-8, at places around
  // eight-byte blocks.
  for (const std::size_t lead : {0U, 1U, 3U, 6U, 7U, 8U, 9U, 15U, 16U, 17U}) {
    add(std::string(lead, 'x') + "\xC3\xA9y", std::u16string(lead, u'x') + u"\u00E9y");
    add(std::string(lead, 'z') + "\xE9", std::u16string(lead, u'z') + u"\xDCE9");
  }
  EXPECT_EQ(Entries(Native(tree.root() / "*.*")), expected);
}

TEST_F(PosixDirectoryLayerTest, OnlyPatternsThatMatchEveryEntryAreSupported) {
  tree.Folder("sub/inner");
  const std::u16string root = Native(tree.root());
  fs::current_path(tree.root());
  const std::map<std::u16string, std::uint32_t> sub = {{u".", FILE_ATTRIBUTE_DIRECTORY},
                                                       {u"..", FILE_ATTRIBUTE_DIRECTORY},
                                                       {u"inner", FILE_ATTRIBUTE_DIRECTORY}};
  for (const std::u16string& pattern :
       {root + u"/sub/*.*", root + u"/sub/*", root + u"/sub//*.*", std::u16string(u"sub/*"),
        std::u16string(u"sub/inner/../*.*")}) {
    EXPECT_EQ(Entries(pattern), sub) << ::testing::PrintToString(pattern);
  }
  fs::current_path(tree.root() / "sub");
  EXPECT_EQ(Entries(u"*.*"), sub);
  EXPECT_EQ(Entries(u"*"), sub);
  EXPECT_EQ(Entries(u"/*.*").count(u"tmp"), 1U);

  for (const char16_t* pattern : {u"inner", u"in*", u"*.txt", u"?", u"*\\", u"sub\\*.*"}) {
    code = 0;
    EXPECT_TRUE(Entries(pattern).empty()) << ::testing::PrintToString(pattern);
    EXPECT_EQ(code, posix::ERROR_INVALID_NAME) << ::testing::PrintToString(pattern);
  }
}

TEST_F(PosixDirectoryLayerTest, AFolderThatCannotBeListedGivesTheCodeOfItsCause) {
  tree.File("plain");
  const struct {
    const char* folder;
    std::uint32_t code;
  } cases[] = {
      {"missing", posix::ERROR_FILE_NOT_FOUND},
      {"missing/deeper", posix::ERROR_FILE_NOT_FOUND},
      {"plain", posix::ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    code = 0;
    EXPECT_TRUE(Entries(Native(tree.root() / c.folder / "*.*")).empty()) << c.folder;
    EXPECT_EQ(code, c.code) << c.folder;
    layer.SetLastError(0);
    EXPECT_FALSE(layer.SetCurrentDirectoryW(Native(tree.root() / c.folder).c_str()));
    EXPECT_EQ(layer.GetLastError(), c.code) << c.folder;
  }
}

// Root passes every permission check, so the checks run in a child that
// has given root up.
TEST_F(PosixDirectoryLayerTest, AFolderWithoutPermissionGivesAccessDenied) {
  const fs::path locked = tree.Folder("locked");
  fs::permissions(locked, fs::perms::none);
  const auto check = [&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      std::_Exit(3);
    }
    code = 0;
    const bool listed_nothing = Entries(Native(locked / "*.*")).empty();
    const bool listing_denied = code == 5U;
    layer.SetLastError(0);
    const bool not_entered = !layer.SetCurrentDirectoryW(Native(locked).c_str());
    const bool change_denied = layer.GetLastError() == 5U;
    std::_Exit(listed_nothing && listing_denied && not_entered && change_denied ? 0 : 1);
  };
  EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
  fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(PosixDirectoryLayerTest, TheCurrentDirectoryReportsTheSizeItNeedsWhenTooLong) {
  fs::current_path(tree.root());
  const std::u16string path = Native(fs::current_path());
  const auto length = static_cast<std::uint32_t>(path.size());
  char16_t buffer[1024] = {u'#', u'#'};
  layer.SetLastError(0);
  EXPECT_EQ(layer.GetCurrentDirectoryW(length, buffer), length + 1);
  EXPECT_EQ(buffer[0], u'#');
  EXPECT_EQ(layer.GetCurrentDirectoryW(length + 1, buffer), length);
  EXPECT_EQ(std::u16string(buffer), path);
  EXPECT_EQ(layer.GetLastError(), 0U);
}

}  // namespace
}  // namespace tavrel
