#pragma once
// "Is a program with this instance name running?" and "hold the name while I run": a lock file
// in the user's own folder (<tmp>/KOLMEN-<uid>/<name>.lock, mode 0700 folder) held with flock, so
// a crashed holder frees it and no other user's holder (or planted file) counts. The running
// holder can be asked to show something through a request file beside the lock.

#include <string>

namespace kolm {

// True while some process holds the name.
bool instance_running(const std::string& name);

class NamedInstance {
 public:
  NamedInstance() = default;
  ~NamedInstance() { release(); }
  NamedInstance(const NamedInstance&) = delete;
  NamedInstance& operator=(const NamedInstance&) = delete;

  // Takes the name; false when another holder has it or the name is not a plain file name
  // (letters, digits, '_', '-', '.').
  bool acquire(const std::string& name);
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  int fd_ = -1;
};

// The lock file of a name; "" when the name is not acceptable or the per-user folder is not ours.
std::string instance_lock_path(const std::string& name);

// The request file of a name (<name>.request beside its lock): what the running holder is asked
// to show, one line; "" as for the lock.
std::string instance_request_path(const std::string& name);
// Writes text as the whole request (replaced at once, private to the user); false on failure.
bool send_instance_request(const std::string& name, const std::string& text);
// The first line of the request; "" when there is none.
std::string read_instance_request(const std::string& name);

}  // namespace kolm
