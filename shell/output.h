#pragma once
// The output pane and the daily log: the three routines through which every command reports what
// it did. Writes from the clustering worker and the GUI thread go through one lock.

#include <ctime>
#include <functional>
#include <string>

namespace kolm {

// Where print_line draws: the main window installs its off-screen picture; without one, lines
// are kept only in the log.
class PaneSurface {
 public:
  virtual ~PaneSurface() = default;
  virtual int line_height() const = 0;
  virtual int text_width(const std::string& text) const = 0;
  virtual void draw_text(int x, int y, const std::string& text) = 0;
  virtual void scroll_up(int pixels) = 0;  // moves the whole picture up; the bottom fills white
  // Asks the window to repaint: the whole of it, or one text rectangle.
  virtual void invalidate_all() = 0;
  virtual void invalidate_rect(int x, int y, int width, int height) = 0;
};

void set_pane_surface(PaneSurface* surface);

// Pane geometry, kept up to date by the main window's size handling.
struct PaneGeometry {
  int client_width = 0;
  int client_height = 0;
  int window_width = 0;   // outer width, for the wiping blank line
  int window_height = 0;  // outer height
  int average_char_width = 8;
};
void set_pane_geometry(const PaneGeometry& geometry);
// First bitmap row shown at the top of the client area when painting.
int pane_source_row();
int pane_pen_x();
int pane_pen_y();

void print_line(const std::string& text, int continue_line, int end_line);
void log_line();  // writes shell().line_buffer
// " <name><message 48 or 49>" to the log and the pane; a successful clustering (command_state 5)
// leaves the pen on that line. Safe from the clustering worker: it does not use line_buffer.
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

// Runs paint with the bitmap row to show at the top, while no other thread draws on the pane.
void paint_pane(const std::function<void(int source_row)>& paint);

// Tests: forgets the surface and geometry, puts the pen back at (5, 5) and closes the log.
void reset_output();

}  // namespace kolm
