// The order of names that collate equal matters. On a file system that
// tells case apart, ABC, Abc and abc can all be siblings, and the command
// moves to the name after the current one: which of them comes next is
// decided by where the sort leaves each. The partition procedure below is
// not a stable sort; it gives equal names an order of its own, and that
// order, not merely some ascending order, is the result.
//
// The procedure runs over ranks instead of names (a keyed sort). A name's
// rank is the sorted position where its group of equal names begins,
// found from its first eight folded bytes by a radix sort (by comparison
// alone for a few names), and by comparing names only where those agree.
// Ranks compare exactly as the names do, so the procedure makes the same
// exchanges over them; and a range that holds no two equal names, having
// one ascending order only, is put in it at once.
#include "host/array.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <utility>

#include "host/ascii_case.h"
#include "host/failure.h"
#include "host/storage.h"

namespace tavrel {

namespace {

// UpperFoldedOrder: whether x comes before y, comparing their bytes folded
// a to z onto A to Z, unsigned, then their lengths. Bytes before skip that
// both have are known to agree, folded, and are passed over.
bool Before(const ByteString& x, const ByteString& y, std::uint32_t skip = 0) noexcept {
  skip = std::min({skip, x.size(), y.size()});
  return std::lexicographical_compare(
      x.data() + skip, x.data() + x.size(), y.data() + skip, y.data() + y.size(),
      [](std::uint8_t a, std::uint8_t b) { return AsciiUpper(a) < AsciiUpper(b); });
}

// A name's sort key: its first eight bytes folded, as one number with the
// first byte most significant and missing bytes as 0. Where two keys
// differ they order their names as Before does (a missing byte against a
// present one is the shorter name coming first); where they agree, so do
// the names' first eight bytes, folded, as far as both go, and Before
// decides from there.
constexpr std::uint32_t kKeyBytes = 8;

std::uint64_t KeyOf(const ByteString& name) noexcept {
  std::uint64_t key = 0;
  for (std::uint32_t k = 0; k < kKeyBytes; ++k) {
    key = (key << 8U) | (k < name.size() ? AsciiUpper(name[k]) : 0U);
  }
  return key;
}

// The leading 33 bits of a key, which the radix sort below orders.
constexpr unsigned kDigitBits = 11;
constexpr unsigned kDigits = 3;

std::uint64_t LeadingBits(std::uint64_t key) noexcept {
  return key >> (64 - (kDigits * kDigitBits));
}

// Orders positions by the leading bits of their keys, keeping the order
// of those that agree in them: a least-significant-digit radix sort, one
// stable counting pass per 11-bit digit between order and scratch.
// Returns whichever of the two holds the result.
std::uint32_t* SortByLeadingBits(const std::uint64_t* keys, std::uint32_t* order,
                                 std::uint32_t* scratch, std::uint32_t count) noexcept {
  for (unsigned pass = 0; pass < kDigits; ++pass) {
    const auto digit = [keys, pass](std::uint32_t position) {
      return static_cast<std::size_t>(LeadingBits(keys[position]) >> (pass * kDigitBits)) &
             ((std::size_t{1} << kDigitBits) - 1);
    };
    std::array<std::uint32_t, std::size_t{1} << kDigitBits> starts{};
    for (std::uint32_t k = 0; k < count; ++k) {
      ++starts[digit(order[k])];
    }
    std::uint32_t start = 0;
    for (std::uint32_t& slot : starts) {
      start += std::exchange(slot, start);
    }
    for (std::uint32_t k = 0; k < count; ++k) {
      scratch[starts[digit(order[k])]++] = order[k];
    }
    std::swap(order, scratch);
  }
  return order;
}

// Below this many names, comparison puts them in order in fewer steps than
// the radix sort, whose three passes each clear and sum a table of 2,048
// counts (callgrind: the two cost the same at about 1,000 names), and a
// run over a few names leaves the tables' 24 KiB of stack untouched.
constexpr std::uint32_t kRadixMinimum = 1024;

// Replaces each name's key by its rank, the sorted position where its
// group of equal names begins: ranks compare as the names do, and equal
// names have equal ranks. order and scratch hold count positions each;
// the one returned holds, for each sorted position p, how many positions
// up to p continue the group before them.
std::uint32_t* Rank(const ByteString* names, std::uint64_t* keys, std::uint32_t* order,
                    std::uint32_t* scratch, std::uint32_t count) noexcept {
  for (std::uint32_t k = 0; k < count; ++k) {
    order[k] = k;
  }
  const auto before = [names, keys](std::uint32_t x, std::uint32_t y) {
    return keys[x] != keys[y] ? keys[x] < keys[y] : Before(names[x], names[y], kKeyBytes);
  };
  if (count < kRadixMinimum) {
    std::sort(order, order + count, before);
  } else {
    order = SortByLeadingBits(keys, order, scratch, count);
    // Names that agree in the leading bits are few together, unless they
    // share a long beginning; they are put in order by comparison.
    for (std::uint32_t first = 0, end = 1; first < count; first = end++) {
      while (end < count && LeadingBits(keys[order[end]]) == LeadingBits(keys[order[first]])) {
        ++end;
      }
      if (end - first > 1) {
        std::sort(order + first, order + end, before);
      }
    }
  }
  std::uint32_t group = 0;
  std::uint32_t continuing = 0;
  std::uint32_t previous = 0;
  std::uint64_t previous_key = 0;
  for (std::uint32_t p = 0; p < count; ++p) {
    const std::uint32_t current = order[p];
    const std::uint64_t key = keys[current];
    if (p > 0 && key == previous_key && !Before(names[previous], names[current], kKeyBytes)) {
      ++continuing;
    } else {
      group = p;
    }
    keys[current] = group;
    order[p] = continuing;
    previous = current;
    previous_key = key;
  }
  return order;
}

// The names with their ranks beside them; exchanges move both, and an
// exchange of names swaps their references, never their bytes.
struct RankedNames {
  ByteString* names;
  std::uint64_t* ranks;
  const std::uint32_t* continuing;  // as Rank leaves it

