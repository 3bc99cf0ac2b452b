// The change-directory command that the run puts on the clipboard, and the
// joining of a name between two fixed texts that it and the outcome line
// share.
#pragma once

#include "host/text.h"

namespace tavrel {

// prefix, name and suffix joined with Concatenate; empty when storage runs
// out on the way, never the suffix alone or a part of the text.
ByteString Enclosed(ByteString prefix, const ByteString& name, ByteString suffix) noexcept;

// The text a user pastes into the shell to follow the move to name; the
// empty text when storage runs out. Each build quotes for its own shells.
ByteString CdCommandFor(const ByteString& name) noexcept;

}  // namespace tavrel
