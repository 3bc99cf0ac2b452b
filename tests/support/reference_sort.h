// The sort's partition procedure written out plainly, as the reference
// that the product's sort is held against: the whole order, the order of
// names that collate equal included.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/upper_folded_order.h"

namespace tavrel::testing {

// The partition procedure on values, as plain recursion runs it, each call
// kept as a frame in a vector so that the reference itself cannot overflow
// the stack. Returns the depth that plain recursion reaches.
template <typename Value, typename Before>
std::size_t ReferenceSort(std::vector<Value>& values, Before before) {
  struct Frame {
    std::int64_t lo;
    std::int64_t hi;
    std::size_t depth;
  };
  std::vector<Frame> frames{{0, static_cast<std::int64_t>(values.size()) - 1, 1}};
  std::size_t deepest = 0;
  while (!frames.empty()) {
    const Frame frame = frames.back();
    frames.pop_back();
    deepest = std::max(deepest, frame.depth);
    const auto at = [&](std::int64_t p) -> Value& { return values[static_cast<std::size_t>(p)]; };
    const Value pivot = at(frame.lo + ((frame.hi - frame.lo) / 2));
    std::int64_t i = frame.lo;
    std::int64_t j = frame.hi;
    while (i <= j) {
      while (before(at(i), pivot) && i < frame.hi) {
        ++i;
      }
      while (before(pivot, at(j)) && j > frame.lo) {
        --j;
      }
      if (i > j) {
        break;
      }
      if (i < j) {
        std::swap(at(i), at(j));
      }
      ++i;
      --j;
    }
    if (i < frame.hi) {
      frames.push_back({i, frame.hi, frame.depth + 1});
    }
    if (frame.lo < j) {
      frames.push_back({frame.lo, j, frame.depth + 1});
    }
  }
  return deepest;
}

// The names in the order that the procedure gives them.
inline std::vector<std::string> ReferenceOrder(std::vector<std::string> names) {
  ReferenceSort(names,
                [](const std::string& x, const std::string& y) { return FoldedBefore(x, y); });
  return names;
}

}  // namespace tavrel::testing
