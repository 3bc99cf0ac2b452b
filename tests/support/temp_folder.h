// A new folder of its own for a test's files, made the way mkdtemp makes
// one: a random name, created by a call that fails when the folder exists,
// so that two runs of the tests at once (in two checkouts, say) never
// share a folder or remove each other's.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace tavrel::testing {

// The new folder, stem followed by a random number, under base; the empty
// path when none can be made there.
inline std::filesystem::path NewTempFolder(const std::filesystem::path& base,
                                           const std::string& stem) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path folder =
        base / (stem + "-" + std::to_string(random()) + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(folder, error)) {
      return folder;
    }
    if (error) {
      break;
    }
  }
  return {};
}

}  // namespace tavrel::testing
