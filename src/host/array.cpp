#include "host/array.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <utility>

#include "host/failure.h"
#include "host/storage.h"

namespace tavrel {

namespace {

constexpr std::size_t kFoldTableSize = 256;

// T of UpperFoldedOrder: every byte to itself, but a to z onto A to Z.
void FillFoldTable(std::uint8_t* fold) noexcept {
  for (std::size_t b = 0; b < kFoldTableSize; ++b) {
    const bool small_letter = b >= 'a' && b <= 'z';
    fold[b] = static_cast<std::uint8_t>(small_letter ? b - 0x20 : b);
  }
}

bool Before(const ByteString& x, const ByteString& y, const std::uint8_t* fold) noexcept {
  // The same bytes, as when an element meets the pivot lent from it.
  if (x.data() == y.data() && x.size() == y.size()) {
    return false;
  }
  const std::uint32_t common = std::min(x.size(), y.size());
  for (std::uint32_t k = 0; k < common; ++k) {
    const std::uint8_t folded_x = fold[x[k]];
    const std::uint8_t folded_y = fold[y[k]];
    if (folded_x != folded_y) {
      return folded_x < folded_y;
    }
  }
  return x.size() < y.size();
}

// Eight bytes folded as T folds each: a lane from a to z, and below 0x80,
// loses 0x20. A lane's low seven bits plus 0x1F reach its top bit exactly
// from a on, plus 0x05 exactly past z; no lane carries into the next.
std::uint64_t UpperFolded(std::uint64_t bytes) noexcept {
  constexpr std::uint64_t kLanes = 0x0101010101010101U;
  const std::uint64_t low_bits = bytes & (0x7FU * kLanes);
  const std::uint64_t from_a = low_bits + ((0x80U - 'a') * kLanes);
  const std::uint64_t past_z = low_bits + ((0x80U - 'z' - 1) * kLanes);
  const std::uint64_t small_letters = from_a & ~past_z & ~bytes & (0x80U * kLanes);
  return bytes - (small_letters >> 2U);
}

// The sort key of a value: its first eight bytes folded, most significant
// first, missing bytes as 0. Keys that differ order their values as Before
// does: the first differing byte is a folded difference, or a missing byte
// against a present one, which is the shorter value coming first. Equal
// keys leave the answer to Before.
std::uint64_t KeyOf(const ByteString& value) noexcept {
  constexpr std::uint32_t kKeyBytes = 8;
  std::uint64_t key = 0;
  if (value.size() >= kKeyBytes) {
    std::memcpy(&key, value.data(), sizeof key);
    if constexpr (std::endian::native == std::endian::little) {
      key = __builtin_bswap64(key);
    }
  } else {
    for (std::uint32_t k = 0; k < value.size(); ++k) {
      key |= std::uint64_t{value[k]} << (8U * (kKeyBytes - 1 - k));
    }
  }
  return UpperFolded(key);
}

// ---- The partition procedure ------------------------------------------------

struct Range {
  std::int32_t lo;
  std::int32_t hi;
  [[nodiscard]] bool NeedsSorting() const noexcept { return lo < hi; }
  [[nodiscard]] std::int32_t Span() const noexcept { return hi - lo; }
};

struct Split {
  Range below;  // lo to j
  Range above;  // i to hi
};

// One partition of r around the value that its middle element holds on
// entry. Both scans stop at elements equal to the pivot, and those are
// exchanged too. The sequence says what is compared and exchanged; its
// pivot keeps the middle element's value throughout.
template <typename Sequence>
Split Partition(const Sequence& sequence, Range r) noexcept {
  const std::int32_t middle = r.lo + ((r.hi - r.lo) / 2);
  const auto pivot = sequence.PivotAt(middle);
  std::int32_t i = r.lo;
  std::int32_t j = r.hi;
  while (i <= j) {
    while (i < r.hi && sequence.Before(i, pivot)) {
      ++i;
    }
    while (j > r.lo && sequence.After(j, pivot)) {
      --j;
    }
    if (i > j) {
      break;
    }
    if (i < j) {
      sequence.Exchange(i, j);
    }
    ++i;
    --j;
  }
  return {{r.lo, j}, {i, r.hi}};
}

// Enough for any 32-bit count: see SortPositions.
constexpr std::size_t kMaxWaitingRanges = 32;

// Partitions positions 0 to count - 1 until every range is sorted, or
// settled: a range that the sequence can put in its final order at once
// is not partitioned further. Of the two parts of a partition the larger
// waits and the smaller is taken in hand, so with k ranges waiting the
// range in hand holds at most count / 2^k positions; since a range that
// splits in two holds at least 4, fewer than log2(count) ever wait. The
// parts are disjoint, so the order in which they are taken does not
// change the result.
template <typename Sequence>
void SortPositions(const Sequence& sequence, std::int32_t count) noexcept {
  std::array<Range, kMaxWaitingRanges> waiting{};
  std::size_t held = 0;
  Range in_hand{0, count - 1};
  while (true) {
    Split split{};
    if (!sequence.Settle(in_hand)) {
      split = Partition(sequence, in_hand);
    }
    const bool below = split.below.NeedsSorting();
    const bool above = split.above.NeedsSorting();
    if (below && above) {
      const bool below_smaller = split.below.Span() < split.above.Span();
      waiting[held++] = below_smaller ? split.above : split.below;
      in_hand = below_smaller ? split.below : split.above;
    } else if (below) {
      in_hand = split.below;
    } else if (above) {
      in_hand = split.above;
    } else if (held > 0) {
      in_hand = waiting[--held];
    } else {
      return;
    }
  }
}

// The elements themselves with their eight-byte keys beside them, for
// arrays too long for the classes below: exchanged together, compared by
// key and by name where the keys agree. The pivot is lent from the middle
// element: exchanges swap the values' references, not their bytes.
struct KeyedElements {
  ByteString* elements;
  std::uint64_t* keys;
  const std::uint8_t* fold;

