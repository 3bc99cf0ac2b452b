// Writes to a descriptor, for WriteFile and WriteConsoleW: bytes as they
// stand, and UTF-16 text as the bytes of the code page, which is what a
// terminal shows.
#pragma once

#include <cstdint>

namespace tavrel::posix {

// One write of count bytes; false with the errno's code on failure.
bool WriteBytes(int descriptor, const void* bytes, std::uint32_t count,
                std::uint32_t* written) noexcept;

// The units converted through the code page, then one write of the bytes.
// Reports as written the units whose bytes all went out.
bool WriteUnits(int descriptor, const char16_t* units, std::uint32_t count,
                std::uint32_t* written) noexcept;

}  // namespace tavrel::posix
