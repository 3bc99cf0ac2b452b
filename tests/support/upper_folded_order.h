// The order the sort must produce, written out plainly as the reference
// for tests and fuzz targets: bytes compared unsigned after folding a to z
// onto A to Z, a prefix before the longer name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrel::testing {

inline std::uint8_t UpperFolded(std::uint8_t byte) noexcept {
  return byte >= 'a' && byte <= 'z' ? static_cast<std::uint8_t>(byte - 0x20) : byte;
}

// Whether x comes before y in UpperFoldedOrder, for names held as bytes
// and as strings.
inline bool FoldedBefore(const std::uint8_t* x, std::size_t x_size, const std::uint8_t* y,
                         std::size_t y_size) {
  const std::size_t common = std::min(x_size, y_size);
  for (std::size_t k = 0; k < common; ++k) {
    if (UpperFolded(x[k]) != UpperFolded(y[k])) {
      return UpperFolded(x[k]) < UpperFolded(y[k]);
    }
  }
  return x_size < y_size;
}

inline bool FoldedBefore(const std::string& x, const std::string& y) {
  return FoldedBefore(reinterpret_cast<const std::uint8_t*>(x.data()), x.size(),
                      reinterpret_cast<const std::uint8_t*>(y.data()), y.size());
}

}  // namespace tavrel::testing
