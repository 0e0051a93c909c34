#pragma once
// The viewer's Qt implementation of the Ui port (message boxes, file choosers, help) and its help
// window: the package's HTML help page opened at a topic's anchor ("t" + number).

#include <QTextBrowser>

#include <memory>

#include "platform/ui_port.h"

namespace ventrik {

class HelpWindow : public QTextBrowser {
 public:
  HelpWindow();
  // Opens page (an HTML file) scrolled to the anchor of topic; topic 0 shows the page's start.
  void open(const std::string& page, int topic);
};

class ViewerUi : public kolm::Ui {
 public:
  int message_box(const std::string& text, const std::string& caption, unsigned style) override;
  void beep() override;
  void set_wait_cursor(bool on) override;
  bool choose_file(const kolm::FileChooserRequest& request, std::vector<std::string>& paths) override;
  bool choose_folder(const std::string& title, const std::string& initial_dir, std::string& folder) override;
  bool start_program(const kolm::ProgramLaunch& launch) override;
  void show_help(const std::string& help_path, int topic) override;

 private:
  std::unique_ptr<HelpWindow> help_;
};

// Display form of a viewer text: the carriage returns of the strings file become line breaks.
QString display_text(const std::string& text);

}  // namespace ventrik
