#include "platform/input_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kolm {

std::FILE* open_input_file(const std::string& path, InputOpen& result) {
  result = InputOpen::CannotOpen;
#ifdef _WIN32
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file != nullptr) result = InputOpen::Opened;
  return file;
#else
  // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A folder cannot be opened for reading everywhere; it is no regular file either way.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) result = InputOpen::NotRegular;
    return nullptr;
  }
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    if (known) result = InputOpen::NotRegular;
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return nullptr;
  }
  result = InputOpen::Opened;
  return file;
#endif
}

InputOpen check_input_file(const std::string& path) {
  InputOpen result = InputOpen::CannotOpen;
  std::FILE* file = open_input_file(path, result);
  if (file != nullptr) std::fclose(file);
  return result;
}

FilePtr open_regular_input(const std::string& path, InputOpen& result) {
  FilePtr file(open_input_file(path, result));
  if (file) std::setvbuf(file.get(), nullptr, _IOFBF, 1 << 16);
  return file;
}

}  // namespace kolm
