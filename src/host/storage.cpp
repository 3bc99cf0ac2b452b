#include "host/storage.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "host/platform.h"

namespace tavrel {

void* ObtainStorage(std::size_t bytes) noexcept { return System().Allocate(bytes); }

void* ObtainZeroedStorage(std::size_t bytes) noexcept { return System().AllocateZeroed(bytes); }

bool ReleaseStorage(void* block) noexcept { return block == nullptr || System().Free(block); }

namespace {

// Large, so that 32,768 names of a dozen bytes or so fill two chunks: a
// chunk costs the system a mapping and an unmapping, while its pages that
// no name reaches cost nothing.
constexpr std::size_t kChunkBytes = std::size_t{256} * 1024;
// Larger blocks come from the system one by one.
constexpr std::size_t kLargestPacked = 512;
// A chunk starts at a multiple of its size, so that a packed block finds
// its chunk from its own address; what is asked of the system holds such a
// start wherever the system puts the request. Pages of it that no block
// reaches are never touched.
constexpr std::size_t kChunkRequest = (2 * kChunkBytes) - alignof(std::max_align_t);

// A chunk of packed blocks: this header, then the space that they fill
// from the start.
struct Chunk {
  void* request;  // what the system gave, to be given back
  // The platform it came from, which takes it back: only that one's
  // requests are packed into it, so that a platform put in place by a test
  // sees every request and every release of its chunks.
  Platform* platform;
  std::size_t used;  // bytes of the space handed out
  std::size_t live;  // blocks not yet released

  [[nodiscard]] std::uint8_t* Space() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
};

constexpr std::size_t kSpace = kChunkBytes - sizeof(Chunk);

Chunk* ChunkOf(const void* block) noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  return reinterpret_cast<Chunk*>(at & ~std::uintptr_t{kChunkBytes - 1});
}

// The chunk being filled, if any. The command has one thread, and text
// values stay with it.
Chunk* filling = nullptr;

Chunk* NewChunk(Platform& system) noexcept {
  void* request = system.Allocate(kChunkRequest);
  if (request == nullptr) {
    return nullptr;
  }
  const auto at = reinterpret_cast<std::uintptr_t>(request);
  const std::uintptr_t start = (at + kChunkBytes - 1) & ~std::uintptr_t{kChunkBytes - 1};
  return new (reinterpret_cast<void*>(start)) Chunk{request, &system, 0, 0};
}

}  // namespace

void* ObtainTextBytes(std::size_t bytes) noexcept {
  Platform& system = System();
  if (bytes > kLargestPacked) {
    return system.Allocate(bytes);
  }
  Chunk* chunk = filling;
  if (chunk == nullptr || chunk->platform != &system || kSpace - chunk->used < bytes) {
    chunk = NewChunk(system);
    if (chunk == nullptr) {
      return nullptr;
    }
    filling = chunk;
  }
  void* block = chunk->Space() + chunk->used;
  chunk->used += bytes;
  ++chunk->live;
  return block;
}

void ReleaseTextBytes(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) {
    return;
  }
  if (bytes > kLargestPacked) {
    static_cast<void>(System().Free(block));
    return;
  }
  Chunk* chunk = ChunkOf(block);
  if (--chunk->live == 0) {
    if (chunk == filling) {
      filling = nullptr;
    }
    static_cast<void>(chunk->platform->Free(chunk->request));
  }
}

}  // namespace tavrel