  void Exchange(std::int32_t i, std::int32_t j) const noexcept {
    swap(names[i], names[j]);
    std::swap(ranks[i], ranks[j]);
  }

  // A range that holds no two equal names has one ascending order only,
  // the one the procedure reaches too: each name goes straight to its
  // rank, or to the range's first place when its group began before the
  // range (a cycle sort: each exchange puts one name in its place). False
  // for a range with equal names.
  [[nodiscard]] bool Settle(std::int32_t lo, std::int32_t hi) const noexcept {
    if (continuing[hi] != continuing[lo]) {
      return false;
    }
    const auto place = [this, lo](std::int32_t p) {
      return std::max(static_cast<std::int32_t>(ranks[p]), lo);
    };
    for (std::int32_t p = lo; p <= hi; ++p) {
      for (std::int32_t to = place(p); to != p; to = place(p)) {
        Exchange(p, to);
      }
    }
    return true;
  }
};

struct Range {
  std::int32_t lo;
  std::int32_t hi;
};

// The partition procedure (a quicksort with Hoare's partition) on
// positions 0 to count - 1: around the rank that the middle position of a
// range holds on entry, the scans from both ends stop at ranks not below
// and not above it, those equal to it included, and exchange what they
// stopped at; then the ranges lo to j and i to hi are taken in turn. They
// are disjoint, so the order in which they are taken does not change the
// result: the larger waits and the smaller is taken first, so with k
// ranges waiting the one in hand holds at most count / 2^k positions and
// fewer than 32 ever wait, where plain recursion could go count deep.
void SortPositions(const RankedNames& sequence, std::int32_t count) noexcept {
  const std::uint64_t* ranks = sequence.ranks;
  std::array<Range, 32> waiting{};
  std::size_t held = 0;
  Range r{0, count - 1};
  while (true) {
    if (r.lo >= r.hi || sequence.Settle(r.lo, r.hi)) {
      if (held == 0) {
        return;
      }
      r = waiting[--held];
      continue;
    }
    const std::uint64_t pivot = ranks[r.lo + ((r.hi - r.lo) / 2)];
    std::int32_t i = r.lo;
    std::int32_t j = r.hi;
    while (i <= j) {
      while (i < r.hi && ranks[i] < pivot) {
        ++i;
      }
      while (j > r.lo && pivot < ranks[j]) {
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
    const Range below{r.lo, j};
    const Range above{i, r.hi};
    const bool below_larger = below.hi - below.lo > above.hi - above.lo;
    waiting[held++] = below_larger ? below : above;
    r = below_larger ? above : below;
  }
}

}  // namespace

const ByteString ByteStringArray::kNeverReached{};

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
  const auto elements = static_cast<std::size_t>(count);
  void* block = ObtainStorage(elements * (sizeof(std::uint64_t) + (2 * sizeof(std::uint32_t))));
  if (block == nullptr) {
    RecordError(7);
    return;
  }
  auto* keys = static_cast<std::uint64_t*>(block);
  auto* order = reinterpret_cast<std::uint32_t*>(keys + elements);
  for (std::size_t k = 0; k < elements; ++k) {
    keys[k] = KeyOf(array.slots_[k]);
  }
  const std::uint32_t* continuing =
      Rank(array.slots_, keys, order, order + elements, static_cast<std::uint32_t>(count));
  SortPositions(RankedNames{array.slots_, keys, continuing}, count);
  static_cast<void>(ReleaseStorage(block));
}

}  // namespace tavrel
