/*
 * Keeps a per-user folder and, inside it, one locked folder for each running instance. The parent
 * has to exist before make_instance_folder is called, which is what make_private_folder provides.
 * An instance folder carries two signs of life, the process number in its name and a flock on its
 * descriptor, and the sweep removes it when both are gone. Removal walks down through open
 * descriptors instead of path strings, so swapping a parent folder for a link cannot redirect it.
 */
#include "platform/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace kolm {
namespace {

constexpr const char* INSTANCE_PREFIX = "run-";
constexpr size_t INSTANCE_SUFFIX = 6;  // the characters mkdtemp fills in

// A trailing slash would make the system follow a link at the last component, which defeats
// O_NOFOLLOW and lstat. "/tmp/x/" becomes "/tmp/x"; a lone "/" stays.
std::string without_trailing_separators(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

int open_folder_at(int parent, const char* name) {
  // O_CLOEXEC also keeps an instance folder's lock from being inherited by programs this process
  // starts.
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The names in an open folder, "." and ".." left out. Takes over fd.
bool folder_names(int fd, std::vector<std::string>& names) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

// Removes name in parent; a folder is emptied first, through descriptors, so that a link found
// anywhere is removed itself and never followed.
bool remove_entry_at(int parent, const char* name) {
  struct stat st {};
  // An entry that is already gone counts as removed.
  if (::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(parent, name, 0) == 0;
  const int fd = open_folder_at(parent, name);
  if (fd < 0) return false;
  const int inner = ::dup(fd);  // folder_names closes its descriptor
  std::vector<std::string> names;
  bool ok = inner >= 0 && folder_names(inner, names);
  // The recursive call stands before "&& ok" so that one failure does not stop the removal of the
  // remaining entries.
  for (const std::string& entry : names) ok = remove_entry_at(fd, entry.c_str()) && ok;
  ::close(fd);
  return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && ok;
}

// The process number in an instance folder's name ("run-<pid>-XXXXXX"); 0 for any other name.
pid_t instance_pid(const std::string& name) {
  const size_t prefix = std::strlen(INSTANCE_PREFIX);
  if (name.compare(0, prefix, INSTANCE_PREFIX) != 0) return 0;
  const size_t dash = name.find('-', prefix);
  // The dash may stand at most nine digits after the prefix, which keeps the number within a
  // 32-bit pid_t. For "run-1234-aB3xY9" prefix is 4, dash is 8 and the size is 8 + 1 + 6 = 15, so
  // the name passes and gives 1234.
  if (dash == std::string::npos || dash == prefix || dash > prefix + 9 || name.size() != dash + 1 + INSTANCE_SUFFIX) return 0;
  pid_t pid = 0;
  for (size_t i = prefix; i < dash; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  for (size_t i = dash + 1; i < name.size(); ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return 0;
  }
  return pid;
}

// Signal 0 delivers nothing and just tests for existence. A process of another user fails with
// EPERM, not ESRCH, and so counts as running.
bool process_ended(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string per_user_folder() {
  std::string temp;
  if (!temporary_dir(temp)) return std::string();
  return with_trailing_separator(temp + "KOLMEN-" + std::to_string(::geteuid()));
}

FolderRefusal make_private_folder(const std::string& path) {
  const std::string folder = without_trailing_separators(path);
  // A path that already exists goes on to the checks below instead of being accepted here.
  if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) return FolderRefusal::CannotCreate;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int reason = errno;
    struct stat st {};
    // The open says only that it failed, so lstat looks at what stands there without following it,
    // to tell a link from a file.
    if (::lstat(folder.c_str(), &st) != 0) return FolderRefusal::CannotCreate;
    if (S_ISLNK(st.st_mode)) return FolderRefusal::Link;
    if (!S_ISDIR(st.st_mode)) return FolderRefusal::NotAFolder;
    errno = reason;
    return FolderRefusal::CannotCreate;
  }
  // The checks are made on the folder opened, so nothing can be swapped in after them.
  struct stat st {};
  FolderRefusal refusal = FolderRefusal::None;
  if (::fstat(fd, &st) != 0) {
    refusal = FolderRefusal::CannotCreate;
  } else if (st.st_uid != ::geteuid()) {
    refusal = FolderRefusal::OtherOwner;
  } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd, S_IRWXU) != 0) {
    refusal = FolderRefusal::OpenToOthers;
  }
  ::close(fd);
  return refusal;
}

bool make_instance_folder(const std::string& parent, InstanceFolder& folder) {
  std::string path = without_trailing_separators(parent) + "/" + INSTANCE_PREFIX + std::to_string(::getpid()) + "-" +
                     std::string(INSTANCE_SUFFIX, 'X');
  // mkdtemp replaces the X characters in path itself, so path holds the real name from here on.
  if (::mkdtemp(path.data()) == nullptr) return false;
  const int fd = open_folder_at(AT_FDCWD, path.c_str());
  // The lock lives as long as this descriptor, and the system drops it when the process dies, even
  // by a crash. Until it is taken, the live process number in the name keeps a sweep away.
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int reason = errno;
    if (fd >= 0) ::close(fd);
    ::rmdir(path.c_str());
    errno = reason;
    return false;
  }
  folder.path = path + "/";
  folder.lock = fd;
  return true;
}

void remove_instance_folder(InstanceFolder& folder) {
  // The tree goes while the lock is still held, so a sweep cannot work on the same folder
  // meanwhile. The reset at the end makes a second call harmless.
  if (!folder.path.empty()) remove_tree(folder.path);
  if (folder.lock >= 0) ::close(folder.lock);
  folder = InstanceFolder();
}

void sweep_ended_instance_folders(const std::string& parent) {
  const int fd = open_folder_at(AT_FDCWD, without_trailing_separators(parent).c_str());
  if (fd < 0) return;
  // folder_names closes the descriptor it is given, and fd is still needed to open and remove the
  // entries.
  const int listed = ::dup(fd);
  std::vector<std::string> names;
  if (listed >= 0) folder_names(listed, names);
  for (const std::string& name : names) {
    const pid_t pid = instance_pid(name);
    // A process that exists (ours or another user's) may still be using its folder.
    if (pid <= 0 || !process_ended(pid)) continue;
    const int folder = open_folder_at(fd, name.c_str());
    if (folder < 0) continue;
    struct stat st {};
    // The lock also guards a live program in another process-number space sharing this folder.
    if (::fstat(folder, &st) == 0 && st.st_uid == ::geteuid() && ::flock(folder, LOCK_EX | LOCK_NB) == 0) {
      // The result is not checked: a folder that could not be removed whole keeps its name and is
      // tried again by a later sweep.
      remove_entry_at(fd, name.c_str());
    }
    ::close(folder);
  }
  ::close(fd);
}

bool remove_tree(const std::string& path) {
  // An empty path is refused before it reaches the removal; a relative one is taken from the
  // current folder.
  if (path.empty()) return false;
  return remove_entry_at(AT_FDCWD, without_trailing_separators(path).c_str());
}

}  // namespace kolm
