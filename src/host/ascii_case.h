// The case rule that the services share: the 26 ASCII letters, whose
// capital and small forms differ by 0x20 alone. The sort folds small onto
// capital; the byte lowering and the POSIX layer's UTF-16 lowering go the
// other way and each add only the units of their own rule.
#pragma once

namespace tavrel {

template <typename Unit>
constexpr Unit AsciiUpper(Unit unit) noexcept {
  return unit >= 'a' && unit <= 'z' ? static_cast<Unit>(unit - 0x20) : unit;
}

template <typename Unit>
constexpr Unit AsciiLower(Unit unit) noexcept {
  return unit >= 'A' && unit <= 'Z' ? static_cast<Unit>(unit + 0x20) : unit;
}

}  // namespace tavrel
