// File names as the POSIX calls take them.
#pragma once

namespace tavrel::posix {

// A NUL-terminated UTF-16 path as a NUL-terminated byte path, converted
// through the code page, in storage that the caller frees with free();
// nullptr with the last-error code set when storage runs out.
char* PathBytes(const char16_t* units) noexcept;

}  // namespace tavrel::posix
