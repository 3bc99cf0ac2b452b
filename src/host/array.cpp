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

// Four or eight bytes as a number, the first most significant.
template <typename Word>
Word BigEndianAt(const std::uint8_t* bytes) noexcept {
  static_assert(sizeof(Word) == sizeof(std::uint32_t) || sizeof(Word) == sizeof(std::uint64_t));
  Word word = 0;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::little) {
    if constexpr (sizeof(Word) == sizeof(std::uint32_t)) {
      word = __builtin_bswap32(word);
    } else {
      word = __builtin_bswap64(word);
    }
  }
  return word;
}

// UpperFoldedOrder: whether x comes before y. The bytes that both have are
// compared eight at a time, folded, while eight remain, so that names that
// share a long beginning are told apart quickly; then one at a time.
bool Before(const ByteString& x, const ByteString& y, const std::uint8_t* fold) noexcept {
  // The same bytes, as when an element meets the pivot lent from it.
  if (x.data() == y.data() && x.size() == y.size()) {
    return false;
  }
  constexpr std::uint32_t kWord = 8;
  const std::uint32_t common = std::min(x.size(), y.size());
  std::uint32_t k = 0;
  for (; k + kWord <= common; k += kWord) {
    const std::uint64_t folded_x = UpperFolded(BigEndianAt<std::uint64_t>(x.data() + k));
    const std::uint64_t folded_y = UpperFolded(BigEndianAt<std::uint64_t>(y.data() + k));
    if (folded_x != folded_y) {
      return folded_x < folded_y;
    }
  }
  for (; k < common; ++k) {
    const std::uint8_t folded_x = fold[x[k]];
    const std::uint8_t folded_y = fold[y[k]];
    if (folded_x != folded_y) {
      return folded_x < folded_y;
    }
  }
  return x.size() < y.size();
}