  struct Pivot {
    std::uint64_t key;
    ByteString value;
  };
  [[nodiscard]] Pivot PivotAt(std::int32_t middle) const noexcept {
    return {keys[middle], Lend(elements[middle])};
  }
  [[nodiscard]] bool Before(std::int32_t i, const Pivot& pivot) const noexcept {
    const std::uint64_t own = keys[i];
    return own != pivot.key ? own < pivot.key : tavrel::Before(elements[i], pivot.value, fold);
  }
  [[nodiscard]] bool After(std::int32_t j, const Pivot& pivot) const noexcept {
    const std::uint64_t own = keys[j];
    return own != pivot.key ? pivot.key < own : tavrel::Before(pivot.value, elements[j], fold);
  }
  void Exchange(std::int32_t i, std::int32_t j) const noexcept {
    swap(elements[i], elements[j]);
    std::swap(keys[i], keys[j]);
  }
  [[nodiscard]] static bool Settle(Range /*range*/) noexcept { return false; }
};

// ---- Classes: the procedure run on small numbers ---------------------------
//
// The names are first put in order by a faster sort, which tells which
// names collate equal and where each group of equal names ends up: at the
// position where the group begins in the sorted order, its class. The
// procedure then runs on one word per element, its class over its place,
// comparing classes instead of names; only the order that it gives to
// equal names is its own. A range that holds no two equal names has only
// one ascending order, so it is put in that order at once instead of
// being partitioned further: every element goes to its class, or to the
// range's first place when its group began before the range.

constexpr unsigned kPlaceBits = 16;
constexpr std::uint32_t kPlaceMask = (std::uint32_t{1} << kPlaceBits) - 1;
// The most elements whose places and classes fit the words.
constexpr std::int32_t kMostClassified = std::int32_t{1} << kPlaceBits;

std::size_t ClassOf(std::uint32_t word) noexcept { return word >> kPlaceBits; }
std::size_t PlaceOf(std::uint32_t word) noexcept { return word & kPlaceMask; }

struct Classes {
  std::uint32_t* words;  // class over place, one per element
  // For each sorted position p, how many positions up to p continue the
  // group of the one before them.
  const std::uint32_t* continuing;

  [[nodiscard]] std::size_t PivotAt(std::int32_t middle) const noexcept {
    return ClassOf(words[middle]);
  }
  [[nodiscard]] bool Before(std::int32_t i, std::size_t pivot) const noexcept {
    return ClassOf(words[i]) < pivot;
  }
  [[nodiscard]] bool After(std::int32_t j, std::size_t pivot) const noexcept {
    return pivot < ClassOf(words[j]);
  }
  void Exchange(std::int32_t i, std::int32_t j) const noexcept { std::swap(words[i], words[j]); }

