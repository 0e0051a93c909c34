#include "platform/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <set>

#include "platform/paths.h"
#include "platform/private_file.h"

namespace kolm {

namespace {

constexpr std::size_t FILE_BUFFER = 1 << 16;
constexpr int NAME_ATTEMPTS = 100;
constexpr std::size_t KEPT_NAME = 200;  // room for the prefix and suffix within a name's 255 bytes
constexpr std::size_t RANDOM_CHARS = 12;
constexpr char TEMP_MARK[] = ".kolm";  // then the process number, "-" and the random characters

// Twelve characters nobody can guess: a planted link or file cannot wait under the name.
std::string random_suffix() {
  static constexpr char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[RANDOM_CHARS];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n > 0) got += static_cast<std::size_t>(n);
    else if (errno != EINTR) break;
  }
  std::string text;
  for (std::size_t i = 0; i < sizeof bytes; ++i) {
    // Without the system's randomness, the exclusive create still refuses any planted name.
    const unsigned v = i < got ? bytes[i] : static_cast<unsigned>(::getpid() * 31 + i * 7);
    text += ALPHABET[v % (sizeof ALPHABET - 1)];
  }
  return text;
}

// A hidden name next to path: "." + the file's name + ".kolm" + this process's number + "-" +
// random characters. The number tells a later run whether the writer still lives.
std::string sibling_name(const std::string& path) {
  const std::string name = file_name_of(path).substr(0, KEPT_NAME);
  return folder_of(path) + "." + name + TEMP_MARK + std::to_string(::getpid()) + "-" + random_suffix();
}

// The process number in a name sibling_name made; -1 for any other name.
long writer_of(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return -1;
  const size_t mark = name.rfind(TEMP_MARK);
  if (mark == std::string::npos || mark == 0) return -1;
  size_t i = mark + sizeof TEMP_MARK - 1;
  long pid = 0;
  const size_t digits_from = i;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && i - digits_from < 10; ++i) pid = pid * 10 + (name[i] - '0');
  if (i == digits_from || i >= name.size() || name[i] != '-' || name.size() - i - 1 != RANDOM_CHARS) return -1;
  for (size_t k = i + 1; k < name.size(); ++k)
    if (!std::isalnum(static_cast<unsigned char>(name[k]))) return -1;
  return pid > 0 ? pid : -1;
}

bool process_runs(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// The file a commit replaces, kept under a second name (a hard link) so that it can be put back.
struct Earlier {
  bool existed = false;
  std::string backup;  // empty when nothing is kept (no earlier file, or no links in the folder)
};

Earlier keep_earlier(const std::string& path) {
  Earlier earlier;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return earlier;
  earlier.existed = true;
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    std::string backup = sibling_name(path);
    if (::link(path.c_str(), backup.c_str()) == 0) {
      earlier.backup = std::move(backup);
      break;
    }
    if (errno != EEXIST) break;
  }
  return earlier;
}

// Puts back the file a rename replaced; a file that was new goes again.
void put_back(const std::string& path, const Earlier& earlier) {
  if (!earlier.backup.empty()) ::rename(earlier.backup.c_str(), path.c_str());
  else if (!earlier.existed) ::unlink(path.c_str());
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // the renames are durable once the folder is
  ::close(fd);
}

// Moves from to a name that must be free: false with EEXIST when something took it.
bool move_to_free_name(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST || (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)) return false;
  // A file system without the exclusive rename: a second name made by link is exclusive too.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // Nor links: claim the name with an empty file of ours, then put the bytes in its place.
  const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  const int error = errno;
  ::unlink(to.c_str());
  errno = error;
  return false;
}

std::string numbered_name(const std::string& stem, int digits, int n, const std::string& extension) {
  std::string number = std::to_string(n);
  if (number.size() < static_cast<size_t>(digits)) number.insert(0, static_cast<size_t>(digits) - number.size(), '0');
  return stem + number + extension;
}

}  // namespace

OutputTarget output_target(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return OutputTarget::New;  // nothing, or a dangling link
  if (S_ISREG(st.st_mode)) return OutputTarget::Regular;
  if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return OutputTarget::Stream;
  if (S_ISDIR(st.st_mode)) return OutputTarget::Folder;
  return OutputTarget::Other;
}

