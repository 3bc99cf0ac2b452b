#include "command/navigation.h"

#include <gtest/gtest.h>

#include <filesystem>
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
// byte form. Directory changes are recorded and succeed.
class UncarriedNamePlatform : public RunRecordingPlatform {
public:
  std::uint32_t GetCurrentDirectoryW(std::uint32_t size, char16_t* buffer) noexcept override {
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
  Handle FindFirstFileW(const char16_t* /*pattern*/, DirEntryInfo* data) noexcept override {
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
    UncarriedNamePlatform platform;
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

}  // namespace
}  // namespace tavrel
