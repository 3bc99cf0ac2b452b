#include "command/navigation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/failure.h"
#include "support/directory_tree.h"
#include "support/error_state.h"
#include "support/recording_platform.h"
#include "support/text_helpers.h"
#include "support/three_siblings.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// Records what the run prints and puts on the clipboard, and can refuse
// directory changes other than the one to the parent.
class RunRecordingPlatform : public testing::RecordingPlatform {
public:
  bool SetCurrentDirectoryW(const char16_t* path) noexcept override {
    if (refuse_moves_into_siblings && std::u16string(path) != u"..") {
      SetLastError(5);
      return false;
    }
    return target_.SetCurrentDirectoryW(path);
  }
  bool refuse_moves_into_siblings = false;
};

class NavigationRun : public testing::ThreeSiblings {
protected:
  std::string RunIn(const char* sibling) {
    fs::current_path(root_ / sibling);
    const PlatformOverride use(platform);
    RunNavigation();
    return platform.Output();
  }
  static fs::path Physical(const fs::path& path) { return fs::canonical(path); }

  RunRecordingPlatform platform;
};

#if TAVREL_HOST_WINDOWS
const std::u16string kGammaCommand = u"cd \"..\\Gamma\"";
#else
const std::u16string kGammaCommand = u"cd -P '../Gamma'";
#endif

TEST_F(NavigationRun, MovesIntoTheNextSiblingAfterLineAndClipboard) {
  EXPECT_EQ(RunIn("Beta"), "Moving to next directory (Gamma)\r\n");
  EXPECT_EQ(platform.clipboard, kGammaCommand);
  EXPECT_EQ(platform.clipboard_format, CF_UNICODETEXT);
  EXPECT_EQ(Physical(fs::current_path()), Physical(root_ / "Gamma"));
  EXPECT_EQ(ErrorState(), 0);
}

TEST_F(NavigationRun, WrapsFromTheLastToTheFirst) {
  EXPECT_EQ(RunIn("Gamma"), "Looping back to start (Alpha)\r\n");
  EXPECT_EQ(Physical(fs::current_path()), Physical(root_ / "Alpha"));
}

// A hidden folder is not among the listed siblings, so a run started in one
// finds no match.
TEST_F(NavigationRun, NoMatchLeavesTheProcessInTheParentAndTheClipboardAlone) {
  fs::create_directories(root_ / ".hidden");
  testing::MarkHidden(root_ / ".hidden");
  EXPECT_EQ(RunIn(".hidden"), "Error parsing directory list. Oops\r\n");
  EXPECT_TRUE(platform.clipboard.empty());
  EXPECT_EQ(Physical(fs::current_path()), Physical(root_));
}

TEST_F(NavigationRun, AFailedMoveIsRecordedAndLeavesTheProcessInTheParent) {
  platform.refuse_moves_into_siblings = true;
  EXPECT_EQ(RunIn("Beta"), "Moving to next directory (Gamma)\r\n");
  EXPECT_EQ(platform.clipboard, kGammaCommand);
  EXPECT_EQ(Physical(fs::current_path()), Physical(root_));
  EXPECT_EQ(ErrorState(), 70);
}

TEST_F(NavigationRun, WithoutStorageForTheNamesTheRunFindsNoMatch) {
  platform.refuse_zeroed_storage = true;
  EXPECT_EQ(RunIn("Beta"), "Error parsing directory list. Oops\r\n");
  EXPECT_TRUE(platform.clipboard.empty());
  EXPECT_EQ(Physical(fs::current_path()), Physical(root_));
}