// The sort key of a value from byte offset on: the eight bytes there
// folded, most significant first, missing bytes as 0. Of two values that
// agree before offset, keys that differ order the values as Before does:
// the first differing byte is a folded difference, or a missing byte
// against a present one, which is the shorter value coming first. Equal
// keys leave the answer to Before. Inlined: it runs once per name, and a
// call would cost as much as its work.
[[gnu::always_inline]] inline std::uint64_t KeyAt(const ByteString& value,
                                                  std::uint32_t offset = 0) noexcept {
  constexpr unsigned kByteBits = 8;
  constexpr std::uint32_t kKeyBytes = 8;
  constexpr std::uint32_t kHalf = 4;
  const std::uint32_t size = value.size() > offset ? value.size() - offset : 0;
  const std::uint8_t* const bytes = size > 0 ? value.data() + offset : nullptr;
  std::uint64_t key = 0;
  if (size >= kHalf) {
    // The first four bytes, and the four that end the first eight or the
    // whole value: two loads, overlapping where it is shorter.
    const std::uint32_t used = std::min(size, kKeyBytes);
    key = (std::uint64_t{BigEndianAt<std::uint32_t>(bytes)} << (kHalf * kByteBits)) |
          (std::uint64_t{BigEndianAt<std::uint32_t>(bytes + used - kHalf)}
           << (kByteBits * (kKeyBytes - used)));
  } else if (size > 0) {
    // One to three bytes: the first, the middle and the last cover them.
    const auto at = [bytes](std::uint32_t k) {
      return std::uint64_t{bytes[k]} << (kByteBits * (kKeyBytes - 1 - k));
    };
    key = at(0) | at(size / 2) | at(size - 1);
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

// The partition loop from scan positions i and j on, around pivot, the
// value that the middle element of r held on entry. Both scans stop at
// elements equal to the pivot, and those are exchanged too. The sequence
// says what is compared and exchanged.
template <typename Sequence, typename Pivot>
Split ContinuePartition(const Sequence& sequence, Range r, const Pivot& pivot, std::int32_t i,
                        std::int32_t j) noexcept {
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

// One partition of r around the value that its middle element holds on
// entry, a position at a time.
template <typename Sequence>
Split ScanPartition(const Sequence& sequence, Range r) noexcept {
  const auto pivot = sequence.PivotAt(r.lo + ((r.hi - r.lo) / 2));
  return ContinuePartition(sequence, r, pivot, r.lo, r.hi);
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
      split = sequence.Partition(in_hand);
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
  [[nodiscard]] Split Partition(Range range) const noexcept { return ScanPartition(*this, range); }
  [[nodiscard]] static bool Settle(Range /*range*/) noexcept { return false; }
};

// ---- Classes: the procedure run on small numbers ---------------------------
//
// The names are first put in order by a faster sort, which tells which
// names collate equal and where each group of equal names ends up: at the
// position where the group begins in the sorted order, its class. The
// procedure then runs on the elements with their classes beside them,
// comparing classes instead of names; only the order that it gives to
// equal names is its own. A range that holds no two equal names has only
// one ascending order, so it is put in that order at once instead of
// being partitioned further: every element goes to its class, or to the
// range's first place when its group began before the range.

constexpr unsigned kPlaceBits = 16;
// The most elements whose places and classes fit 16 bits.
constexpr std::int32_t kMostClassified = std::int32_t{1} << kPlaceBits;

// How many positions at each end of a range are looked at before any of
// them is exchanged: one bit of a word each.
constexpr std::int32_t kStopBlock = 64;

// Where one scan of the partition loop stops in a block of positions,
// found for the whole block at once: a bit per position, the lowest for
// the block's first.
template <bool kFromLeft>
std::uint64_t StopsIn(const std::uint16_t* classes, std::uint16_t pivot) noexcept {
  constexpr std::size_t kLanes = 8;
  using Lanes [[gnu::vector_size(kLanes * sizeof(std::uint16_t))]] = std::uint16_t;
  using Marks [[gnu::vector_size(kLanes)]] = std::int8_t;
  // The top bit of each byte of a word, gathered into its top byte.
  constexpr std::uint64_t kTopBits = 0x8080808080808080U;
  constexpr std::uint64_t kGather = 0x0002040810204081U;
  constexpr unsigned kGatheredShift = 56;
  const Lanes pivots = Lanes{} + pivot;
  std::uint64_t stops = 0;
  for (std::size_t v = 0; v < kStopBlock / kLanes; ++v) {
    Lanes lanes;
    std::memcpy(&lanes, classes + (v * kLanes), sizeof lanes);
    // A scan from the left stops at a class not below the pivot, one from
    // the right at a class not above it.
    const Marks marks =
        __builtin_convertvector(kFromLeft ? lanes >= pivots : lanes <= pivots, Marks);
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, &marks, sizeof bytes);
    if constexpr (std::endian::native == std::endian::big) {
      bytes = __builtin_bswap64(bytes);
    }
    stops |= (((bytes & kTopBits) * kGather) >> kGatheredShift) << (v * kLanes);
  }
  return stops;
}

struct Classes {
  ByteString* elements;
  std::uint16_t* classes;  // one per element, exchanged along with it
  // For each sorted position p, how many positions up to p continue the
  // group of the one before them.
  const std::uint32_t* continuing;
  std::uint16_t* sources;  // room for one word per element, for Settle

  [[nodiscard]] std::uint32_t PivotAt(std::int32_t middle) const noexcept {
    return classes[middle];
  }
  [[nodiscard]] bool Before(std::int32_t i, std::uint32_t pivot) const noexcept {
    return classes[i] < pivot;
  }
  [[nodiscard]] bool After(std::int32_t j, std::uint32_t pivot) const noexcept {
    return pivot < classes[j];
  }
  void Exchange(std::int32_t i, std::int32_t j) const noexcept {
    swap(elements[i], elements[j]);
    std::swap(classes[i], classes[j]);
  }

  // The partition procedure with its scans taken a block at a time. The
  // k-th position where the scan from the left stops is exchanged with
  // the k-th where the scan from the right stops, for as long as the
  // first lies before the second; so while the positions that neither
  // scan has reached fill a block at each end, the stops of a block from
  // each end are found first and then paired, the left ones from the
  // lowest up and the right ones from the highest down. From just after
  // the last pair, the procedure goes on a position at a time, as it
  // would have.
  [[nodiscard]] Split Partition(Range r) const noexcept {
    const auto pivot = static_cast<std::uint16_t>(PivotAt(r.lo + ((r.hi - r.lo) / 2)));
    std::int32_t i = r.lo;
    std::int32_t j = r.hi;
    std::int32_t unscanned_lo = r.lo;
    std::int32_t unscanned_hi = r.hi;
    std::uint64_t left_stops = 0;
    std::uint64_t right_stops = 0;
    std::int32_t left_block = 0;  // the first position of each block
    std::int32_t right_block = 0;
    while (unscanned_hi - unscanned_lo + 1 >= 2 * kStopBlock) {
      if (left_stops == 0) {
        left_block = unscanned_lo;
        left_stops = StopsIn<true>(classes + left_block, pivot);
        unscanned_lo += kStopBlock;
      }
      if (right_stops == 0) {
        right_block = unscanned_hi - kStopBlock + 1;
        right_stops = StopsIn<false>(classes + right_block, pivot);
        unscanned_hi -= kStopBlock;
      }
      while (left_stops != 0 && right_stops != 0) {
        const std::int32_t left = left_block + std::countr_zero(left_stops);
        const int highest = kStopBlock - 1 - std::countl_zero(right_stops);
        const std::int32_t right = right_block + highest;
        left_stops &= left_stops - 1;
        right_stops ^= std::uint64_t{1} << static_cast<unsigned>(highest);
        Exchange(left, right);
        i = left + 1;
        j = right - 1;
      }
    }
    return ContinuePartition(*this, r, static_cast<std::uint32_t>(pivot), i, j);
  }

  // Puts a range that holds no two equal names in order; false for one
  // that does. Which element each place takes is noted first, in sources,
  // so that following a cycle of moves waits on one small load per move.
  [[nodiscard]] bool Settle(Range range) const noexcept {
    if (continuing[range.hi] != continuing[range.lo]) {
      return false;
    }
    const auto lo = static_cast<std::size_t>(range.lo);
    const auto size = static_cast<std::size_t>(range.hi - range.lo) + 1;
    for (std::size_t k = 0; k < size; ++k) {
      const std::size_t to = std::max<std::size_t>(classes[lo + k], lo) - lo;
      sources[to] = static_cast<std::uint16_t>(k);
    }
    for (std::size_t start = 0; start < size; ++start) {
      std::size_t place = start;
      for (std::size_t from = sources[place]; from != start; from = sources[place]) {
        swap(elements[lo + place], elements[lo + from]);
        sources[place] = static_cast<std::uint16_t>(place);
        place = from;
      }
      sources[place] = static_cast<std::uint16_t>(place);
    }
    return true;
  }
};

// A position's entry for the first sort: its first six folded bytes
// (missing bytes as 0) over its position in the low 16 bits, so that
// entries order as their prefixes do and carry their position along.
constexpr std::uint64_t kEntryPlaceMask = (std::uint64_t{1} << kPlaceBits) - 1;

[[gnu::always_inline]] inline std::uint64_t EntryOf(const ByteString& value, std::size_t position,
                                                    std::uint32_t offset = 0) noexcept {
  return (KeyAt(value, offset) & ~kEntryPlaceMask) | position;
}

std::size_t PlaceOf(std::uint64_t entry) noexcept {
  return static_cast<std::size_t>(entry & kEntryPlaceMask);
}

std::uint64_t PrefixOf(std::uint64_t entry) noexcept { return entry >> kPlaceBits; }

// The leading bits of an entry's prefix are sorted a digit at a time;
// entries that agree in them are few, unless their names share a long
// beginning, and SortSharing puts them in order.
constexpr unsigned kDigitBits = 11;
constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
constexpr unsigned kLeadingLow = 64 - (3 * kDigitBits);
static_assert(kLeadingLow >= kPlaceBits, "the leading bits lie within the prefix");

std::uint64_t LeadingBitsOf(std::uint64_t entry) noexcept { return entry >> kLeadingLow; }

// Orders entries by their leading bits, keeping the order of entries that
// agree in them: a stable counting pass for each digit, from the lowest
// up, between entries and scratch (count each), the counts of all digits
// taken in one read of the entries first. A digit that all entries share
// needs no pass. Returns entries or scratch, whichever holds the result.
std::uint64_t* SortByLeadingBits(std::uint64_t* entries, std::uint64_t* scratch,
                                 std::uint32_t count) noexcept {
  constexpr std::size_t kPasses = (64 - kLeadingLow) / kDigitBits;
  const auto digit = [](std::uint64_t entry, std::size_t pass) {
    return static_cast<std::size_t>((entry >> (kLeadingLow + (pass * kDigitBits))) & (kDigits - 1));
  };
  std::array<std::array<std::uint32_t, kDigits>, kPasses> next{};
  for (std::uint32_t k = 0; k < count; ++k) {
    for (std::size_t pass = 0; pass < kPasses; ++pass) {
      ++next[pass][digit(entries[k], pass)];
    }
  }
  std::uint64_t* from = entries;
  std::uint64_t* to = scratch;
  for (std::size_t pass = 0; pass < kPasses; ++pass) {
    std::array<std::uint32_t, kDigits>& places = next[pass];
    if (places[digit(from[0], pass)] == count) {
      continue;
    }
    std::uint32_t start = 0;
    for (std::uint32_t& place : places) {
      const std::uint32_t size = place;
      place = start;
      start += size;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
      to[places[digit(from[k], pass)]++] = from[k];
    }
    std::swap(from, to);
  }
  return from;
}

// Up to this many entries are sorted as numbers instead of by counting.
constexpr std::size_t kSortedAsNumbers = 256;

// Puts count entries in order of their leading bits at least, those that
// agree in them next to each other, and returns entries or scratch,
// whichever holds the result. A few are sorted as numbers at once: for
// them, clearing the counting tables, and the fresh stack pages that those
// take in a new process, would cost more than the sort itself.
std::uint64_t* SortEntries(std::uint64_t* entries, std::uint64_t* scratch,
                           std::size_t count) noexcept {
  if (count <= kSortedAsNumbers) {
    std::sort(entries, entries + count);
    return entries;
  }
  return SortByLeadingBits(entries, scratch, static_cast<std::uint32_t>(count));
}

// What Classify leaves: an element's class, by its position, and for
// each sorted position p, how many positions up to p continue the group
// of the one before them.
struct Classification {
  std::uint16_t* classes;
  std::uint32_t* continuing;
};

// Puts count entries in UpperFoldedOrder, the entries of a group of
// names that agree in their leading bits. A few are compared by name;
// more are ordered by the six folded bytes from an offset as numbers,
// then each run of them that agree there by the six bytes after those,
// and so on while names go on; a run is compared by name once no name
// in it goes further, or once it lies too deep. The entries come out
// keyed from some offset, not from the start.
void SortSharing(std::uint64_t* entries, std::size_t count, const ByteString* elements,
                 const std::uint8_t* fold) noexcept {
  constexpr std::size_t kCompared = 16;
  constexpr std::uint32_t kPrefixBytes = 6;
  constexpr std::size_t kDeepest = 48;
  const auto compare_names = [elements, fold](std::uint64_t* first, std::uint64_t* end) {
    std::sort(first, end, [elements, fold](std::uint64_t x, std::uint64_t y) {
      return Before(elements[PlaceOf(x)], elements[PlaceOf(y)], fold);
    });
  };
  // A run being gone through: its entries are ordered by the six bytes
  // from offset; next is where the runs within it not yet taken begin.
  struct Run {
    std::size_t next;
    std::size_t end;
    std::uint32_t offset;
    bool deeper;  // some name in it goes past the six bytes
  };
  std::array<Run, kDeepest> runs{};
  std::size_t depth = 0;
  // Orders first to end by the six bytes from offset, to be gone through.
  const auto take = [&](std::size_t first, std::size_t end, std::uint32_t offset) {
    if (end - first <= kCompared || depth == kDeepest) {
      compare_names(entries + first, entries + end);
      return;
    }
    std::uint32_t longest = 0;
    for (std::size_t k = first; k < end; ++k) {
      const ByteString& name = elements[PlaceOf(entries[k])];
      entries[k] = EntryOf(name, PlaceOf(entries[k]), offset);
      longest = std::max(longest, name.size());
    }
    std::sort(entries + first, entries + end);
    runs[depth++] = {first, end, offset, longest > offset + kPrefixBytes};
  };
  take(0, count, 0);
  while (depth > 0) {
    Run& run = runs[depth - 1];
    if (run.next == run.end) {
      --depth;
      continue;
    }
    const std::size_t first = run.next;
    std::size_t end = first + 1;
    while (end < run.end && PrefixOf(entries[end]) == PrefixOf(entries[first])) {
      ++end;
    }
    run.next = end;
    if (end - first > 1) {
      // Past the longest name the keys are all zero: what they leave
      // equal, only the lengths and bytes that are zero tell apart.
      if (run.deeper) {
        take(first, end, run.offset + kPrefixBytes);
      } else {
        compare_names(entries + first, entries + end);
      }
    }
  }
}

// Classifies the elements: sorts entries for them into UpperFoldedOrder,
// leaving the elements where they are, then notes each one's class and
// how many sorted positions continue a group. entries and scratch hold
// count entries each; the classes are written over the one that the
// sort leaves free, the counts over the sorted entries as they are read.
Classification Classify(const ByteString* elements, std::size_t count, std::uint64_t* entries,
                        std::uint64_t* scratch, const std::uint8_t* fold) noexcept {
  for (std::size_t k = 0; k < count; ++k) {
    entries[k] = EntryOf(elements[k], k);
  }
  std::uint64_t* const sorted = SortEntries(entries, scratch, count);
  const Classification classification{
      reinterpret_cast<std::uint16_t*>(sorted == entries ? scratch : entries),
      reinterpret_cast<std::uint32_t*>(sorted)};
  const auto before = [elements, fold](std::uint64_t x, std::uint64_t y) {
    return Before(elements[PlaceOf(x)], elements[PlaceOf(y)], fold);
  };
  // Entries whose leading bits differ are in order; those that agree in
  // them are put in order by the rest of their names.
  for (std::size_t first = 0; first < count;) {
    std::size_t end = first + 1;
    while (end < count && LeadingBitsOf(sorted[end]) == LeadingBitsOf(sorted[first])) {
      ++end;
    }
    if (end - first > 1) {
      SortSharing(sorted + first, end - first, elements, fold);
      for (std::size_t k = first; k < end; ++k) {
        sorted[k] = EntryOf(elements[PlaceOf(sorted[k])], PlaceOf(sorted[k]));
      }
    }
    first = end;
  }
  // Word p of the counts lies within sorted entry p / 2, which has been
  // read.
  std::size_t group = 0;
  std::uint32_t continuing = 0;
  std::uint64_t previous = 0;
  for (std::size_t p = 0; p < count; ++p) {
    const std::uint64_t entry = sorted[p];
    // In order, two names are in one group when neither comes before the
    // other: of the same length, then with the same bytes, folded.
    if (p == 0 || PrefixOf(previous) != PrefixOf(entry) ||
        elements[PlaceOf(previous)].size() != elements[PlaceOf(entry)].size() ||
        before(previous, entry)) {
      group = p;
    }
    previous = entry;
    classification.classes[PlaceOf(entry)] = static_cast<std::uint16_t>(group);
    continuing += group != p ? 1U : 0U;
    classification.continuing[p] = continuing;
  }
  return classification;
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
    auto* entries = static_cast<std::uint64_t*>(block);
    const Classification classes =
        Classify(array.slots_, elements, entries, entries + elements, fold);
    // The room after the classes is Settle's.
    SortPositions(
        Classes{array.slots_, classes.classes, classes.continuing, classes.classes + elements},
        count);
  } else {
    auto* keys = static_cast<std::uint64_t*>(block);
    for (std::size_t k = 0; k < elements; ++k) {
      keys[k] = KeyAt(array.slots_[k]);
    }
    SortPositions(KeyedElements{array.slots_, keys, fold}, count);
  }
  static_cast<void>(ReleaseStorage(block));
}

}  // namespace tavrel
