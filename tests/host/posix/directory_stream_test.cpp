// The directory stream under the POSIX directory layer: every entry of a
// folder exactly once, with its length and type, across as many reads of
// the system as the folder needs; and how a listing ends. Built once for
// each stream: the one on Linux's records and the one through readdir.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "host/posix/directory_stream.h"
#include "support/temp_folder.h"

namespace tavrel::posix {
namespace {

namespace fs = std::filesystem;

class DirectoryStreamTest : public ::testing::Test {
protected:
  fs::path root = testing::NewTempFolder(fs::temp_directory_path(), "tavrel-stream");

  ~DirectoryStreamTest() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Every entry of folder by name, with its type; fails the test on a
  // name given twice, a wrong length, or a listing that ends in error.
  static std::map<std::string, unsigned char> ListAll(const fs::path& folder) {
    std::map<std::string, unsigned char> entries;
    DirectoryStream* stream = OpenDirectoryStream(folder.c_str());
    EXPECT_NE(stream, nullptr) << std::strerror(errno);
    if (stream == nullptr) {
      return entries;
    }
    StreamEntry entry;
    while (ReadDirectoryStream(*stream, entry)) {
      EXPECT_EQ(entry.length, std::strlen(entry.name));
      EXPECT_TRUE(entries.emplace(entry.name, entry.type).second) << "twice: " << entry.name;
    }
    EXPECT_EQ(errno, 0) << std::strerror(errno);
    CloseDirectoryStream(stream);
    return entries;
  }
};

// The type that the stream gives, unless the file system leaves it
// unknown, agrees with lstat.
unsigned char TypeOf(const fs::path& path) {
  struct stat status{};
  if (lstat(path.c_str(), &status) != 0) {
    return DT_UNKNOWN;
  }
  if (S_ISDIR(status.st_mode)) {
    return DT_DIR;
  }
  return S_ISLNK(status.st_mode) ? DT_LNK : DT_REG;
}

TEST_F(DirectoryStreamTest, GivesEveryEntryOnceWithItsLengthAndType) {
  ASSERT_FALSE(root.empty());
  // Long names, so that the records fill the buffer many times over.
  std::map<std::string, unsigned char> expected{{".", DT_DIR}, {"..", DT_DIR}};
  for (int k = 0; k < 1500; ++k) {
    const std::string name =
        std::to_string(k) + std::string(static_cast<std::size_t>(k % 240), 'n');
    const fs::path path = root / name;
    if (k % 3 == 0) {
      fs::create_directory(path);
    } else if (k % 3 == 1) {
      std::ofstream{path};
    } else {
      fs::create_symlink("0", path);
    }
    expected[name] = TypeOf(path);
  }
  const std::string utf8 = "\xC3\x84pfel \xE2\x82\xAC";
  fs::create_directory(root / utf8);
  expected[utf8] = DT_DIR;
  const std::string longest(255, 'L');
  fs::create_directory(root / longest);
  expected[longest] = DT_DIR;

  std::map<std::string, unsigned char> listed = ListAll(root);
  ASSERT_EQ(listed.size(), expected.size());
  for (auto& [name, type] : listed) {
    ASSERT_TRUE(expected.count(name) == 1) << name;
    if (type != DT_UNKNOWN) {
      EXPECT_EQ(type, expected[name]) << name;
    }
  }
}

TEST_F(DirectoryStreamTest, AnEmptyFolderHasOnlyItsDotEntries) {
  ASSERT_FALSE(root.empty());
  const std::map<std::string, unsigned char> listed = ListAll(root);
  EXPECT_EQ(listed.size(), 2U);
  EXPECT_EQ(listed.count("."), 1U);
  EXPECT_EQ(listed.count(".."), 1U);
}

// The descriptor looks at entries: an lstat relative to it finds them.
TEST_F(DirectoryStreamTest, TheFolderDescriptorReachesTheEntries) {
  ASSERT_FALSE(root.empty());
  fs::create_directory(root / "inner");
  DirectoryStream* stream = OpenDirectoryStream(root.c_str());
  ASSERT_NE(stream, nullptr);
  struct stat status{};
  EXPECT_EQ(fstatat(DirectoryStreamFolder(*stream), "inner", &status, AT_SYMLINK_NOFOLLOW), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  CloseDirectoryStream(stream);
}

TEST_F(DirectoryStreamTest, AFolderRemovedWhileListedEndsItsListing) {
  ASSERT_FALSE(root.empty());
  const fs::path doomed = root / "doomed";
  fs::create_directory(doomed);
  DirectoryStream* stream = OpenDirectoryStream(doomed.c_str());
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(rmdir(doomed.c_str()), 0);
  StreamEntry entry;
  int read = 0;
  while (ReadDirectoryStream(*stream, entry)) {
    ++read;
    ASSERT_LE(read, 2) << entry.name;
  }
  EXPECT_EQ(errno, 0) << std::strerror(errno);
  CloseDirectoryStream(stream);
}

TEST_F(DirectoryStreamTest, WhatCannotBeOpenedGivesItsCause) {
  ASSERT_FALSE(root.empty());
  std::ofstream{root / "file"};
  const struct {
    fs::path folder;
    int error;
  } cases[] = {{root / "missing", ENOENT}, {root / "file", ENOTDIR}};
  for (const auto& c : cases) {
    errno = 0;
    EXPECT_EQ(OpenDirectoryStream(c.folder.c_str()), nullptr) << c.folder;
    EXPECT_EQ(errno, c.error) << c.folder;
  }
}

}  // namespace
}  // namespace tavrel::posix
