// The order the sort must produce, written out plainly as the reference
// for tests and fuzz targets: bytes compared unsigned after folding a to z
// onto A to Z, a prefix before the longer name.
#pragma once

#include <cstdint>

#include "host/text.h"

namespace tavrel::testing {

inline std::uint8_t UpperFolded(std::uint8_t byte) noexcept {
  return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - 0x20) : byte;
}

// Whether x comes before y in UpperFoldedOrder, written out plainly.
inline bool UpperFoldedLess(const ByteString& x, const ByteString& y) noexcept {
  const std::uint32_t common = x.size() < y.size() ? x.size() : y.size();
  for (std::uint32_t k = 0; k < common; ++k) {
    const std::uint8_t a = UpperFolded(x[k]);
    const std::uint8_t b = UpperFolded(y[k]);
    if (a != b) {
      return a < b;
    }
  }
  return x.size() < y.size();
}

}  // namespace tavrel::testing
