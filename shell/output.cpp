#include "shell/output.h"

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/private_file.h"
#include "platform/program_state.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

constexpr int CLUSTERING_COMMAND = 5;

// The pane's lines and the open log. The clustering worker writes here too, so every access goes
// through the one lock. It is recursive because a surface on the GUI thread may repaint at once
// and read the pane again from within print_line.
struct OutputState {
  std::recursive_mutex lock;
  PaneSurface* surface = nullptr;
  std::deque<std::string> lines;  // finished lines, the newest last
  size_t line_count = 0;          // finished lines ever written
  std::string open_kept;          // the open line's continued part
  std::string open_last;          // the text written after it that the next text replaces
  std::FILE* log = nullptr;
  std::string log_path;
};

OutputState& output_state() { return program_state().part<OutputState>([](void*) { reset_output(); }); }

void print_locked(OutputState& out, const std::string& text, int continue_line, int end_line) {
  if (continue_line) {
    out.open_kept += text;
    out.open_last.clear();
  } else {
    out.open_last = text;
  }
  const std::string open = out.open_kept + out.open_last;
  if (!end_line) {
    if (out.surface != nullptr) out.surface->set_open_line(open);
    return;
  }
  out.lines.push_back(open);
  if (out.lines.size() > PANE_LINE_LIMIT) out.lines.pop_front();
  ++out.line_count;
  out.open_kept.clear();
  out.open_last.clear();
  if (out.surface != nullptr) out.surface->finish_line(open);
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
  // A pane installed late shows what was written before it.
  if (surface == nullptr) return;
  for (const std::string& line : out.lines) surface->finish_line(line);
  if (!out.open_kept.empty() || !out.open_last.empty()) surface->set_open_line(out.open_kept + out.open_last);
}

std::string pane_text() {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  std::string text;
  for (const std::string& line : out.lines) text += line + "\n";
  return text + out.open_kept + out.open_last;
}

size_t pane_line_count() {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  return out.line_count;
}

std::string pane_open_line() {
  OutputState& out = output_state();
  std::lock_guard guard(out.lock);
  return out.open_kept + out.open_last;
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
  // A finished clustering leaves its line open: its summary continues it.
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
  out.lines.clear();
  out.line_count = 0;
  out.open_kept.clear();
  out.open_last.clear();
  out.log_path.clear();
}

}  // namespace kolm
