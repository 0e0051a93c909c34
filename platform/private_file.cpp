/*
 * Creates and rewrites files through descriptors whose flags and mode are fixed at the open, then
 * wraps them in a FilePtr where the caller needs a stream. Checks on an existing file are made on
 * the open descriptor, so they hold for the very file that is written. Failure is a null pointer
 * or false.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace kolm {
namespace {

// Takes over fd: the stream closes it later, and a failed fdopen closes it here. errno is saved
// because close may overwrite it.
FilePtr stream_of(int fd, const char* mode, std::size_t buffer_size) {
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  if (file == nullptr) {
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return nullptr;
  }
  // setvbuf has to come before the first read or write on the stream.
  if (buffer_size > 0) std::setvbuf(file, nullptr, _IOFBF, buffer_size);
  return FilePtr(file);
}

// write may take less than it was given: if 4 of 10 bytes go out, the next turn sends the 6 from
// offset 4. An interrupted call is simply repeated.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

FilePtr create_exclusive_file(const std::string& path, std::size_t buffer_size) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  return stream_of(fd, "w+b", buffer_size);
}

FilePtr recreate_exclusive_file(const std::string& path, std::size_t buffer_size) {
  // unlink removes a link itself, never what it points to.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return nullptr;
  return create_exclusive_file(path, buffer_size);
}

FilePtr open_private_append(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                        S_IRUSR | S_IWUSR);
  if (fd < 0) return nullptr;
  struct stat st {};
  const bool ours = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
  // Masking with S_IRWXU drops group and other bits and keeps the owner's: 0644 becomes 0600.
  const bool closed_to_others = ours && ((st.st_mode & (S_IRWXG | S_IRWXO)) == 0 ||
                                         ::fchmod(fd, st.st_mode & S_IRWXU) == 0);
  if (!closed_to_others) {
    ::close(fd);
    errno = EPERM;
    return nullptr;
  }
  return stream_of(fd, "ab", 0);
}

bool replace_private_text(const std::string& path, const std::string& text) {
  // The temporary sits in the same folder because rename cannot cross filesystems. mkostemp writes
  // the chosen name into temp, which the rename and the unlink then use.
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // mode 0600, created exclusively
  if (fd < 0) return false;
  // The fsync comes before the rename, so the name does not move to content that has not reached
  // the disk.
  const bool written = write_all(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

}  // namespace kolm
