#include "host/storage.h"

#include <cstdint>
#include <new>

#include "host/platform.h"

namespace tavrel {

void* ObtainStorage(std::size_t bytes) noexcept { return System().Allocate(bytes); }

void* ObtainZeroedStorage(std::size_t bytes) noexcept { return System().AllocateZeroed(bytes); }

bool ReleaseStorage(void* block) noexcept { return block == nullptr || System().Free(block); }

namespace {

constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;
// Larger blocks come from the system one by one.
constexpr std::size_t kLargestPacked = 512;

// A chunk of packed blocks: this header, then the space that they fill
// from the start.
struct Chunk {
  Chunk* older;
  // The platform it came from: only that one's requests are packed into
  // it, so that a platform put in place by a test sees every request.
  const Platform* platform;
  std::size_t used;  // bytes of the space handed out
  std::size_t live;  // blocks not yet released

  [[nodiscard]] std::uint8_t* Space() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
  [[nodiscard]] bool Holds(const void* block) noexcept;
};

constexpr std::size_t kSpace = kChunkBytes - sizeof(Chunk);

bool Chunk::Holds(const void* block) noexcept {
  const auto at = reinterpret_cast<std::uintptr_t>(block);
  const auto start = reinterpret_cast<std::uintptr_t>(Space());
  return at >= start && at < start + kSpace;
}

// The chunks in use, the newest, which is being filled, first. The command
// has one thread, and text values stay with it.
Chunk* chunks = nullptr;

}  // namespace

void* ObtainTextBytes(std::size_t bytes) noexcept {
  Platform& system = System();
  if (bytes > kLargestPacked) {
    return system.Allocate(bytes);
  }
  Chunk* chunk = chunks;
  if (chunk == nullptr || chunk->platform != &system || kSpace - chunk->used < bytes) {
    void* fresh = system.Allocate(kChunkBytes);
    if (fresh == nullptr) {
      return nullptr;
    }
    chunk = new (fresh) Chunk{chunks, &system, 0, 0};
    chunks = chunk;
  }
  void* block = chunk->Space() + chunk->used;
  chunk->used += bytes;
  ++chunk->live;
  return block;
}

void ReleaseTextBytes(void* block) noexcept {
  if (block == nullptr) {
    return;
  }
  for (Chunk** link = &chunks; *link != nullptr; link = &(*link)->older) {
    Chunk* chunk = *link;
    if (chunk->Holds(block)) {
      if (--chunk->live == 0) {
        *link = chunk->older;
        static_cast<void>(System().Free(chunk));
      }
      return;
    }
  }
  static_cast<void>(System().Free(block));
}

}  // namespace tavrel
