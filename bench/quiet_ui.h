#pragma once
// The benchmarks' Ui: message boxes go to standard error and are answered OK; nothing else is shown.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui_port.h"

class QuietUi : public kolm::Ui {
 public:
  int message_box(const std::string& text, const std::string&, unsigned) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    return kolm::ANSWER_OK;
  }
  void beep() override {}
  void set_wait_cursor(bool) override {}
  bool choose_file(const kolm::FileChooserRequest&, std::vector<std::string>&) override { return false; }
  bool choose_folder(const std::string&, const std::string&, std::string&) override { return false; }
  bool start_program(const kolm::ProgramLaunch&) override { return false; }
  void show_help(const std::string&, int) override {}
};
