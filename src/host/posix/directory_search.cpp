#include "host/posix/directory_search.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "host/posix/ansi_code_page.h"
#include "host/posix/directory_stream.h"
#include "host/posix/last_error.h"
#include "host/posix/path_bytes.h"

namespace tavrel::posix {

namespace {

bool IsDotEntry(const char* name) noexcept {
  return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// The attribute word of one entry: the bits that a listing's selection
// reads, and no others. A name beginning with "." is hidden, as shells and
// file managers hide it; "." and ".." name the folder and its parent, and
// are plain directories as on Windows. There is no system attribute. A
// symbolic link is a directory when it resolves to one; an entry of
// unknown type is looked at first.
std::uint32_t AttributesOf(int folder, const StreamEntry& entry) noexcept {
  std::uint32_t attributes = 0;
  if (entry.name[0] == '.' && !IsDotEntry(entry.name)) {
    attributes |= FILE_ATTRIBUTE_HIDDEN;
  }
  bool directory = entry.type == DT_DIR;
  bool link = entry.type == DT_LNK;
  if (entry.type == DT_UNKNOWN) {
    struct stat own{};
    if (fstatat(folder, entry.name, &own, AT_SYMLINK_NOFOLLOW) == 0) {
      directory = S_ISDIR(own.st_mode);
      link = S_ISLNK(own.st_mode);
    }
  }
  if (link) {
    struct stat target{};
    directory = fstatat(folder, entry.name, &target, 0) == 0 && S_ISDIR(target.st_mode);
  }
  if (directory) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  }
  return attributes;
}

constexpr std::uint32_t kAsciiBlock = 8;

// Writes an ASCII name and its terminator to out as whole blocks of eight
// units from the start, zeros filling the last block: a reader of the
// record that takes it in such blocks then gets each straight from the
// store that wrote it, instead of waiting for several stores to reach
// memory. False for a name that is not ASCII, whatever out then holds;
// out has room for eight units more than the name.
bool PutAsciiName(const std::uint8_t* name, std::uint32_t length, char16_t* out) noexcept {
  if constexpr (std::endian::native != std::endian::little) {
    return false;
  }
  constexpr std::uint32_t kBlock = kAsciiBlock;
  constexpr unsigned kByteBits = 8;
  constexpr std::uint64_t kHighBits = 0x8080808080808080U;
  using Bytes [[gnu::vector_size(kBlock)]] = std::uint8_t;
  using Units [[gnu::vector_size(kBlock * sizeof(char16_t))]] = std::uint16_t;
  const auto put = [out](std::uint32_t block, std::uint64_t bytes) {
    Bytes lanes;
    std::memcpy(&lanes, &bytes, sizeof lanes);
    const auto units = __builtin_convertvector(lanes, Units);
    std::memcpy(out + (std::size_t{block} * kBlock), &units, sizeof units);
  };
  const std::uint32_t whole = length / kBlock;
  const std::uint32_t rest = length % kBlock;
  for (std::uint32_t block = 0; block < whole; ++block) {
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, name + (std::size_t{block} * kBlock), sizeof bytes);
    if ((bytes & kHighBits) != 0) {
      return false;
    }
    put(block, bytes);
  }
  // The last rest bytes, read without going past the name; the missing
  // bytes are zero.
  std::uint64_t last = 0;
  if (length >= kBlock) {
    if (rest != 0) {
      std::memcpy(&last, name + length - kBlock, sizeof last);
      last >>= kByteBits * (kBlock - rest);
    }
  } else if (length >= 4) {
    std::uint32_t first = 0;
    std::uint32_t final = 0;
    std::memcpy(&first, name, sizeof first);
    std::memcpy(&final, name + length - 4, sizeof final);
    last = first | (std::uint64_t{final} << (kByteBits * (length - 4)));
  } else if (length > 0) {
    const auto at = [name](std::uint32_t k) { return std::uint64_t{name[k]} << (kByteBits * k); };
    last = at(0) | at(length / 2) | at(length - 1);
  }
  if ((last & kHighBits) != 0) {
    return false;
  }
  put(whole, last);
  return true;
}

// Fills the find data for one entry: its attribute word and its long name
// in UTF-16, all that a listing reads. The times, sizes and short name,
// which nothing reads, are left as they were. False when the name does
// not fit the record's 260 units.
bool Describe(const DirectoryStream& stream, const StreamEntry& entry,
              DirEntryInfo& data) noexcept {
  const auto* name = reinterpret_cast<const std::uint8_t*>(entry.name);
  const std::uint32_t length = entry.length;
  constexpr std::uint32_t kNameUnits = sizeof data.cFileName / sizeof data.cFileName[0];
  // The name and its terminator, the common ASCII name in whole blocks;
  // other units after the terminator are left as they were, as readers
  // stop at it. An empty name, or one with no room for its terminator,
  // does not fit.
  const bool in_blocks = length != 0 && length < kNameUnits - kAsciiBlock &&
                         PutAsciiName(name, length, data.cFileName);
  if (!in_blocks) {
    const std::uint32_t units = BytesToUtf16(name, length, data.cFileName, kNameUnits - 1);
    if (units == 0) {
      return false;
    }
    data.cFileName[units] = u'\0';
  }
  data.dwFileAttributes = AttributesOf(DirectoryStreamFolder(stream), entry);
  return true;
}

// Fetches the next entry into data, "." and ".." included as on Windows;
// false with ERROR_NO_MORE_FILES at the end, or the errno's code when
// reading fails. A name too long for the record is passed over.
bool ReadEntry(DirectoryStream& stream, DirEntryInfo& data) noexcept {
  StreamEntry entry;
  for (;;) {
    if (!ReadDirectoryStream(stream, entry)) {
      if (errno != 0) {
        SetLastErrorFromErrno();
      } else {
        SetLastError(ERROR_NO_MORE_FILES);
      }
      return false;
    }
    if (Describe(stream, entry, data)) {
      return true;
    }
  }
}

// ReadEntry into the caller's record, or into one of its own.
bool NextEntry(DirectoryStream& stream, DirEntryInfo* data) noexcept {
  if (data != nullptr) {
    return ReadEntry(stream, *data);
  }
  DirEntryInfo scratch{};
  return ReadEntry(stream, scratch);
}

// The folder that a pattern lists, in storage the caller frees, or nullptr
// with the last-error code set.
char* FolderOfPattern(const char16_t* pattern) noexcept {
  char* path = PathBytes(pattern);
  if (path == nullptr) {
    return nullptr;
  }
  char* slash = std::strrchr(path, '/');
  char* last = slash != nullptr ? slash + 1 : path;
  if (std::strcmp(last, "*") != 0 && std::strcmp(last, "*.*") != 0) {
    std::free(path);
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  if (slash == nullptr) {
    path[0] = '.';
    path[1] = '\0';
  } else if (slash == path) {
    path[1] = '\0';  // the root
  } else {
    *slash = '\0';
  }
  return path;
}

bool IsSearch(Handle search) noexcept { return search != INVALID_HANDLE_VALUE && search != 0; }

}  // namespace

Handle StartSearch(const char16_t* pattern, DirEntryInfo* data) noexcept {
  char* folder = FolderOfPattern(pattern);
  if (folder == nullptr) {
    return INVALID_HANDLE_VALUE;
  }
  DirectoryStream* stream = OpenDirectoryStream(folder);
  std::free(folder);
  if (stream == nullptr) {
    SetLastErrorFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  if (!NextEntry(*stream, data)) {
    // An empty folder has no first entry, as a drive root without any.
    if (LastError() == ERROR_NO_MORE_FILES) {
      SetLastError(ERROR_FILE_NOT_FOUND);
    }
    CloseDirectoryStream(stream);
    return INVALID_HANDLE_VALUE;
  }
  return reinterpret_cast<Handle>(stream);
}

bool ContinueSearch(Handle search, DirEntryInfo* data) noexcept {
  if (!IsSearch(search)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return NextEntry(*reinterpret_cast<DirectoryStream*>(search), data);
}

bool EndSearch(Handle search) noexcept {
  if (!IsSearch(search)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  CloseDirectoryStream(reinterpret_cast<DirectoryStream*>(search));
  return true;
}

}  // namespace tavrel::posix
