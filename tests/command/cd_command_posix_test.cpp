// The clipboard text of the POSIX build, pasted into real shells.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "command/cd_command.h"
#include "support/temp_folder.h"
#include "support/text_helpers.h"

namespace tavrel {
namespace {

namespace fs = std::filesystem;

// The names include quotes, dollar and backtick substitutions, globs, braces, a tilde, a hash, a
// bang, a tab, a newline, a leading dash, "--" and two entries with bytes above 0x7F. The pasted
// command must carry each one through the shell unchanged.
const char* const kHostileNames[] = {
    "plain",
    "with space",
    "it's",
    "\"double\"",
    "$HOME",
    "`id`",
    "$(id)",
    "back\\slash",
    "-dash",
    "--",
    "semi;colon",
    "amp&er",
    "star*",
    "tab\there",
    "new\nline",
    "\xC3\xBC"
    "ber",
    "\xFF\xFEraw",
    "'''",
    "!bang",
    "{a,b}",
    "~tilde",
    "#hash",
};

// Reads the file in binary, so pwd's output and its single newline compare byte for byte. A file
// that cannot be opened yields an empty string.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell starts in a folder it entered through a symbolic link, so only
// a physical ".." reaches the sibling.
class PastedCdCommand : public ::testing::TestWithParam<const char*> {
protected:
  // The folder name includes the shell, so each parameter gets its own tree. root/link points at
  // root/real/start, so a logical ".." from the link would reach root instead of root/real.
  void SetUp() override {
    root_ =
        testing::NewTempFolder(fs::temp_directory_path(), "tavrel-cd-" + std::string(GetParam()));
    ASSERT_FALSE(root_.empty()) << "no folder for the tree";
    fs::create_directories(root_ / "real" / "start");
    fs::create_directory_symlink(root_ / "real" / "start", root_ / "link");
  }
  void TearDown() override {
    if (!root_.empty()) {
      fs::remove_all(root_);
    }
  }
  fs::path root_;
};

TEST_P(PastedCdCommand, ReachesEveryHostileNameFromALinkedFolder) {
  for (const char* name : kHostileNames) {
    const fs::path target = root_ / "real" / name;
    fs::create_directory(target);
    const std::string command = testing::Str(CdCommandFor(testing::Bytes(name)));
    {
      std::ofstream script(root_ / "script", std::ios::binary);
      // The script first enters START (exit 9 if that fails), then runs the pasted command. It
      // ends with pwd -P, which prints the physical directory the command reached.
      script << "cd \"$START\" || exit 9\n" << command << "\npwd -P\n";
    }
    // Standard error is sent to the same file as standard output, so any shell complaint breaks
    // the comparison below.
    const std::string run = "START='" + (root_ / "link").string() + "' " + GetParam() + " <'" +
                            (root_ / "script").string() + "' >'" + (root_ / "out").string() +
                            "' 2>&1";
    // The script's status comes from pwd, so a failing cd command is caught by the output check,
    // not here.
    EXPECT_EQ(std::system(run.c_str()), 0) << GetParam() << " with " << command;
    EXPECT_EQ(Slurp(root_ / "out"), fs::canonical(target).string() + "\n")
        << GetParam() << " with " << command;
    // Removing the directory before the next name keeps real holding only start and the current
    // target.
    fs::remove(target);
  }
}

INSTANTIATE_TEST_SUITE_P(Shells, PastedCdCommand, ::testing::Values("bash", "dash", "zsh"));

}  // namespace
}  // namespace tavrel
