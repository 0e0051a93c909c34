#include "platform/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace kolm {

namespace {

int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int wait_for(pid_t pid, std::string* error) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno == EINTR) continue;
    if (error != nullptr) *error = std::string("waitpid: ") + std::strerror(errno);
    return -1;
  }
  return exit_code_of(status);
}

// posix_spawn reports exec failures (missing file, no permission) through its result in current
// glibc, so the failure is known here and not only in the child's exit status.
int spawn(const std::vector<std::string>& argv, bool own_session, pid_t& pid) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (own_session) posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  const bool search = argv[0].find('/') == std::string::npos;
  int rc = search ? ::posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ)
                  : ::posix_spawn(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc;
}

}  // namespace

ProcessOutcome run_process(const std::vector<std::string>& argv, bool wait) {
  ProcessOutcome outcome;
  if (argv.empty() || argv[0].empty()) {
    outcome.error = "no program given";
    return outcome;
  }
  pid_t pid = 0;
  int rc = spawn(argv, !wait, pid);
  if (rc != 0) {
    outcome.error = argv[0] + ": " + std::strerror(rc);
    return outcome;
  }
  outcome.started = true;
  if (wait) {
    outcome.exit_code = wait_for(pid, &outcome.error);
  } else {
    // The reaper owns only this pid, so it never takes another child's status.
    std::thread([pid] { wait_for(pid, nullptr); }).detach();
    outcome.exit_code = 0;
  }
  return outcome;
}

ProcessOutcome start_waited_process(const std::vector<std::string>& argv, int& pid) {
  ProcessOutcome outcome;
  if (argv.empty() || argv[0].empty()) {
    outcome.error = "no program given";
    return outcome;
  }
  pid_t child = 0;
  const int rc = spawn(argv, false, child);
  if (rc != 0) {
    outcome.error = argv[0] + ": " + std::strerror(rc);
    return outcome;
  }
  outcome.started = true;
  pid = static_cast<int>(child);
  return outcome;
}

bool process_ended(int pid, int& exit_code) {
  int status = 0;
  pid_t got = 0;
  do {
    got = ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  // A pid that cannot be waited for (already reaped) is over as well: nothing is left to wait for.
  exit_code = got < 0 ? -1 : exit_code_of(status);
  return true;
}

}  // namespace kolm
