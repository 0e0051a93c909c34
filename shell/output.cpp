#include "shell/output.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/private_file.h"
#include "platform/program_state.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

constexpr int PEN_START = 5;
constexpr int CLUSTERING_COMMAND = 5;

// The pane's pen and geometry and the open log. The clustering worker writes here too, so every
// access goes through the one lock. It is recursive because the window, asked to repaint at once
// on its own thread, reads the pane again from within print_line.
struct OutputState {
  std::recursive_mutex lock;
  PaneSurface* surface = nullptr;
  PaneGeometry geometry;
  int pen_x = PEN_START;
  int pen_y = PEN_START;
  std::string blank_line;
  std::FILE* log = nullptr;
  std::string log_path;
};

OutputState& output_state() { return program_state().part<OutputState>([](void*) { reset_output(); }); }

void rebuild_blank_line(OutputState& out) {
  int width = std::max(out.geometry.average_char_width, 1);
  out.blank_line.assign(static_cast<size_t>(std::max(out.geometry.window_width, 0) / width + 10), ' ');
}

// Next line: advance until the pen is five lines from the window's bottom edge, then keep the pen
// there and scroll the picture up instead, wiping the row the next text will use.
void next_line(OutputState& out) {
  const int height = out.surface->line_height();
  if (out.pen_y < out.geometry.window_height - 5 * height) {
    out.pen_y += height;
  } else {
    out.surface->scroll_up(height);
    out.surface->draw_text(PEN_START, out.pen_y, out.blank_line);
  }
  out.pen_x = PEN_START;
}

void print_locked(OutputState& out, const std::string& text, int continue_line, int end_line) {
  if (out.surface == nullptr) return;
  const int old_x = out.pen_x;
  const int old_y = out.pen_y;
  out.surface->draw_text(old_x, old_y, text);
  const int width = out.surface->text_width(text);
  if (continue_line) out.pen_x += width;
  if (end_line) next_line(out);
  if (continue_line || end_line) {
    out.surface->invalidate_all();
  } else {
    out.surface->invalidate_rect(old_x, old_y, width, out.surface->line_height());
  }
}

void append_log_locked(OutputState& out, const std::string& text) {
  if (out.log == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), out.log);
  std::fflush(out.log);  // the log must survive a crash of the program
}

const char* const WEEKDAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

void set_pane_surface(PaneSurface* surface) {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  out.surface = surface;
}

void set_pane_geometry(const PaneGeometry& geometry) {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  out.geometry = geometry;
  rebuild_blank_line(out);
}

int pane_source_row() {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  if (out.surface == nullptr) return 0;
  const int height = std::max(out.surface->line_height(), 1);
  const int visible_lines = out.geometry.client_height / height;
  return std::max(0, out.pen_y - (visible_lines - 2) * height);
}

int pane_pen_x() {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  return out.pen_x;
}

int pane_pen_y() {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  return out.pen_y;
}

void paint_pane(const std::function<void(int source_row)>& paint) {
  const int row = pane_source_row();
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  paint(row);
}

void print_line(const std::string& text, int continue_line, int end_line) {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  print_locked(out, text, continue_line, end_line);
}

void log_line() {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  const std::string text = shell().line_buffer;
  append_log_locked(out, text + "\n");
  print_locked(out, text, 0, 1);
}

void print_outcome(const std::string& name, bool ok) {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  // Built here rather than in line_buffer: the clustering worker calls this while the GUI thread
  // may be filling that buffer.
  const std::string text = " " + name + message(ok ? 48 : 49);
  append_log_locked(out, text + "\n");
  // A finished clustering leaves the pen on its line: its summary continues it.
  if (shell().command_state == CLUSTERING_COMMAND && ok) {
    print_locked(out, text, 1, 0);
  } else {
    print_locked(out, text, 0, 1);
  }
}

std::string log_file_name(const std::string& folder, const std::tm& date) {
  return format_text("%s%02d%02d%02d.log", folder.c_str(), date.tm_year % 100, date.tm_mon + 1,
                     date.tm_mday);
}

std::string log_header(const std::tm& date) {
  // The fixed 24-character date form, spelled out here so that no locale can change it.
  const std::string stamp =
      format_text("%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", WEEKDAYS[((date.tm_wday % 7) + 7) % 7],
                  MONTHS[((date.tm_mon % 12) + 12) % 12], date.tm_mday, date.tm_hour, date.tm_min,
                  date.tm_sec, 1900 + date.tm_year);
  return "\n\n**************************************\n\n " + stamp + "\n";
}

bool open_log(bool with_header) {
  OutputState& out = output_state();
  std::unique_lock guard(out.lock);
  if (out.log != nullptr) return true;
  std::time_t now = std::time(nullptr);
  std::tm date{};
  localtime_r(&now, &date);
  // Reopening after the log was shown keeps the name of the day the program started.
  if (with_header || out.log_path.empty()) out.log_path = log_file_name(shell().user_dir, date);
  // Every program of the user appends to the day's log, so it lives in the per-user folder.
  out.log = open_private_append(out.log_path).release();
  if (out.log == nullptr) {
    const std::string path = out.log_path;
    guard.unlock();
    ui().message_box(format_text("Could not open <%s> for writing!", path.c_str()), "KOLMEN error!",
                     BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER);
    return false;
  }
  if (with_header) append_log_locked(out, log_header(date));
  return true;
}

void close_log() {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  if (out.log != nullptr) std::fclose(out.log);
  out.log = nullptr;
}

bool log_is_open() {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  return out.log != nullptr;
}

std::string log_path() {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  return out.log_path;
}

void append_to_log(const std::string& text) {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  append_log_locked(out, text);
}

void reset_output() {
  close_log();
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  out.surface = nullptr;
  out.geometry = PaneGeometry();
  out.pen_x = PEN_START;
  out.pen_y = PEN_START;
  out.blank_line.clear();
  out.log_path.clear();
}

}  // namespace kolm
