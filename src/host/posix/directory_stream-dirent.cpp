// Directory streams through readdir, for systems without Linux's
// getdents64.
#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/posix/directory_stream.h"

namespace tavrel::posix {

// Wraps the DIR handle in the opaque stream type; its storage comes from malloc and
// CloseDirectoryStream frees both.
struct DirectoryStream {
  DIR* listing;
};

DirectoryStream* OpenDirectoryStream(const char* folder) noexcept {
  DIR* listing = opendir(folder);
  if (listing == nullptr) {
    return nullptr;
  }
  auto* stream = static_cast<DirectoryStream*>(std::malloc(sizeof(DirectoryStream)));
  if (stream == nullptr) {
    closedir(listing);
    // Set by hand so the caller always sees ENOMEM, whatever malloc left in errno.
    errno = ENOMEM;
    return nullptr;
  }
  stream->listing = listing;
  return stream;
}

bool ReadDirectoryStream(DirectoryStream& stream, StreamEntry& entry) noexcept {
  // readdir leaves errno unchanged at the end of the listing, so clearing it first lets the caller
  // tell the end (errno 0) from a failed read.
  errno = 0;
  const dirent* record = readdir(stream.listing);
  if (record == nullptr) {
    return false;
  }
  // The name points into readdir's storage and lasts only until the next read or the close.
  entry.name = record->d_name;
  entry.length = static_cast<std::uint32_t>(std::strlen(record->d_name));
  entry.type = record->d_type;
  return true;
}

int DirectoryStreamFolder(const DirectoryStream& stream) noexcept { return dirfd(stream.listing); }

void CloseDirectoryStream(DirectoryStream* stream) noexcept {
  closedir(stream->listing);
  std::free(stream);
}

}  // namespace tavrel::posix
