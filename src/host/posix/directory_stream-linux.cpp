// Directory streams on Linux: the kernel's directory records are read a
// buffer at a time with getdents64 and handed out one by one from the
// buffer. readdir does the same, but takes and releases a lock for every
// entry, which in a folder of thousands costs more than the reading.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "host/posix/directory_stream.h"

namespace tavrel::posix {

namespace {

// As much as readdir asks for at a time.
constexpr std::size_t kBufferBytes = std::size_t{32} * 1024;

template <typename Field>
Field FieldAt(const unsigned char* record, std::size_t offset) noexcept {
  Field field{};
  std::memcpy(&field, record + offset, sizeof field);
  return field;
}

}  // namespace

struct DirectoryStream {
  int folder;
  std::size_t filled;  // bytes of records that the last read gave
  std::size_t next;    // where the next record begins
  alignas(dirent64) unsigned char buffer[kBufferBytes];
};

DirectoryStream* OpenDirectoryStream(const char* folder) noexcept {
  const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) {
    return nullptr;
  }
  auto* stream = static_cast<DirectoryStream*>(std::malloc(sizeof(DirectoryStream)));
  if (stream == nullptr) {
    close(descriptor);
    errno = ENOMEM;
    return nullptr;
  }
  stream->folder = descriptor;
  stream->filled = 0;
  stream->next = 0;
  return stream;
}

bool ReadDirectoryStream(DirectoryStream& stream, StreamEntry& entry) noexcept {
  for (;;) {
    if (stream.next >= stream.filled) {
      const ssize_t got = getdents64(stream.folder, stream.buffer, sizeof stream.buffer);
      if (got <= 0) {
        // A folder removed while open reads as not found: its end.
        if (got == 0 || errno == ENOENT) {
          errno = 0;
        }
        return false;
      }
      stream.filled = static_cast<std::size_t>(got);
      stream.next = 0;
    }
    const unsigned char* record = stream.buffer + stream.next;
    stream.next += FieldAt<unsigned short>(record, offsetof(dirent64, d_reclen));
    // A record without a file is one deleted: passed over.
    if (FieldAt<ino64_t>(record, offsetof(dirent64, d_ino)) == 0) {
      continue;
    }
    entry.name = reinterpret_cast<const char*>(record + offsetof(dirent64, d_name));
    entry.length = static_cast<std::uint32_t>(std::strlen(entry.name));
    entry.type = FieldAt<unsigned char>(record, offsetof(dirent64, d_type));
    return true;
  }
}

int DirectoryStreamFolder(const DirectoryStream& stream) noexcept { return stream.folder; }

void CloseDirectoryStream(DirectoryStream* stream) noexcept {
  close(stream->folder);
  std::free(stream);
}

}  // namespace tavrel::posix