// A parent folder whose listing and current directory are scripted, and
// whose conversions fail for a text holding an unpaired surrogate, as
// Windows' do where the process code page is UTF-8: such a name has no
// byte form. Directory changes are recorded and succeed. A search for a
// path without wildcards finds the entry that stored_names gives for it,
// as Windows finds a folder typed in another case or its short form.
class ScriptedFolderPlatform : public RunRecordingPlatform {
public:
  std::uint32_t GetCurrentDirectoryW(std::uint32_t size, char16_t* buffer) noexcept override {
    if (++reads == failing_read) {
      SetLastError(5);
      return 0;
    }
    if (current.size() >= size) {
      return static_cast<std::uint32_t>(current.size() + 1);
    }
    current.copy(buffer, current.size());
    buffer[current.size()] = 0;
    return static_cast<std::uint32_t>(current.size());
  }
  bool SetCurrentDirectoryW(const char16_t* path) noexcept override {
    moves.emplace_back(path);
    return true;
  }
  Handle FindFirstFileW(const char16_t* pattern, DirEntryInfo* data) noexcept override {
    const std::u16string searched = pattern;
    if (searched.find(u'*') == std::u16string::npos) {
      looked_up.push_back(searched);
      const auto stored = stored_names.find(searched);
      if (stored == stored_names.end()) {
        SetLastError(2);  // ERROR_FILE_NOT_FOUND
        return INVALID_HANDLE_VALUE;
      }
      *data = DirEntryInfo{};
      data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
      stored->second.copy(data->cFileName, 259);
      return kSearch;
    }
    next = 0;
    return FindNextFileW(kSearch, data) ? kSearch : INVALID_HANDLE_VALUE;
  }
  bool FindNextFileW(Handle /*search*/, DirEntryInfo* data) noexcept override {
    if (next == listing.size()) {
      SetLastError(18);  // ERROR_NO_MORE_FILES
      return false;
    }
    *data = DirEntryInfo{};
    data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    listing[next++].copy(data->cFileName, 259);
    return true;
  }
  bool FindClose(Handle /*search*/) noexcept override { return true; }
  std::uint32_t WideCharToMultiByte(const char16_t* units, std::uint32_t count, std::uint8_t* out,
                                    std::uint32_t capacity) noexcept override {
    for (std::uint32_t i = 0; i < count; ++i) {
      const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
      const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
      const bool paired = high && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
      if (paired) {
        ++i;
      } else if (high || low) {
        SetLastError(1113);  // ERROR_NO_UNICODE_TRANSLATION
        return 0;
      }
    }
    return target_.WideCharToMultiByte(units, count, out, capacity);
  }

  static constexpr Handle kSearch = 0x5EA;
  std::u16string current;
  std::vector<std::u16string> listing;
  std::size_t next = 0;
  std::vector<std::u16string> moves;
  std::map<std::u16string, std::u16string> stored_names;
  std::vector<std::u16string> looked_up;  // the paths searched for without wildcards
  int reads = 0;
  int failing_read = 0;  // the reading of the current directory that fails; 0 for none
};

#if TAVREL_HOST_WINDOWS
const std::u16string kParent = u"C:\\work\\";
#else
const std::u16string kParent = u"/work/";
#endif
// Sorts after Gamma in any byte form that might stand in for it.
const std::u16string kUncarried = u"Zed\xD800";

