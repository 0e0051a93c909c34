#pragma once
// Files in a folder that belongs to one user: each is made new, never by opening what is already
// there and never through a link, and only its owner may read or write it.

#include <cstddef>
#include <string>

#include "platform/byte_io.h"

namespace kolm {

constexpr std::size_t PRIVATE_FILE_BUFFER = 1 << 16;

// Creates path as a new file (mode 0600) open for reading and writing ("w+b") with a buffer of
// buffer_size bytes (0: the caller sets its own). Null, with errno set, when anything is already
// at path, a dangling link included.
FilePtr create_exclusive_file(const std::string& path, std::size_t buffer_size = PRIVATE_FILE_BUFFER);

// The same for a file the program rewrites: whatever is at path (an earlier version, or a link
// put in its place) is removed first, so the new file is never shared with anything.
FilePtr recreate_exclusive_file(const std::string& path, std::size_t buffer_size = PRIVATE_FILE_BUFFER);

// Opens path for appending, creating it with mode 0600 when missing. Refuses a link, anything
// but a regular file, a file of another user and a file with a second name (hard link); a file
// of ours that others may read is closed to them first.
FilePtr open_private_append(const std::string& path);

// Makes text the whole content of path: written to a new private file beside it, flushed to
// disk and renamed over path, so readers see the old or the new content, never a mixture.
bool replace_private_text(const std::string& path, const std::string& text);

}  // namespace kolm
