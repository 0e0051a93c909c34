#pragma once
// Opens files in the outside text editor. The editor takes ten arguments: the file, the line to
// show, the main window's number, the run mode, the plain flag, "1", the file kind, the rich flag
// and the field delimiter. The path travels as one element of the argument vector, so it needs
// no quotes, whatever blanks it holds.

#include <string>
#include <vector>

namespace kolm {

// run_mode: 2 = run the editor and wait for it; 0 = start it and return at once.
constexpr int EDITOR_WAIT = 2;
constexpr int EDITOR_NO_WAIT = 0;

// The file kind the editor is told: "0" text, "1" data file (.DAT), "2" data view of a column
// cache (.BIN.DAT), which comes with a legend file.
int editor_file_kind(const std::string& path, int plain);

// The editor's full argument vector (argv[0] is the editor). An empty path gives the editor alone.
std::vector<std::string> editor_arguments(const std::string& path, int line, int run_mode, int plain);

// Opens path in the editor (empty: the editor without a file). For a data view, writes its legend
// first. In waiting mode a failure to start the editor is shown in a box (message 282).
void open_text_file(const std::string& path, int line, int run_mode, int plain);

// The main window's number passed to the editor; set by the main window once it exists.
void set_editor_window_number(unsigned number);

}  // namespace kolm
