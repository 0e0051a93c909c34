#pragma once
// The Ui of the batch front: boxes are printed to standard error and answered "Yes" / OK; no
// chooser, program or help window is ever opened.

#include <string>

#include "platform/ui_port.h"

namespace kolm::batch {

// A message as standard error shows it: the message table's line breaks (carriage returns) as
// '\n', without the trailing ones, and every other control character escaped (\x1b): a message
// may quote input.
std::string console_text(std::string text);

class ConsoleUi : public Ui {
 public:
  int message_box(const std::string& text, const std::string& caption, unsigned style) override;
  void beep() override {}
  void set_wait_cursor(bool) override {}
  bool choose_file(const FileChooserRequest&, std::vector<std::string>&) override { return false; }
  bool choose_folder(const std::string&, const std::string&, std::string&) override { return false; }
  bool start_program(const ProgramLaunch&) override { return false; }
  void show_help(const std::string&, int) override {}
};

}  // namespace kolm::batch
