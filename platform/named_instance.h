#pragma once
// "Is a program with this instance name running?" and "hold the name while I run": a lock file
// in the temporary folder (<tmp>/<name>.lock) held with flock, so a crashed holder frees it.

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

// The lock file of a name; "" when the name is not acceptable.
std::string instance_lock_path(const std::string& name);

}  // namespace kolm
