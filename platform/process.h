#pragma once
// Starting other programs from an argument vector (never through a shell).

#include <string>
#include <vector>

namespace kolm {

struct ProcessOutcome {
  bool started = false;  // false: the program is missing, not executable, or could not be spawned
  int exit_code = -1;    // with wait: its exit status (128 + signal number when a signal ended it)
  std::string error;     // why it could not start, or how waiting failed
};

// Starts argv[0] with the arguments argv[1..]. A name without '/' is looked up in PATH.
// With wait, returns after the program ended. Without wait, the program runs on in its own
// session and is reaped in the background, so no zombie stays behind.
ProcessOutcome run_process(const std::vector<std::string>& argv, bool wait);

// Starts argv as run_process does with wait, but returns at once: the caller, which keeps its
// windows alive meanwhile, asks process_ended until the program ended. pid is set when started.
ProcessOutcome start_waited_process(const std::vector<std::string>& argv, int& pid);
// True once the program pid started by start_waited_process ended (and was reaped), with its exit
// status as run_process gives it; false while it runs.
bool process_ended(int pid, int& exit_code);

}  // namespace kolm
