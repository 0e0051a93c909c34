#include "platform/named_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/paths.h"

namespace kolm {

namespace {
bool acceptable_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

// Read-only is enough for flock, and lets users share a lock file another user created.
int open_lock_file(const std::string& path, bool create) {
  int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
  return ::open(path.c_str(), flags, 0644);
}
}  // namespace

std::string instance_lock_path(const std::string& name) {
  std::string tmp;
  if (!acceptable_name(name) || !temporary_dir(tmp)) return std::string();
  return tmp + name + ".lock";
}

bool instance_running(const std::string& name) {
  const std::string path = instance_lock_path(name);
  if (path.empty()) return false;
  int fd = open_lock_file(path, false);
  if (fd < 0) return false;  // no lock file: nobody ever held the name here
  bool running = false;
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    running = errno == EWOULDBLOCK;
  } else {
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return running;
}

bool NamedInstance::acquire(const std::string& name) {
  release();
  const std::string path = instance_lock_path(name);
  if (path.empty()) return false;
  int fd = open_lock_file(path, true);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

void NamedInstance::release() {
  if (fd_ < 0) return;
  // The file stays: removing it could race with a newcomer that has it open.
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

}  // namespace kolm