  // Puts a range that holds no two equal names in order; false for one
  // that does.
  [[nodiscard]] bool Settle(Range range) const noexcept {
    const auto lo = static_cast<std::size_t>(range.lo);
    const auto hi = static_cast<std::size_t>(range.hi);
    if (continuing[hi] != continuing[lo]) {
      return false;
    }
    for (std::size_t k = lo; k <= hi; ++k) {
      for (std::size_t to = std::max(ClassOf(words[k]), lo); to != k;
           to = std::max(ClassOf(words[k]), lo)) {
        std::swap(words[k], words[to]);
      }
    }
    return true;
  }
};

// A position's entry for the first sort: its first six folded bytes
// (missing bytes as 0) over its position in the low 16 bits, so that
// entries order as their prefixes do and carry their position along.
constexpr std::uint64_t kEntryPlaceMask = kPlaceMask;

std::uint64_t EntryOf(const ByteString& value, std::size_t position) noexcept {
  return (KeyOf(value) & ~kEntryPlaceMask) | position;
}

std::size_t PlaceOf(std::uint64_t entry) noexcept {
  return static_cast<std::size_t>(entry & kEntryPlaceMask);
}

std::uint64_t PrefixOf(std::uint64_t entry) noexcept { return entry >> kPlaceBits; }

// The prefix bits of an entry are sorted a digit at a time.
constexpr unsigned kDigitBits = 12;
constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
static_assert((64 - kPlaceBits) % kDigitBits == 0, "whole digits make up the prefix");

// Orders entries by their prefix bits, keeping the order of entries whose
// prefix agrees: a stable counting pass for each digit of the prefix, from
// the lowest up, between entries and scratch (count each). A digit that all
// entries share needs no pass. The result is in entries.
void SortByPrefix(std::uint64_t* entries, std::uint64_t* scratch, std::uint32_t count) noexcept {
  std::array<std::uint32_t, kDigits> next{};
  std::uint64_t* from = entries;
  std::uint64_t* to = scratch;
  for (unsigned shift = kPlaceBits; shift < 64; shift += kDigitBits) {
    const auto digit = [shift](std::uint64_t entry) {
      return static_cast<std::size_t>((entry >> shift) & (kDigits - 1));
    };
    next.fill(0);
    for (std::uint32_t k = 0; k < count; ++k) {
      ++next[digit(from[k])];
    }
    if (next[digit(from[0])] == count) {
      continue;
    }
    std::uint32_t start = 0;
    for (std::uint32_t& place : next) {
      const std::uint32_t size = place;
      place = start;
      start += size;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
      to[next[digit(from[k])]++] = from[k];
    }
    std::swap(from, to);
  }
  if (from != entries) {
    std::copy_n(from, count, entries);
  }
}

// Sorts the elements' positions into UpperFoldedOrder in words, leaving
// the elements where they are, then classifies them: words[count + k]
// becomes element k's class over k, and words[p] the number of sorted
// positions up to p that continue a group. words holds 2 * count, and
// scratch another count entries for the first sort.
void Classify(const ByteString* elements, std::size_t count, std::uint32_t* words,
              std::uint64_t* scratch, const std::uint8_t* fold) noexcept {
  auto* entries = reinterpret_cast<std::uint64_t*>(words);
  for (std::size_t k = 0; k < count; ++k) {
    entries[k] = EntryOf(elements[k], k);
  }
  SortByPrefix(entries, scratch, static_cast<std::uint32_t>(count));
  const auto before = [elements, fold](std::uint64_t x, std::uint64_t y) {
    return Before(elements[PlaceOf(x)], elements[PlaceOf(y)], fold);
  };
  // Entries of different prefixes are in order; those that share one are
  // put in order by the whole name.
  for (std::size_t first = 0; first < count;) {
    std::size_t end = first + 1;
    while (end < count && PrefixOf(entries[end]) == PrefixOf(entries[first])) {
      ++end;
    }
    if (end - first > 1) {
      std::sort(entries + first, entries + end, before);
    }
    first = end;
  }
  // Each sorted position's class over its element, written in place over
  // the entries: word p lies within entry p / 2, which has been read.
  std::size_t group = 0;
  std::uint64_t previous = 0;
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint64_t entry = entries[p];
    if (p == 0 || PrefixOf(previous) != PrefixOf(entry) || before(previous, entry)) {
      group = p;
    }
    previous = entry;
    words[p] = static_cast<std::uint32_t>((group << kPlaceBits) | PlaceOf(entry));
  }
  std::uint32_t continuing = 0;
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint32_t word = words[p];
    words[count + PlaceOf(word)] = word;
    continuing += ClassOf(word) != p ? 1U : 0U;
    words[p] = continuing;
  }
}

