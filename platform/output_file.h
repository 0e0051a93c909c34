#pragma once
// Files written for the user land whole or not at all. An OutputFile writes under a fresh,
// unpredictable name in the folder of its final name; commit flushes it to the disk and renames it
// into place, so a reader sees either the earlier file or the complete new one. What is never
// committed (a failed, cancelled or abandoned run) is removed, and the earlier file stays as it was.
// Only a regular file is ever replaced: a FIFO or a character device (/dev/null, a terminal) at the
// final name is written straight into, since it holds nothing to lose; anything else is refused.
// The temporary's name carries the writing process's number, so that the next output opened in
// the folder removes what a killed run left there.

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
  // large buffer. False (errno set) when it cannot be created, or when path names a folder
  // (EISDIR), a read-only file (EACCES) or something that is neither a regular file nor, when
  // streamable, a FIFO or a character device (ENOTSUP). With streamable, a FIFO or character
  // device at path is opened for writing as it is (a FIFO waits for its reader); the file is then
  // write-only and not seekable. An open file is abandoned first.
  bool open(const std::string& path, bool streamable = true);
  // A numbered output: stem + n_digits digits + extension (ACOMP + 000 + .TXT). path() is the first
  // free name now; the commit takes the first number from there whose name is still free,
  // exclusively, so runs sharing a folder never take one name. path() then names the file landed.
  bool open_numbered(const std::string& stem, int n_digits, const std::string& extension);

  explicit operator bool() const { return file_ != nullptr; }
  std::FILE* get() const { return file_.get(); }
  const std::string& path() const { return path_; }       // the final name
  const std::string& temp_path() const { return temp_; }  // where the bytes are until commit
  bool committed() const { return committed_; }
  bool streamed() const { return streamed_; }  // written straight into a FIFO or device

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
  bool open_temporary(const std::string& path, bool streamable);
  bool land(std::string& failed_path);  // the rename (or the numbered claim) of a finished file
  void release_lock();

  FilePtr file_;
  std::string path_;
  std::string temp_;
  int lock_fd_ = -1;         // holds the temporary's lock until it lands or goes
  bool committed_ = false;
  bool broken_ = false;      // finish found a write error
  bool streamed_ = false;
  // Numbered outputs: the name of number n is stem_ + n in digits_ digits + extension_.
  std::string stem_;
  std::string extension_;
  int digits_ = 0;
  int number_ = -1;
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
// says what it is and notes typed there cannot be saved into it as if it were the report. In the
// file's own folder the copy's name also starts with "view-", so that it never takes a name the
// file could land under. The temporary file is not the user's file, its name means nothing to them
// and it is gone when the run ends. Flushes the file first; returns the temporary's path when no
// copy can be made, and "" for a file written into a FIFO or a device.
std::string readable_copy(OutputFile& file, const std::string& folder, const std::string& mark);

// What a path is as an output: nothing there yet, a regular file (replaced by a commit), a FIFO or
// a character device (written straight into), a folder, or anything else (refused).
enum class OutputTarget { New, Regular, Stream, Folder, Other };
OutputTarget output_target(const std::string& path);

// Removes from folder the temporaries of outputs whose process is gone (killed or crashed before
// its commit): hidden files of ours named as OutputFile names them, with the number of a process
// that no longer runs and no lock held. Returns how many went. OutputFile::open calls it.
int remove_dead_temporaries(const std::string& folder);

// True when both paths name one existing file (same device and inode), whatever the links or
// spellings between them: an output that would replace one of its run's inputs.
bool same_file(const std::string& a, const std::string& b);

}  // namespace kolm
