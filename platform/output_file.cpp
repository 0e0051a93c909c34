#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>

#include "platform/paths.h"
#include "platform/private_file.h"

namespace kolm {

namespace {

constexpr std::size_t FILE_BUFFER = 1 << 16;
constexpr int NAME_ATTEMPTS = 100;
constexpr std::size_t KEPT_NAME = 200;  // room for the prefix and suffix within a name's 255 bytes

// Twelve characters nobody can guess: a planted link or file cannot wait under the name.
std::string random_suffix() {
  static constexpr char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[12];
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

// A hidden name next to path: "." + the file's name + "." + random characters.
std::string sibling_name(const std::string& path) {
  const std::string name = file_name_of(path).substr(0, KEPT_NAME);
  return folder_of(path) + "." + name + "." + random_suffix();
}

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

}  // namespace

OutputFile::~OutputFile() { abandon(); }

OutputFile::OutputFile(OutputFile&& other) noexcept
    : file_(std::move(other.file_)),
      path_(std::move(other.path_)),
      temp_(std::move(other.temp_)),
      committed_(other.committed_),
      broken_(other.broken_) {
  other.temp_.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    abandon();
    file_ = std::move(other.file_);
    path_ = std::move(other.path_);
    temp_ = std::move(other.temp_);
    committed_ = other.committed_;
    broken_ = other.broken_;
    other.temp_.clear();
  }
  return *this;
}

bool OutputFile::open(const std::string& path) {
  abandon();
  path_ = path;
  committed_ = false;
  broken_ = false;
  struct stat st {};
  const bool replaces = ::stat(path.c_str(), &st) == 0;
  if (replaces && S_ISDIR(st.st_mode)) {
    errno = EISDIR;  // the rename could never take its place
    return false;
  }
  // A file the user made read-only is not replaced (the rename alone would not stop at it).
  const bool write_bits = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (replaces && S_ISREG(st.st_mode) && (!write_bits || ::access(path.c_str(), W_OK) != 0)) {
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
    // A new file is a normal user file (0666 less the umask); one that replaces a file keeps
    // the permissions the user gave that file.
    if (replaces && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 0777);
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
      const int error = errno;
      ::close(fd);
      ::unlink(temp.c_str());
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

bool OutputFile::flush() { return file_ && std::fflush(file_.get()) == 0 && std::ferror(file_.get()) == 0; }

bool OutputFile::finish() {
  if (!file_) return committed_ || (!temp_.empty() && !broken_);
  std::FILE* file = file_.release();
  bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
  ok = ::fsync(::fileno(file)) == 0 && ok;
  ok = std::fclose(file) == 0 && ok;
  broken_ = !ok;
  return ok;
}

bool OutputFile::commit() {
  if (temp_.empty()) return committed_;  // never opened, or abandoned
  std::string failed;
  return commit_outputs({this}, failed);
}

void OutputFile::abandon() {
  file_.reset();
  if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
  temp_.clear();
}

bool commit_outputs(const std::vector<OutputFile*>& files, std::string& failed_path) {
  std::vector<OutputFile*> pending;
  for (OutputFile* f : files)
    if (f != nullptr && !f->temp_.empty() && !f->committed_) pending.push_back(f);
  const auto give_up = [&](const OutputFile& failed) {
    failed_path = failed.path_;
    for (OutputFile* f : pending) f->abandon();
    return false;
  };
  for (OutputFile* f : pending)
    if (!f->finish()) return give_up(*f);

  std::vector<Earlier> earlier;
  for (std::size_t i = 0; i < pending.size(); ++i) {
    OutputFile& f = *pending[i];
    earlier.push_back(keep_earlier(f.path_));
    if (::rename(f.temp_.c_str(), f.path_.c_str()) == 0) {
      f.temp_.clear();
      continue;
    }
    const int error = errno;
    if (!earlier.back().backup.empty()) ::unlink(earlier.back().backup.c_str());
    for (std::size_t k = i; k-- > 0;) put_back(pending[k]->path_, earlier[k]);
    give_up(f);
    errno = error;
    return false;
  }
  std::set<std::string> folders;
  for (OutputFile* f : pending) {
    f->committed_ = true;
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
  const std::string copy = folder + name;
  if (!replace_private_text(copy, text)) return file.temp_path();
  ::chmod(copy.c_str(), S_IRUSR);
  return copy;
}

}  // namespace kolm
