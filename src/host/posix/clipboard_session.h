// The clipboard calls on POSIX, with the results of OpenClipboard,
// CloseClipboard and SetClipboardData. There is no open state shared with
// other programs: opening always works, and the text reaches the session's
// clipboard through its clipboard tool when it is set.
#pragma once

#include <cstdint>

#include "host/platform.h"

namespace tavrel::posix {

bool OpenClipboard() noexcept;
// False with ERROR_CLIPBOARD_NOT_OPEN when it is not open.
bool CloseClipboard() noexcept;
// Hands the text of a CF_UNICODETEXT movable block to the clipboard tool,
// which keeps a copy of its own: the block the clipboard took is freed
// here and returned. A block that was refused stays with the caller, and
// the result is 0 with the last-error code set.
Handle SetClipboardData(std::uint32_t format, Handle block) noexcept;

}  // namespace tavrel::posix
