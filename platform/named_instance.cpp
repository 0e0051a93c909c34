/*
 * Uses flock on a per-name file to show that a program runs, and a second file beside it to pass
 * the holder one line of text. Both paths come from the same name check and folder check, and an
 * empty path means refusal to every caller. The lock, not the file's existence, tells whether the
 * name is held, since the file outlives its holder.
 */
#include "platform/named_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "platform/input_file.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/private_folder.h"

namespace kolm {

namespace {
// With no slash allowed and "." and ".." refused, a name can't lead out of the folder. The cast
// matters because isalnum is undefined for negative char values.
bool acceptable_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

// Read-only is enough for flock.
int open_lock_file(const std::string& path, bool create) {
  int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0);
  return ::open(path.c_str(), flags, 0600);
}
}  // namespace

// The per-user folder, made or checked: a folder another user owns or can enter is not used.
std::string instance_folder() {
  const std::string folder = per_user_folder();
  if (folder.empty() || make_private_folder(folder) != FolderRefusal::None) return std::string();
  return folder;
}

// Asking for a path may create the folder. The name is appended directly, so per_user_folder must
// return a trailing slash.
std::string instance_lock_path(const std::string& name) {
  if (!acceptable_name(name)) return std::string();
  const std::string folder = instance_folder();
  return folder.empty() ? std::string() : folder + name + ".lock";
}

std::string instance_request_path(const std::string& name) {
  if (!acceptable_name(name)) return std::string();
  const std::string folder = instance_folder();
  return folder.empty() ? std::string() : folder + name + ".request";
}

// The newline ends the request for the reader, so of a text with several lines only the first
// arrives.
bool send_instance_request(const std::string& name, const std::string& text) {
  const std::string path = instance_request_path(name);
  return !path.empty() && replace_private_text(path, text + "\n");
}

// Reading doesn't remove the request, so a second call returns it again; a line over 4096 bytes is
// cut there.
std::string read_instance_request(const std::string& name) {
  const std::string path = instance_request_path(name);
  InputOpen opened = InputOpen::CannotOpen;
  FilePtr file(path.empty() ? nullptr : open_input_file(path, opened));
  if (!file) return std::string();
  std::string line;
  for (int c; (c = std::fgetc(file.get())) != EOF && c != '\n' && line.size() < 4096;) line += static_cast<char>(c);
  return line;
}

bool instance_running(const std::string& name) {
  const std::string path = instance_lock_path(name);
  if (path.empty()) return false;
  int fd = open_lock_file(path, false);
  if (fd < 0) return false;  // no lock file: nobody ever held the name here
  bool running = false;
  // A shared lock lets two checks run at once without taking each other for a holder. Only
  // EWOULDBLOCK means held; other errors count as not running.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    running = errno == EWOULDBLOCK;
  } else {
    ::flock(fd, LOCK_UN);
  }
  ::close(fd);
  return running;
}

// Any name held before is given up first, even if taking the new one then fails.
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
  // The lock lasts as long as this descriptor stays open, so it is kept until release.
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
