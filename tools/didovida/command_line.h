#pragma once
// What the main program tells the editor on its command line: editor, path (empty for a new
// document), line, window handle, run mode, plain, "1", file kind, a flag, the delimiter code and
// the language (1 = Italian). A shorter command line keeps the defaults of what it leaves out.

#include <string>
#include <vector>

namespace didovida {

enum class FileKind { Text = 0, Data = 1, DataView = 2 };

struct EditorArgs {
  std::string path;      // empty: a new, empty document
  int line = 1;          // 1 = first line; -k = at the end, showing the last k lines
  int run_mode = 0;      // the caller waits for us when 2; nothing to do on this side
  bool plain = false;
  FileKind kind = FileKind::Text;
  int delimiter = ' ';   // field separator of a data view; 32 = runs of blanks
  int language = 0;      // 0 English, 1 Italian
};

// argv as the process received it (argv[0] is the editor). Missing or unreadable numbers keep their
// defaults, so a hand-typed "didovida notes.txt" opens the file at its first line.
EditorArgs parse_command_line(const std::vector<std::string>& argv);

}  // namespace didovida
