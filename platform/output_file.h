#pragma once
// Files written for the user land whole or not at all. An OutputFile writes under a fresh,
// unpredictable name in the folder of its final name; commit flushes it to the disk and renames it
// into place, so a reader sees either the earlier file or the complete new one. What is never
// committed (a failed, cancelled or abandoned run) is removed, and the earlier file stays as it was.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/byte_io.h"

namespace kolm {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // abandons what was not committed
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the temporary next to path: exclusive create, no link followed, mode 0666 less the
  // umask (or the permissions of the file it will replace), open for reading and writing with a
  // large buffer. False (errno set) when it cannot be created, or when path names a folder or a
  // read-only file. An open file is abandoned first.
  bool open(const std::string& path);

  explicit operator bool() const { return file_ != nullptr; }
  std::FILE* get() const { return file_.get(); }
  const std::string& path() const { return path_; }       // the final name
  const std::string& temp_path() const { return temp_; }  // where the bytes are until commit
  bool committed() const { return committed_; }

  // Hands the buffer to the system, so another program can read what is written so far.
  bool flush();
  // Flushes to the disk and closes; the file stays under its temporary name. False on any write
  // error since the file was opened.
  bool finish();
  // finish, then the rename into place.
  bool commit();
  // Closes and removes the temporary; a committed file is left alone.
  void abandon();

 private:
  friend bool commit_outputs(const std::vector<OutputFile*>& files, std::string& failed_path);
  FilePtr file_;
  std::string path_;
  std::string temp_;
  bool committed_ = false;
  bool broken_ = false;  // finish found a write error
};

// Commits files that belong together (a run's report and result files): every file is finished
// first, then they are renamed into place in the given order. When a rename fails, the files the
// earlier renames replaced are put back, so either all land or none does. Null entries and files
// that were never opened are skipped. On failure failed_path names the file that failed and every
// temporary is removed.
bool commit_outputs(const std::vector<OutputFile*>& files, std::string& failed_path);

// What a file holds so far, for another program to show while the run goes on: a private copy in
// folder (which ends in the separator) under the file's own name with mark put before its
// extension ("ACOMP000 (copy, deleted at exit).TXT"), read-only, so that the editor showing it
// says what it is and notes typed there cannot be saved into it as if it were the report. The
// temporary file is not the user's file, its name means nothing to them and it is gone when the
// run ends. Flushes the file first; returns the temporary's path when no copy can be made.
std::string readable_copy(OutputFile& file, const std::string& folder, const std::string& mark);

// True when both paths name one existing file (same device and inode), whatever the links or
// spellings between them: an output that would replace one of its run's inputs.
bool same_file(const std::string& a, const std::string& b);

}  // namespace kolm
