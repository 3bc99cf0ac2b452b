/*
 * Keeps each block in one malloc'd allocation: a header with the requested size and a lock count,
 * then the block's bytes, the handle being the header's address. Locking counts up and returns the
 * bytes after the header, unlocking counts down, and freeing releases everything whatever the
 * count.
 */
#include "host/posix/movable_block.h"

#include <cstdlib>

#include "host/posix/last_error.h"

namespace tavrel::posix {

namespace {

// The header before a block's bytes, aligned as malloc aligns them.
struct alignas(std::max_align_t) Block {
  std::size_t size;
  unsigned locks;
};

Block* BlockOf(Handle handle) noexcept { return reinterpret_cast<Block*>(handle); }
// block + 1 is the first byte after the header, and the header's max_align_t alignment keeps these
// bytes aligned as malloc's are.
char16_t* UnitsOf(Block* block) noexcept { return reinterpret_cast<char16_t*>(block + 1); }

}  // namespace

Handle AllocateBlock(std::size_t bytes) noexcept {
  // Checks the sum below so that a request near SIZE_MAX cannot wrap to a small allocation.
  if (bytes > SIZE_MAX - sizeof(Block)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto* header = static_cast<Block*>(std::malloc(sizeof(Block) + bytes));
  if (header == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  header->size = bytes;
  header->locks = 0;
  return reinterpret_cast<Handle>(header);
}

void* LockBlock(Handle block) noexcept {
  if (block == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++BlockOf(block)->locks;
  return UnitsOf(BlockOf(block));
}

bool UnlockBlock(Handle block) noexcept {
  if (block == 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  Block* header = BlockOf(block);
  if (header->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return false;
  }
  // True only while locks remain: two locks then two unlocks give true, then false with no code
  // set.
  return --header->locks != 0;
}

Handle FreeBlock(Handle block) noexcept {
  std::free(BlockOf(block));
  return 0;
}

BlockText TextOfBlock(Handle block) noexcept {
  Block* header = BlockOf(block);
  const char16_t* units = UnitsOf(header);
  // An odd byte size drops its last byte: 7 bytes hold 3 units.
  const std::size_t capacity = header->size / sizeof(char16_t);
  std::size_t length = 0;
  // Stopping at UINT32_MAX keeps the length within the 32-bit count.
  while (length < capacity && length < UINT32_MAX && units[length] != 0) {
    ++length;
  }
  return {units, static_cast<std::uint32_t>(length)};
}

}  // namespace tavrel::posix
