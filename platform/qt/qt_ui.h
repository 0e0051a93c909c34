#pragma once
// The Qt implementation of the Ui port, installed by each program with set_ui().

#include <memory>

#include "platform/ui_port.h"

namespace kolm {

class HelpWindow;

class QtUi : public Ui {
 public:
  QtUi();
  ~QtUi() override;
  int message_box(const std::string& text, const std::string& caption, unsigned style) override;
  void beep() override;
  void set_wait_cursor(bool on) override;
  bool choose_file(const FileChooserRequest& request, std::vector<std::string>& paths) override;
  bool choose_folder(const std::string& title, const std::string& initial_dir, std::string& folder) override;
  bool start_program(const ProgramLaunch& launch) override;
  void show_help(const std::string& help_path, int topic) override;

  HelpWindow* help_window() const { return help_.get(); }

 private:
  std::unique_ptr<HelpWindow> help_;
  int wait_depth_ = 0;
};

// "Text files (*.TXT)" + "*.txt" -> the Qt filter, matching the pattern without regard to case.
std::string qt_file_filter(const FileFilter& filter);

// The extension a filter stands for ("png" for "*.PNG"; "" for "*.*" or several patterns).
std::string filter_extension(const FileFilter& filter);
// A name chosen for saving under the type of filter chosen: it keeps an extension that one of
// filters stands for (typed on purpose), else gets the chosen filter's.
std::string with_chosen_extension(const std::string& path, const std::vector<FileFilter>& filters, int chosen);

}  // namespace kolm
