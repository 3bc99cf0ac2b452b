/*
 * Joins prefix, name and suffix in two Concatenate steps. It gives the empty text when the first
 * join comes back empty although its parts were not.
 */
#include "command/cd_command.h"

#include <utility>

namespace tavrel {

ByteString Enclosed(ByteString prefix, const ByteString& name, ByteString suffix) noexcept {
  const bool opening_expected = !prefix.empty() || !name.empty();
  ByteString opening = Concatenate(std::move(prefix), Lend(name));
  if (opening_expected && opening.empty()) {
    return {};
  }
  return Concatenate(std::move(opening), std::move(suffix));
}

}  // namespace tavrel