int remove_dead_temporaries(const std::string& folder) {
  const std::string where = folder.empty() ? "." : folder;
  DIR* dir = ::opendir(where.c_str());
  if (dir == nullptr) return 0;
  int removed = 0;
  const uid_t me = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const long pid = writer_of(name);
    if (pid < 0 || pid == ::getpid() || process_runs(pid)) continue;
    const std::string path = join_path(where, name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != me) continue;
    // A writer in another process space shows no number here but still holds its lock.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  return removed;
}

OutputFile::~OutputFile() { abandon(); }

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::move(other.file_)),
      path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      lock_fd_(other.lock_fd_),
      committed_(other.committed_),
      broken_(other.broken_),
      streamed_(other.streamed_),
      stem_(std::move(other.stem_)),
      extension_(std::move(other.extension_)),
      digits_(other.digits_),
      number_(other.number_) {
  other.temp_.clear();
  other.lock_fd_ = -1;
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    abandon();
    file_ = std::move(other.file_);
    path_ = std::move(other.path_);
    temp_ = std::move(other.temp_);
    lock_fd_ = other.lock_fd_;
    committed_ = other.committed_;
    broken_ = other.broken_;
    streamed_ = other.streamed_;
    stem_ = std::move(other.stem_);
    extension_ = std::move(other.extension_);
    digits_ = other.digits_;
    number_ = other.number_;
    other.temp_.clear();
    other.lock_fd_ = -1;
  }
  return *this;
}

bool OutputFile::open(const std::string& path, bool streamable) {
  abandon();
  stem_.clear();
  number_ = -1;
  return open_temporary(path, streamable);
}

bool OutputFile::open_numbered(const std::string& stem, int n_digits, const std::string& extension) {
  abandon();
  digits_ = n_digits < 1 ? 1 : (n_digits > 8 ? 8 : n_digits);
  stem_ = stem;
  extension_ = extension;
  int limit = 1;
  for (int d = 0; d < digits_; ++d) limit *= 10;
  number_ = 0;
  struct stat st {};
  while (number_ + 1 < limit && ::lstat(numbered_name(stem_, digits_, number_, extension_).c_str(), &st) == 0)
    ++number_;
  const bool opened = open_temporary(numbered_name(stem_, digits_, number_, extension_), false);
  if (!opened) stem_.clear();
  return opened;
}

bool OutputFile::open_temporary(const std::string& path, bool streamable) {
  path_ = path;
  committed_ = false;
  broken_ = false;
  streamed_ = false;
  remove_dead_temporaries(folder_of(path));
  struct stat st {};
  const bool replaces = ::stat(path.c_str(), &st) == 0;
  if (replaces && S_ISDIR(st.st_mode)) {
    errno = EISDIR;  // the rename could never take its place
    return false;
  }
  if (replaces && !S_ISREG(st.st_mode)) {
    if (!streamable || !(S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode))) {
      errno = ENOTSUP;  // a socket, a block device: never renamed over, never written through
      return false;
    }
    // Nothing to lose there: the bytes go straight in (a FIFO waits here for its reader).
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    std::setvbuf(file, nullptr, _IOFBF, FILE_BUFFER);
    file_.reset(file);
    streamed_ = true;
    return true;
  }
  // A file the user made read-only is not replaced (the rename alone would not stop at it).
  const bool write_bits = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (replaces && (!write_bits || ::access(path.c_str(), W_OK) != 0)) {
    errno = EACCES;
    return false;
  }
  for (int attempt = 0; attempt < NAME_ATTEMPTS; ++attempt) {
    std::string temp = sibling_name(path);
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // Held until the file lands or goes, so no other run takes it for a dead one's.
    ::flock(fd, LOCK_EX | LOCK_NB);
    lock_fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // A new file is a normal user file (0666 less the umask); one that replaces a file keeps
    // the permissions the user gave that file.
    if (replaces) ::fchmod(fd, st.st_mode & 0777);
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
      const int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      release_lock();
      errno = error;
      return false;
    }
    std::setvbuf(file, nullptr, _IOFBF, FILE_BUFFER);
    file_.reset(file);
    temp_ = std::move(temp);
    return true;
  }
  return false;
}

void OutputFile::release_lock() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
  lock_fd_ = -1;
}

bool OutputFile::flush() { return file_ && std::fflush(file_.get()) == 0 && std::ferror(file_.get()) == 0; }

