// One-dimensional arrays of ByteString with bounds fixed at creation, and
// their sort in UpperFoldedOrder: bytes compared unsigned after folding a
// to z onto A to Z, a prefix before the longer name.
#pragma once

#include <cstdint>
#include <memory>

#include "host/text.h"

namespace tavrel {

// The most sibling names the command stores: its one array, of the
// sibling names, has bounds 1 to MaxSiblings.
inline constexpr std::int32_t MaxSiblings = 32768;

class ByteStringArray;

// Gives an array without storage its bounds and one zero-filled block of
// slots, every element empty. Records 9 when upper < lower or the block's
// size overflows 32 bits, 7 when the block cannot be obtained. An array
// that has storage is left as it is.
void CreateArray(ByteStringArray& array, std::int32_t lower, std::int32_t upper) noexcept;

// Releases every element, then the block; the array is then without
// storage. Records 241 (which ends the process) when the block is refused.
void ReleaseArray(ByteStringArray& array) noexcept;

// Sorts the elements lower bound to lower bound + count - 1 in place in
// UpperFoldedOrder; 0 stands for every element. Records 5 for an array
// without storage or a count outside 0 to the element count, 7 when the
// storage for the sort keys cannot be obtained; nothing is reordered then.
void SortAscending(ByteStringArray& array, std::int32_t count) noexcept;

class ByteStringArray {
public:
  ByteStringArray() noexcept = default;
  ByteStringArray(const ByteStringArray&) = delete;
  ByteStringArray& operator=(const ByteStringArray&) = delete;
  ByteStringArray(ByteStringArray&&) = delete;
  ByteStringArray& operator=(ByteStringArray&&) = delete;
  ~ByteStringArray();

  [[nodiscard]] bool HasStorage() const noexcept { return slots_ != nullptr; }
  [[nodiscard]] std::int32_t LowerBound() const noexcept { return lower_; }
  [[nodiscard]] std::int32_t UpperBound() const noexcept { return upper_; }
  // 0 without storage.
  [[nodiscard]] std::uint32_t ElementCount() const noexcept { return count_; }

  // Unchecked: index within the bounds of an array with storage. Slots
  // become objects in order as writing access first reaches them, those
  // before them included; the zero fill already is the empty value, so the
  // pages of a large block that a short listing never reaches are never
  // touched. Reading a slot not yet reached reads the empty value.
  ByteString& operator[](std::int32_t index) noexcept {
    const std::uint32_t slot = SlotOf(index);
    ConstructUpTo(slot + 1);
    return slots_[slot];
  }
  const ByteString& operator[](std::int32_t index) const noexcept {
    const std::uint32_t slot = SlotOf(index);
    return slot < constructed_ ? slots_[slot] : kNeverReached;
  }

private:
  friend void CreateArray(ByteStringArray& array, std::int32_t lower, std::int32_t upper) noexcept;
  friend void ReleaseArray(ByteStringArray& array) noexcept;
  friend void SortAscending(ByteStringArray& array, std::int32_t count) noexcept;

  static const ByteString kNeverReached;

  [[nodiscard]] std::uint32_t SlotOf(std::int32_t index) const noexcept {
    return static_cast<std::uint32_t>(std::int64_t{index} - lower_);
  }
  // Makes the first count slots objects, those that are not yet.
  void ConstructUpTo(std::uint32_t count) noexcept {
    if (count > constructed_) {
      std::uninitialized_default_construct(slots_ + constructed_, slots_ + count);
      constructed_ = count;
    }
  }

  // Releases the elements and the block; false when the block was refused.
  bool ReleaseSlots() noexcept;

  ByteString* slots_ = nullptr;
  std::int32_t lower_ = 0;
  std::int32_t upper_ = 0;
  std::uint32_t count_ = 0;
  // The leading slots that are objects: these are destroyed on release.
  std::uint32_t constructed_ = 0;
};

}  // namespace tavrel
