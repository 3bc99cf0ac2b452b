// Movable memory blocks on POSIX, with the results of GlobalAlloc,
// GlobalLock, GlobalUnlock and GlobalFree: a block is malloc'd storage
// behind a header that keeps its size and lock count; its handle is the
// header's address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/platform.h"

namespace tavrel::posix {

// Every block is movable; its bytes are not zeroed. 0 with
// ERROR_NOT_ENOUGH_MEMORY when storage runs out.
Handle AllocateBlock(std::size_t bytes) noexcept;
// The block's bytes, counting one more lock.
void* LockBlock(Handle block) noexcept;
// True while the block is still locked; false with no code once it is
// unlocked, or with ERROR_NOT_LOCKED when it was not locked.
bool UnlockBlock(Handle block) noexcept;
// Null once the block is freed, as on Windows.
Handle FreeBlock(Handle block) noexcept;

// The text of a CF_UNICODETEXT block: its units up to the first zero unit,
// or all of them when it has none.
struct BlockText {
  const char16_t* units;
  std::uint32_t count;
};
BlockText TextOfBlock(Handle block) noexcept;

}  // namespace tavrel::posix
