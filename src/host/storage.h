// The one source of storage for text values and arrays. Exhaustion is
// reported by an empty result, never by an exception.
#pragma once

#include <cstddef>

namespace tavrel {

void* ObtainStorage(std::size_t bytes) noexcept;
void* ObtainZeroedStorage(std::size_t bytes) noexcept;

// Gives a block back; false when the system refuses to take it.
bool ReleaseStorage(void* block) noexcept;

// Storage for the bytes of ByteString values. Small blocks are packed one
// after another into shared chunks, which come from the system a chunk at
// a time and go back when the last block in them is released: a run's
// thousands of names cost a few requests and no per-block overhead. A
// block is released with the size it was obtained with.
void* ObtainTextBytes(std::size_t bytes) noexcept;
void ReleaseTextBytes(void* block, std::size_t bytes) noexcept;

}  // namespace tavrel
