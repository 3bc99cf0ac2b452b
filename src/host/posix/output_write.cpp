/*
 * Writes raw bytes, or UTF-16 units converted by Utf16ToBytes, to a file descriptor, reporting
 * failures as last-error codes. WriteUnits converts the whole text into one malloc'd buffer, makes
 * a single write of it, and on a short write counts through UnitsCarried how many units the
 * written bytes hold whole.
 */
#include "host/posix/output_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "host/posix/ansi_code_page.h"
#include "host/posix/last_error.h"

namespace tavrel::posix {

namespace {

// How many of the units the first byte_count bytes of their conversion
// carry whole; a surrogate pair counts as a whole or not at all.
std::uint32_t UnitsCarried(const char16_t* units, std::uint32_t count,
                           std::uint32_t byte_count) noexcept {
  std::uint32_t carried = 0;
  std::uint32_t bytes = 0;
  while (carried < count) {
    // A high surrogate followed by a low one converts as one character, so both units are counted
    // together; a lone surrogate converts alone.
    const bool pair = IsHighSurrogate(units[carried]) && carried + 1 < count &&
                      IsLowSurrogate(units[carried + 1]);
    const std::uint32_t step = pair ? 2 : 1;
    bytes += Utf16ToBytes(units + carried, step, nullptr, 0);
    // A unit only partly written is not counted: if the first unit takes 1 byte and the second 2,
    // a write of 2 bytes carries 1 unit.
    if (bytes > byte_count) {
      break;
    }
    carried += step;
  }
  return carried;
}

}  // namespace

bool WriteBytes(int descriptor, const void* bytes, std::uint32_t count,
                std::uint32_t* written) noexcept {
  ssize_t done = -1;
  do {
    // Retried only when a signal interrupted the call; a short write is not retried, and its byte
    // count is returned.
    done = write(descriptor, bytes, count);
  } while (done < 0 && errno == EINTR);
  if (done < 0) {
    *written = 0;
    SetLastErrorFromErrno();
    return false;
  }
  *written = static_cast<std::uint32_t>(done);
  return true;
}

bool WriteUnits(int descriptor, const char16_t* units, std::uint32_t count,
                std::uint32_t* written) noexcept {
  *written = 0;
  if (count == 0) {
    return true;
  }
  // Called first without an output buffer to measure the converted size, then again to fill a
  // buffer of exactly that size.
  const std::uint32_t size = Utf16ToBytes(units, count, nullptr, 0);
  auto* bytes = static_cast<std::uint8_t*>(std::malloc(size));
  if (bytes == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  Utf16ToBytes(units, count, bytes, size);
  std::uint32_t bytes_written = 0;
  const bool wrote = WriteBytes(descriptor, bytes, size, &bytes_written);
  std::free(bytes);
  // A full write carries every unit; only a short one needs counting.
  if (wrote) {
    *written = bytes_written == size ? count : UnitsCarried(units, count, bytes_written);
  }
  return wrote;
}

}  // namespace tavrel::posix