// A sibling whose name cannot be carried is passed over, wherever the
// listing gives it: the listing goes on past it, no line, clipboard text
// or move ever names it, and from the last carried sibling the run loops
// back to the first. Standing in such a folder, the run cannot name where
// it stands: the error line, nothing on the clipboard, no move but to the
// parent.
TEST(UncarriedNames, AreNeverAnnouncedPastedOrEntered) {
  const struct {
    const char* what;
    std::u16string current;
    std::vector<std::u16string> listing;
    std::string line;
    std::u16string sibling;  // empty for the error line
  } cases[] = {
      {"listed first",
       u"Alpha",
       {kUncarried, u"Gamma", u"Alpha"},
       "Moving to next directory (Gamma)",
       u"Gamma"},
      {"listed between",
       u"Alpha",
       {u"Alpha", kUncarried, u"Gamma"},
       "Moving to next directory (Gamma)",
       u"Gamma"},
      {"sorting last",
       u"Gamma",
       {u"Gamma", u"Alpha", kUncarried},
       "Looping back to start (Alpha)",
       u"Alpha"},
      {"the current folder",
       kUncarried,
       {u"Alpha", kUncarried, u"Gamma"},
       "Error parsing directory list. Oops",
       u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ResetErrorState();
    ScriptedFolderPlatform platform;
    platform.current = kParent + c.current;
    platform.listing = c.listing;
    {
      const PlatformOverride use(platform);
      RunNavigation();
    }
    EXPECT_EQ(platform.Output(), c.line + "\r\n");
    if (c.sibling.empty()) {
      EXPECT_TRUE(platform.clipboard.empty());
      EXPECT_EQ(platform.moves, std::vector<std::u16string>{u".."});
    } else {
#if TAVREL_HOST_WINDOWS
      EXPECT_EQ(platform.clipboard, u"cd \"..\\" + c.sibling + u"\"");
#else
      EXPECT_EQ(platform.clipboard, u"cd -P '../" + c.sibling + u"'");
#endif
      EXPECT_EQ(platform.moves, (std::vector<std::u16string>{u"..", c.sibling}));
    }
    EXPECT_EQ(ErrorState(), 0);
  }
}

// A program may start the command in its current directory as the user
// typed it: in another case, or with the folder in its short form. The
// folder is then found by the name the file system stores. Where the leaf
// itself matches, no search is made; a name that matches nothing, a
// stored name that is not listed and a failed reading still end in the
// error line.
TEST(TypedCurrentFolders, AreFoundByTheNameTheFileSystemStores) {
  // Names that the ANSI code page of either build carries.
  const std::u16string apfel = u"\u00C4pfel";
  const std::u16string olberg = u"\u00D6lberg";
  const std::vector<std::u16string> listing = {olberg, u"Beta", apfel, u"Alpha", u"Gamma"};
  const std::u16string to_olberg = u"Moving to next directory (" + olberg + u")";
  const std::u16string oops = u"Error parsing directory list. Oops";
  const struct {
    const char* what;
    std::u16string typed;
    std::u16string stored;  // empty when the search finds nothing
    int failing_read;
    std::u16string line;
    std::u16string sibling;  // empty for the error line
    bool searched;
  } cases[] = {
      {"lower case", u"\u00E4pfel", apfel, 0, to_olberg, olberg, true},
      {"upper case", u"\u00C4PFEL", apfel, 0, to_olberg, olberg, true},
      {"lower case, the last", u"\u00F6lberg", olberg, 0, u"Looping back to start (Alpha)",
       u"Alpha", true},
      {"upper case, the last", u"\u00D6LBERG", olberg, 0, u"Looping back to start (Alpha)",
       u"Alpha", true},
      {"short form", u"APFEL~1", apfel, 0, to_olberg, olberg, true},
      {"exact name", apfel, apfel, 0, to_olberg, olberg, false},
      {"ASCII in another case", u"BETA", u"Beta", 0, u"Moving to next directory (Gamma)", u"Gamma",
       false},
      {"no such folder", u"Delta", u"", 0, oops, u"", true},
      {"stored name not listed", u"HIDDEN~1", u".hidden", 0, oops, u"", true},
      {"first reading fails", u"\u00E4pfel", apfel, 1, oops, u"", false},
      {"second reading fails", u"\u00E4pfel", apfel, 2, oops, u"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ResetErrorState();
    ScriptedFolderPlatform platform;
    platform.current = kParent + c.typed;
    platform.listing = listing;
    platform.failing_read = c.failing_read;
    if (!c.stored.empty()) {
      platform.stored_names[platform.current] = c.stored;
    }
    {
      const PlatformOverride use(platform);
      RunNavigation();
    }
    EXPECT_EQ(testing::Str(ToWide(testing::Bytes(platform.Output()))), c.line + u"\r\n");
    EXPECT_EQ(platform.looked_up.size(), c.searched ? 1U : 0U);
    if (c.sibling.empty()) {
      EXPECT_TRUE(platform.clipboard.empty());
      EXPECT_EQ(platform.moves, std::vector<std::u16string>{u".."});
    } else {
      EXPECT_EQ(platform.moves, (std::vector<std::u16string>{u"..", c.sibling}));
    }
  }
}

}  // namespace
}  // namespace tavrel