// Moves every element to its place: the element whose place word p names
// goes to position p. Each cycle of the moves is followed once; a word
// that is done names its own position.
void MoveIntoPlaces(ByteString* elements, std::uint32_t* words, std::size_t count) noexcept {
  for (std::size_t start = 0; start < count; ++start) {
    if (PlaceOf(words[start]) == start) {
      continue;
    }
    ByteString held = static_cast<ByteString&&>(elements[start]);
    std::size_t place = start;
    while (true) {
      const std::size_t from = PlaceOf(words[place]);
      words[place] = static_cast<std::uint32_t>(place);
      if (from == start) {
        elements[place] = static_cast<ByteString&&>(held);
        break;
      }
      elements[place] = static_cast<ByteString&&>(elements[from]);
      place = from;
    }
  }
}

}  // namespace

ByteStringArray::~ByteStringArray() { static_cast<void>(ReleaseSlots()); }

bool ByteStringArray::ReleaseSlots() noexcept {
  if (slots_ == nullptr) {
    return true;
  }
  std::destroy_n(slots_, constructed_);
  void* block = slots_;
  slots_ = nullptr;
  lower_ = 0;
  upper_ = 0;
  count_ = 0;
  constructed_ = 0;
  return ReleaseStorage(block);
}

void CreateArray(ByteStringArray& array, std::int32_t lower, std::int32_t upper) noexcept {
  if (array.HasStorage()) {
    return;
  }
  if (upper < lower) {
    RecordError(9);
    return;
  }
  const auto count = static_cast<std::uint64_t>(std::int64_t{upper} - lower + 1);
  const std::uint64_t bytes = count * sizeof(ByteString);
  if (bytes > UINT32_MAX) {
    RecordError(9);
    return;
  }
  void* block = ObtainZeroedStorage(bytes);
  if (block == nullptr) {
    RecordError(7);
    return;
  }
  // The slots become objects as they are first reached (Reach).
  array.slots_ = static_cast<ByteString*>(block);
  array.lower_ = lower;
  array.upper_ = upper;
  array.count_ = static_cast<std::uint32_t>(count);
}

void ReleaseArray(ByteStringArray& array) noexcept {
  if (!array.ReleaseSlots()) {
    RecordError(241);
  }
}

void SortAscending(ByteStringArray& array, std::int32_t count) noexcept {
  if (!array.HasStorage() || count < 0 || std::int64_t{count} > std::int64_t{array.count_}) {
    RecordError(5);
    return;
  }
  if (count == 0) {
    count = static_cast<std::int32_t>(array.count_);
  }
  array.ConstructUpTo(static_cast<std::uint32_t>(count));
  // One block: eight bytes per element, another eight for the first sort
  // where the elements are classified, then the fold table.
  const auto elements = static_cast<std::size_t>(count);
  const bool classified = count <= kMostClassified;
  const std::size_t element_bytes = (classified ? 2 : 1) * sizeof(std::uint64_t) * elements;
  void* block = ObtainStorage(element_bytes + kFoldTableSize);
  if (block == nullptr) {
    RecordError(7);
    return;
  }
  auto* fold = static_cast<std::uint8_t*>(block) + element_bytes;
  FillFoldTable(fold);
  if (classified) {
    auto* words = static_cast<std::uint32_t*>(block);
    Classify(array.slots_, elements, words, static_cast<std::uint64_t*>(block) + elements, fold);
    SortPositions(Classes{words + elements, words}, count);
    MoveIntoPlaces(array.slots_, words + elements, elements);
  } else {
    auto* keys = static_cast<std::uint64_t*>(block);
    for (std::size_t k = 0; k < elements; ++k) {
      keys[k] = KeyOf(array.slots_[k]);
    }
    SortPositions(KeyedElements{array.slots_, keys, fold}, count);
  }
  static_cast<void>(ReleaseStorage(block));
}

}  // namespace tavrel
