#include "command/selection.h"

#include <algorithm>

#include "host/directory.h"
#include "host/text_fields.h"

namespace tavrel {

namespace {

// The choice once the current directory is found: the element after it,
// or the first when it is the last of the filled ones. found counts from
// the first element.
SiblingChoice After(const ByteStringArray& names, std::int32_t found,
                    std::int32_t filled) noexcept {
  if (found == filled - 1) {
    return {SiblingOutcome::LoopingBack, names.LowerBound()};
  }
  return {SiblingOutcome::Moving, names.LowerBound() + found + 1};
}

// Whether two values hold the same bytes. The lengths are looked at first:
// they tell most names apart without reading them.
bool SameBytes(const ByteString& a, const ByteString& b) noexcept {
  return a.size() == b.size() && CompareBytes(a, b) == Ordering::Equal;
}

}  // namespace

LeafName CurrentLeafName(const WideString& field_path, const WideString& count_path) noexcept {
  const WideString delimiter = ToWide(PathDelimiter());
  const std::int32_t n = FieldCount(count_path, delimiter);
  const WideString field = FieldAt(field_path, delimiter, n);
  return {FromWide(field), FromWide(LowerCase(field))};
}

SiblingChoice SelectNextSibling(const LeafName& leaf, const ByteStringArray& names,
                                std::int32_t count) noexcept {
  const auto filled =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, names.ElementCount()));
  const std::int32_t first = names.LowerBound();
  for (std::int32_t k = 0; k < filled; ++k) {
    if (SameBytes(leaf.exact, names[first + k])) {
      return After(names, k, filled);
    }
  }
  for (std::int32_t k = 0; k < filled; ++k) {
    // Lowering keeps the length: only a name of the leaf's length is lowered.
    const ByteString& name = names[first + k];
    if (name.size() == leaf.lowered.size() && SameBytes(leaf.lowered, LowerCase(name))) {
      return After(names, k, filled);
    }
  }
  return {SiblingOutcome::NotFound, 0};
}

}  // namespace tavrel
