// A folder's entries one at a time, as the system lists them, "." and
// ".." included.
#pragma once

#include <cstdint>

namespace tavrel::posix {

struct DirectoryStream;

// One entry: its name, terminated, which lasts until the next read of the
// stream; the name's length in bytes; its type as a DT_ value of
// <dirent.h>, DT_UNKNOWN where the file system does not tell.
struct StreamEntry {
  const char* name = nullptr;
  std::uint32_t length = 0;
  unsigned char type = 0;
};

// Opens a listing of the folder; nullptr with errno set when it cannot be
// opened or there is no storage for it.
DirectoryStream* OpenDirectoryStream(const char* folder) noexcept;

// Reads the next entry into entry; false at the end with errno 0, or with
// the errno of the failed read. A folder removed while it is listed has
// its listing end there.
bool ReadDirectoryStream(DirectoryStream& stream, StreamEntry& entry) noexcept;

// The open folder's descriptor, for looking at an entry relative to it.
int DirectoryStreamFolder(const DirectoryStream& stream) noexcept;

void CloseDirectoryStream(DirectoryStream* stream) noexcept;

}  // namespace tavrel::posix
