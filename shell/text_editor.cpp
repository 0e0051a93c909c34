#include "shell/text_editor.h"

#include <strings.h>

#include "datasets/data_set.h"
#include "datasets/legend_file.h"
#include "platform/paths.h"
#include "platform/program_state.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

constexpr int KIND_TEXT = 0;
constexpr int KIND_DATA = 1;
constexpr int KIND_DATA_VIEW = 2;

struct EditorState {
  unsigned window_number = 0;
};
EditorState& editor_state() { return program_state().part<EditorState>(); }

bool ends_with_nocase(const std::string& text, const char* tail) {
  const std::string end(tail);
  return text.size() >= end.size() && ::strcasecmp(text.c_str() + text.size() - end.size(), tail) == 0;
}

std::string editor_path() {
  const std::string editor = program_file_name(shell().program_dir + "DIDOVIDA.EXE");
  std::string shortened;
  // A missing editor keeps its full path, so that the failure names it.
  return short_path(editor, shortened) ? shortened : editor;
}

int view_delimiter(int kind) {
  if (kind == KIND_DATA_VIEW) {
    if (const DataSet* set = current_data_set(); set != nullptr && set->delimiter != 0) return set->delimiter;
  }
  return ' ';
}

void show_error_box(const std::string& text) {
  ui().message_box(text, "KOLMEN error!", BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER);
}

}  // namespace

int editor_file_kind(const std::string& path, int plain) {
  if (plain) return KIND_TEXT;
  if (ends_with_nocase(path, "BIN.DAT")) return KIND_DATA_VIEW;
  if (ends_with_nocase(path, "DAT")) return KIND_DATA;
  return KIND_TEXT;
}

std::vector<std::string> editor_arguments(const std::string& path, int line, int run_mode, int plain) {
  std::vector<std::string> argv{editor_path()};
  const int kind = editor_file_kind(path, plain);
  argv.push_back(path);
  argv.push_back(std::to_string(line));
  argv.push_back(std::to_string(editor_state().window_number));
  argv.push_back(std::to_string(run_mode));
  argv.push_back(std::to_string(plain));
  argv.push_back("1");
  argv.push_back(std::to_string(kind));
  argv.push_back(plain == 1 ? "0" : "1");
  argv.push_back(std::to_string(view_delimiter(kind)));
  // The editor speaks the program's language, a new empty document included.
  argv.push_back(shell().settings.language == LANGUAGE_ITALIAN ? "1" : "0");
  return argv;
}

void open_text_file(const std::string& path, int line, int run_mode, int plain) {
  if (!path.empty() && editor_file_kind(path, plain) == KIND_DATA_VIEW && path.size() >= 3) {
    const std::string legend = path.substr(0, path.size() - 3) + "leg";
    // The editor still opens the view without its legend; the user has been told why.
    if (!write_legend_file(legend)) show_error_box(format_message(message(62), legend.c_str()));
  }
  ProgramLaunch launch;
  launch.argv = editor_arguments(path, line, run_mode, plain);
  launch.wait = run_mode == EDITOR_WAIT;
  // The windows keep painting while the user works in the editor, and say how to go on.
  if (launch.wait) launch.waiting_text = format_message(message(971), path.c_str());
  const bool started = ui().start_program(launch);
  if (!started && launch.wait) show_error_box(format_message(message(282), launch.argv[0].c_str()));
}

void set_editor_window_number(unsigned number) { editor_state().window_number = number; }

}  // namespace kolm
