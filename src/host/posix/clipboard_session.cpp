/*
 * Keeps the clipboard's open state in one flag that OpenClipboard sets, CloseClipboard clears and
 * SetClipboardData requires. A set passes the block's text to the clipboard tool and frees the
 * block only after the tool took it; each refusal sets the last-error code.
 */
#include "host/posix/clipboard_session.h"

#include "host/posix/clipboard_tool.h"
#include "host/posix/last_error.h"
#include "host/posix/movable_block.h"

namespace tavrel::posix {

namespace {
bool clipboard_open = false;
}  // namespace

bool OpenClipboard() noexcept {
  // Opening while already open is not refused: the flag simply stays set.
  clipboard_open = true;
  return true;
}

bool CloseClipboard() noexcept {
  if (!clipboard_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
  }
  clipboard_open = false;
  return true;
}

Handle SetClipboardData(std::uint32_t format, Handle block) noexcept {
  if (!clipboard_open) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  if (format != CF_UNICODETEXT || block == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const BlockText text = TextOfBlock(block);
  if (!HandToClipboardTool(text.units, text.count)) {
    SetLastError(ERROR_INVALID_FUNCTION);  // no tool took the text
    return 0;
  }
  FreeBlock(block);
  return block;
}

}  // namespace tavrel::posix
