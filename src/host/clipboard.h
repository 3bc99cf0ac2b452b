// The clipboard text: one UTF-16 text placed on the clipboard in the
// CF_UNICODETEXT format, added to what the clipboard holds (it is not
// emptied first).
#pragma once

#include "host/text.h"

namespace tavrel {

// Places text on the clipboard as CF_UNICODETEXT; true when the clipboard
// took it. A clipboard that another program holds open is tried again for
// a short, bounded time. Records nothing: a failure shows only in the
// result. Consumes text.
bool SetClipboardText(WideString text) noexcept;

}  // namespace tavrel
