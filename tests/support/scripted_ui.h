#pragma once
// A Ui that answers from queues and records every call, so engine and dialog tests run without a
// person. Install it with ScopedScriptedUi; unanswered message boxes return their default button.

#include <deque>
#include <string>
#include <vector>

#include "platform/ui_port.h"

namespace kolm::test {

struct RecordedBox {
  std::string text;
  std::string caption;
  unsigned style = 0;
};

class ScriptedUi : public Ui {
 public:
  // Queues
  std::deque<int> box_answers;
  std::deque<std::vector<std::string>> file_answers;  // an empty entry means "cancelled"
  std::deque<std::string> folder_answers;              // an empty entry means "cancelled"
  bool start_succeeds = true;

  // Records
  std::vector<RecordedBox> boxes;
  int beeps = 0;
  int wait_cursor_depth = 0;
  std::vector<FileChooserRequest> file_requests;
  std::vector<ProgramLaunch> launches;
  std::vector<std::pair<std::string, int>> help_calls;

  int message_box(const std::string& text, const std::string& caption, unsigned style) override;
  void beep() override { ++beeps; }
  void set_wait_cursor(bool on) override { wait_cursor_depth += on ? 1 : -1; }
  bool choose_file(const FileChooserRequest& request, std::vector<std::string>& paths) override;
  bool choose_folder(const std::string& title, const std::string& initial_dir,
                     std::string& folder) override;
  bool start_program(const ProgramLaunch& launch) override;
  void show_help(const std::string& help_path, int topic) override;
};

// Installs a fresh ScriptedUi for the scope and uninstalls it after.
class ScopedScriptedUi {
 public:
  ScopedScriptedUi();
  ~ScopedScriptedUi();
  ScriptedUi* operator->() { return &ui_; }
  ScriptedUi& get() { return ui_; }

 private:
  ScriptedUi ui_;
};

}  // namespace kolm::test
