#pragma once
// The output pane and the daily log: the three routines through which every command reports what
// it did. Writes from the clustering worker and the GUI thread go through one lock.

#include <cstddef>
#include <ctime>
#include <string>

namespace kolm {

// What the pane shows: finished lines and the line being written. The main window installs its
// text view; without one, lines are kept only in the log. The calls come from any thread, with
// the pane's lock held, in the order the lines were written.
class PaneSurface {
 public:
  virtual ~PaneSurface() = default;
  // The open line is finished with text as its final content; a new empty open line follows.
  virtual void finish_line(const std::string& text) = 0;
  // The open line now reads text (a continued line grows, a rewritten one changes).
  virtual void set_open_line(const std::string& text) = 0;
};

void set_pane_surface(PaneSurface* surface);

// The pane's text as a reader sees it: the finished lines (at most PANE_LINE_LIMIT, the oldest
// dropped first) and the open line, each followed by a line end except the open one.
constexpr size_t PANE_LINE_LIMIT = 20000;
std::string pane_text();
// Finished lines written since start-up (also those dropped from the front).
size_t pane_line_count();
// The open line: what has been written since the last line end.
std::string pane_open_line();

// Writes text on the pane's open line: continue_line keeps it there and the next text follows
// it; without continue_line the next text replaces it; end_line finishes the line.
void print_line(const std::string& text, int continue_line, int end_line);
void log_line();  // writes shell().line_buffer
// " <name><message 48 or 49>" to the log and the pane; a successful clustering (command_state 5)
// leaves the line open, so that its summary continues it. Safe from the clustering worker: it does
// not use line_buffer.
void print_outcome(const std::string& name, bool ok);

// Daily log in user_dir ("YYMMDD.log"), readable by its owner only. open_log writes the header
// when with_header is set.
bool open_log(bool with_header);
void close_log();
bool log_is_open();
std::string log_path();
// Appends raw text to the log when it is open (no pane line).
void append_to_log(const std::string& text);

// The log's file name for a date ("%s%02d%02d%02d.log": folder, year of the century, month, day)
// and the header written at each start of the program.
std::string log_file_name(const std::string& folder, const std::tm& date);
std::string log_header(const std::tm& date);

// Tests: forgets the surface and the pane's lines and closes the log.
void reset_output();

}  // namespace kolm
