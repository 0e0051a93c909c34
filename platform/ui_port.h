#pragma once
// The only way the engine shows anything or starts another program. The programs install the Qt
// implementation; tests install the scripted one (tests/support/scripted_ui.h).

#include <string>
#include <vector>

namespace kolm {

// Message-box buttons and icon, combined with '|'. The answers are the classic button codes.
enum BoxStyle : unsigned {
  BOX_OK = 0x0,
  BOX_OK_CANCEL = 0x1,
  BOX_YES_NO = 0x4,
  BOX_ICON_ERROR = 0x10,
  BOX_ICON_QUESTION = 0x20,
  BOX_ICON_WARNING = 0x30,
  BOX_ICON_INFO = 0x40,
  BOX_DEFAULT_SECOND = 0x100,  // the second button (Cancel, No) is the default one
  BOX_FOREGROUND = 0x10000,   // bring the box to the front
  BOX_NO_OWNER = 0x20000,     // not owned by the open dialog
  BOX_TOPMOST = 0x40000,
};
enum BoxAnswer : int { ANSWER_OK = 1, ANSWER_CANCEL = 2, ANSWER_YES = 6, ANSWER_NO = 7 };

struct FileFilter {
  std::string label;    // "Text files   (*.TXT)"
  std::string pattern;  // "*.txt"
};

enum class FileChooserMode { Open = 0, Save = 1, OpenMultiple = 2 };

struct FileChooserRequest {
  std::string title;
  std::string initial_dir;
  std::vector<FileFilter> filters;
  std::string default_extension;
  std::string initial_name;
  FileChooserMode mode = FileChooserMode::Open;
};

struct ProgramLaunch {
  std::vector<std::string> argv;  // argv[0] is the program's path
  bool wait = false;              // run and wait for the end, or start and return at once
  std::string title;              // console or window title where the platform has one
  // With wait: what a window says while the program runs, the caller's windows painted behind it
  // and closed to input (empty: the platform's plain wait).
  std::string waiting_text;
};

class Ui {
 public:
  virtual ~Ui() = default;
  // Shows a message box; returns one of BoxAnswer.
  virtual int message_box(const std::string& text, const std::string& caption, unsigned style) = 0;
  virtual void beep() = 0;
  virtual void set_wait_cursor(bool on) = 0;
  // Returns false when cancelled; paths receives one path (or several in OpenMultiple mode).
  virtual bool choose_file(const FileChooserRequest& request, std::vector<std::string>& paths) = 0;
  // Returns false when cancelled.
  virtual bool choose_folder(const std::string& title, const std::string& initial_dir,
                             std::string& folder) = 0;
  // Starts a program; returns false when it could not be started. With wait, returns after it ended.
  virtual bool start_program(const ProgramLaunch& launch) = 0;
  // Opens the help page at a topic (topic 0: the page's start).
  virtual void show_help(const std::string& help_path, int topic) = 0;
};

// The Ui in force; set once by each program (or test) before anything is shown.
Ui& ui();
void set_ui(Ui* implementation);

}  // namespace kolm
