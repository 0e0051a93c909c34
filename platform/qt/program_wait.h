#pragma once
// Waiting for a program the user works in (the editor) without freezing the windows: a notice
// says what to do to go on, the windows behind it keep painting, and their menus and controls
// take no input until the program ended, so no second command starts meanwhile.

#include <string>

namespace kolm {

// Polls the program pid (started by start_waited_process) until it ended, showing text in a
// modal notice that cannot be dismissed; returns its exit status as run_process gives it.
int wait_for_program_painting(int pid, const std::string& text);

}  // namespace kolm
