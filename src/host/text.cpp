/*
 * Implements the text operations that need storage: releasing a value's block, copying,
 * assignment, concatenation, ordering and code-page conversion. Byte blocks come from and go back
 * to the packed text storage, and UTF-16 blocks to plain storage, so ObtainUnits and ReleaseBlock
 * must choose the same source for a unit type. Failure shows as the empty value, and the byte
 * operations whose result a caller does not check also record 7.
 */
#include "host/text.h"

#include <cstring>

#include "host/failure.h"
#include "host/platform.h"
#include "host/storage.h"

namespace tavrel {

// The bytes of ByteString values are packed (ObtainTextBytes); UTF-16
// text, which the run holds only briefly, has blocks of its own.
template <typename Unit>
void CountedText<Unit>::ReleaseBlock() noexcept {
  if constexpr (sizeof(Unit) == 1) {
    // The length is the size the block was obtained with, since Copy, Concatenate and Converted
    // obtain exactly that many bytes; ReleaseTextBytes needs it to tell a packed block from one of
    // the system's.
    ReleaseTextBytes(units_, length_);
  } else {
    ReleaseStorage(units_);
  }
}

// Explicit instantiations, which the extern template declarations in the header rely on for
// ReleaseBlock.
template class CountedText<std::uint8_t>;
template class CountedText<char16_t>;

namespace {

// Storage for count units of a value of this unit.
template <typename Unit>
Unit* ObtainUnits(std::size_t count) noexcept {
  if constexpr (sizeof(Unit) == 1) {
    return static_cast<Unit*>(ObtainTextBytes(count));
  } else {
    return static_cast<Unit*>(ObtainStorage(count * sizeof(Unit)));
  }
}

template <typename Unit>
CountedText<Unit> Copy(const Unit* units, std::uint32_t count) noexcept {
  // A zero count gives the empty value without obtaining storage, so an empty result from a
  // nonzero count always means exhaustion.
  if (count == 0) {
    return {};
  }
  auto* block = ObtainUnits<Unit>(count);
  if (block == nullptr) {
    return {};
  }
  std::memcpy(block, units, std::size_t{count} * sizeof(Unit));
  return CountedText<Unit>::Adopt(block, count);
}

template <typename Unit>
Ordering Compare(const CountedText<Unit>& a, const CountedText<Unit>& b) noexcept {
  // Units are compared by value over the shorter length, and a proper prefix orders first: "ab"
  // against "abc" matches for two units, then Less on length.
  const std::uint32_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::uint32_t i = 0; i < common; ++i) {
    if (a[i] != b[i]) {
      return a[i] < b[i] ? Ordering::Less : Ordering::Greater;
    }
  }
  if (a.size() == b.size()) {
    return Ordering::Equal;
  }
  return a.size() < b.size() ? Ordering::Less : Ordering::Greater;
}

}  // namespace

WideString CopyWide(const char16_t* units, std::uint32_t count) noexcept {
  return Copy(units, count);
}

ByteString CopyBytes(const std::uint8_t* bytes, std::uint32_t count) noexcept {
  return Copy(bytes, count);
}

void AssignCopy(ByteString& target, const ByteString& value) noexcept {
  if (value.empty()) {
    target = ByteString{};
    return;
  }
  // The target's own block is reused only when it owns one of exactly value's length; memmove also
  // covers a value lent from the target itself, where both pointers are the same.
  if (target.Owns() && target.size() == value.size()) {
    std::memmove(target.block(), value.data(), value.size());
    return;
  }
  // Move-assigning releases the target's old block first; a failed copy leaves the target empty.
  target = Copy(value.data(), value.size());
  if (target.empty()) {
    RecordError(7);
  }
}

ByteString Concatenate(ByteString a, ByteString b) noexcept {
  if (a.empty()) {
    return b;
  }
  if (b.empty()) {
    return a;
  }
  // The sum is taken in 64 bits so that it cannot wrap: 0xFFFFFFFF plus 1 is over UINT32_MAX,
  // obtains nothing and is reported as exhaustion.
  const std::uint64_t total = std::uint64_t{a.size()} + b.size();
  void* block = total > UINT32_MAX ? nullptr : ObtainUnits<std::uint8_t>(total);
  if (block == nullptr) {
    RecordError(7);
    return {};
  }
  auto* bytes = static_cast<std::uint8_t*>(block);
  std::memcpy(bytes, a.data(), a.size());
  std::memcpy(bytes + a.size(), b.data(), b.size());
  return ByteString::Adopt(bytes, static_cast<std::uint32_t>(total));
}

Ordering CompareBytes(const ByteString& a, const ByteString& b) noexcept { return Compare(a, b); }

Ordering CompareWide(const WideString& a, const WideString& b) noexcept { return Compare(a, b); }

namespace {

// Either conversion through the ANSI code page: count the units that the
// whole source gives, obtain exactly that many, convert into them. convert
// is the platform's operation for the direction; only counts when its
// output is null. The empty value on any failure.
template <typename To, typename From, typename Convert>
CountedText<To> Converted(const CountedText<From>& source, Convert convert) noexcept {
  if (source.empty()) {
    return {};
  }
  // The source is not empty here, so a zero count means the conversion failed.
  const std::uint32_t count = convert(source.data(), source.size(), nullptr, 0);
  if (count == 0) {
    return {};
  }
  To* units = ObtainUnits<To>(count);
  if (units == nullptr) {
    return {};
  }
  // Adopted before the second pass, so that when that pass gives a different count the block is
  // released as result goes out of scope.
  CountedText<To> result = CountedText<To>::Adopt(units, count);
  if (convert(source.data(), source.size(), units, count) != count) {
    return {};
  }
  return result;
}

}  // namespace

WideString ToWide(const ByteString& s) noexcept {
  Platform& system = System();
  return Converted<char16_t>(s, [&](const std::uint8_t* bytes, std::uint32_t count, char16_t* out,
                                    std::uint32_t capacity) {
    return system.MultiByteToWideChar(bytes, count, out, capacity);
  });
}

ByteString FromWide(const WideString& w) noexcept {
  Platform& system = System();
  return Converted<std::uint8_t>(w, [&](const char16_t* units, std::uint32_t count,
                                        std::uint8_t* out, std::uint32_t capacity) {
    return system.WideCharToMultiByte(units, count, out, capacity);
  });
}

}  // namespace tavrel
