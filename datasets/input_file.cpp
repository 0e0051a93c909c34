#include "datasets/input_file.h"

#include "core/shell_state.h"
#include "core/string_table.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kolm {
namespace {
constexpr int NOT_REGULAR_MESSAGE = 858;
}

std::FILE* open_input_file(const std::string& path, InputOpen& result) {
  result = InputOpen::CannotOpen;
#ifdef _WIN32
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file != nullptr) result = InputOpen::Opened;
  return file;
#else
  // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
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

std::string input_open_message(const std::string& path, InputOpen result) {
  return format_message(message(result == InputOpen::NotRegular ? NOT_REGULAR_MESSAGE : 61), path.c_str());
}

}  // namespace kolm
