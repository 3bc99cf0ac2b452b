/*
 * Converts a NUL-terminated UTF-16 path through the code page in two passes: the first only counts
 * the bytes, the second fills a malloc block one byte longer for the terminating NUL.
 */
#include "host/posix/path_bytes.h"

#include <cstdint>
#include <cstdlib>

#include "host/posix/ansi_code_page.h"
#include "host/posix/last_error.h"

namespace tavrel::posix {

char* PathBytes(const char16_t* units) noexcept {
  std::uint32_t count = 0;
  while (units[count] != 0) {
    ++count;
  }
  const std::uint32_t bytes = Utf16ToBytes(units, count, nullptr, 0);
  auto* path = static_cast<char*>(std::malloc(std::size_t{bytes} + 1));
  if (path == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Utf16ToBytes(units, count, reinterpret_cast<std::uint8_t*>(path), bytes);
  path[bytes] = '\0';
  return path;
}

}  // namespace tavrel::posix
