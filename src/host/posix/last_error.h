// The process's last-error code on POSIX, and the Windows code that stands
// for a POSIX errno value.
#pragma once

#include <cstdint>

namespace tavrel::posix {

// Windows codes used by the POSIX layer beside those mapped from errno.
inline constexpr std::uint32_t ERROR_INVALID_FUNCTION = 1;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t ERROR_NO_MORE_FILES = 18;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_INVALID_NAME = 123;
inline constexpr std::uint32_t ERROR_NOT_LOCKED = 158;
inline constexpr std::uint32_t ERROR_CLIPBOARD_NOT_OPEN = 1418;

// Never 0: an errno of 0 or one without a counterpart gives 1
// (ERROR_INVALID_FUNCTION).
std::uint32_t LastErrorFromErrno(int error) noexcept;

// The last-error code, as GetLastError and SetLastError see it.
std::uint32_t LastError() noexcept;
void SetLastError(std::uint32_t code) noexcept;
// Sets it to the code that stands for the current errno.
void SetLastErrorFromErrno() noexcept;

}  // namespace tavrel::posix
