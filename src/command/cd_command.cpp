#include "command/cd_command.h"

#include <utility>

namespace tavrel {

ByteString Enclosed(ByteString prefix, const ByteString& name, ByteString suffix) noexcept {
  const bool opening_expected = Length(prefix) != 0 || Length(name) != 0;
  ByteString opening = Concatenate(std::move(prefix), Lend(name));
  if (opening_expected && Length(opening) == 0) {
    return {};
  }
  return Concatenate(std::move(opening), std::move(suffix));
}

}  // namespace tavrel
