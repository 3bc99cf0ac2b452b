// Directory listings on POSIX, with the results of FindFirstFileW,
// FindNextFileW and FindClose: each entry, "." and ".." included, as a
// WIN32_FIND_DATAW-shaped record with its attributes and UTF-16 name.
#pragma once

#include "host/platform.h"

namespace tavrel::posix {

// Opens a listing of the folder that the pattern names and fills data
// (when given) with its first entry. The patterns listed, and the only
// ones: a last component of "*" or "*.*", which both match every entry,
// after an optional folder part that ends in "/" ("*.*", "sub/*", "/*.*").
// Any other pattern gives ERROR_INVALID_NAME. INVALID_HANDLE_VALUE with
// the last-error code set on failure; ERROR_FILE_NOT_FOUND for a folder
// with no entry at all.
Handle StartSearch(const char16_t* pattern, DirEntryInfo* data) noexcept;

// The next entry; false with ERROR_NO_MORE_FILES at the end, or the code
// of the failure. A name too long for the record is passed over.
bool ContinueSearch(Handle search, DirEntryInfo* data) noexcept;

// Closes the listing; false with ERROR_INVALID_HANDLE for no listing.
bool EndSearch(Handle search) noexcept;

}  // namespace tavrel::posix
