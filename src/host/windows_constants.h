// The Windows constants that the host services use, under their Windows
// names and with the values of the system headers, for every file that
// does not include those headers. The Windows layer, which does, takes the
// system's own definitions, which are macros; hence the guards.
#pragma once

#include <cstdint>

namespace tavrel {

#ifndef INVALID_HANDLE_VALUE
inline constexpr std::intptr_t INVALID_HANDLE_VALUE = -1;
#endif

#ifndef FILE_ATTRIBUTE_HIDDEN
inline constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr std::uint32_t FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
#endif

#ifndef CF_UNICODETEXT
inline constexpr std::uint32_t CF_UNICODETEXT = 13;
#endif

#ifndef GMEM_MOVEABLE
inline constexpr std::uint32_t GMEM_MOVEABLE = 2;
#endif

}  // namespace tavrel