bool OutputFile::finish() {
  if (!file_) return committed_ || (!temp_.empty() && !broken_);
  std::FILE* file = file_.release();
  bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
  // A FIFO or a device has no disk to wait for.
  if (!streamed_) ok = ::fsync(::fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  broken_ = !ok;
  if (streamed_) committed_ = ok;  // the bytes are where they go
  return ok;
}

bool OutputFile::commit() {
  if (streamed_) return finish() || committed_;
  if (temp_.empty()) return committed_;  // never opened, or abandoned
  std::string failed;
  return commit_outputs({this}, failed);
}

void OutputFile::abandon() {
  file_.reset();
  if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
  temp_.clear();
  release_lock();
}

bool OutputFile::land(std::string& failed_path) {
  if (!stem_.empty()) {
    int limit = 1;
    for (int d = 0; d < digits_; ++d) limit *= 10;
    for (int n = number_; n < limit; ++n) {
      const std::string name = numbered_name(stem_, digits_, n, extension_);
      if (move_to_free_name(temp_, name)) {
        path_ = name;
        number_ = n;
        return true;
      }
      if (errno != EEXIST) break;
    }
    failed_path = path_;
    if (errno == 0) errno = EEXIST;
    return false;
  }
  // Only a regular file (or a link, which the rename replaces) is ever renamed over; something
  // else may have taken the name since the file was opened.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    failed_path = path_;
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
    return false;
  }
  if (::rename(temp_.c_str(), path_.c_str()) == 0) return true;
  failed_path = path_;
  return false;
}

bool commit_outputs(const std::vector<OutputFile*>& files, std::string& failed_path) {
  std::vector<OutputFile*> pending;
  for (OutputFile* f : files)
    if (f != nullptr && !f->committed_ && (!f->temp_.empty() || (f->streamed_ && f->file_))) pending.push_back(f);
  const auto give_up = [&](const OutputFile& failed) {
    failed_path = failed.path_;
    for (OutputFile* f : pending) f->abandon();
    return false;
  };
  for (OutputFile* f : pending)
    if (!f->finish()) return give_up(*f);

  std::vector<Earlier> earlier;
  std::vector<OutputFile*> landed;
  for (OutputFile* f : pending) {
    if (f->streamed_) continue;  // already where it goes
    // A numbered file takes a free name: it replaces nothing.
    earlier.push_back(f->stem_.empty() ? keep_earlier(f->path_) : Earlier{});
    if (f->land(failed_path)) {
      f->temp_.clear();
      landed.push_back(f);
      continue;
    }
    const int error = errno;
    if (!earlier.back().backup.empty()) ::unlink(earlier.back().backup.c_str());
    for (std::size_t k = landed.size(); k-- > 0;) put_back(landed[k]->path_, earlier[k]);
    const std::string failed = failed_path;
    give_up(*f);
    failed_path = failed;
    errno = error;
    return false;
  }
  std::set<std::string> folders;
  for (OutputFile* f : landed) {
    f->committed_ = true;
    f->release_lock();
    folders.insert(folder_of(f->path_));
  }
  for (const std::string& folder : folders) sync_folder(folder);
  for (const Earlier& e : earlier)
    if (!e.backup.empty()) ::unlink(e.backup.c_str());
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string readable_copy(OutputFile& file, const std::string& folder, const std::string& mark) {
  if (file.streamed()) return std::string();  // a FIFO or a device cannot be read back
  if (!file.flush()) return file.temp_path();
  FilePtr in(std::fopen(file.temp_path().c_str(), "rb"));
  if (!in) return file.temp_path();
  std::string text;
  char block[1 << 15];
  for (size_t got; (got = std::fread(block, 1, sizeof block, in.get())) > 0;) text.append(block, got);
  if (std::ferror(in.get()) != 0) return file.temp_path();
  std::string name = file_name_of(file.path());
  const size_t dot = name.rfind('.');
  name.insert(dot == std::string::npos || dot == 0 ? name.size() : dot, mark);
  // In the output's own folder the copy must never take a name a numbered report could land under.
  const bool beside = same_file(folder.empty() ? "." : folder, folder_of(file.path()).empty() ? "." : folder_of(file.path()));
  const std::string copy = folder + (beside ? "view-" : "") + name;
  if (!replace_private_text(copy, text)) return file.temp_path();
  ::chmod(copy.c_str(), S_IRUSR);
  return copy;
}

}  // namespace kolm
