#pragma once
// Shared set-up of the data-set fuzz targets: a silent Ui, a private scratch folder and, when the
// build's program folder is next to the target, the message table (so keywords such as the
// decimals statement are recognised).

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "datasets/data_set.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm::fuzz {

class SilentUi : public Ui {
 public:
  int message_box(const std::string&, const std::string&, unsigned) override { return ANSWER_OK; }
  void beep() override {}
  void set_wait_cursor(bool) override {}
  bool choose_file(const FileChooserRequest&, std::vector<std::string>&) override { return false; }
  bool choose_folder(const std::string&, const std::string&, std::string&) override { return false; }
  bool start_program(const ProgramLaunch&) override { return false; }
  void show_help(const std::string&, int) override {}
};

inline void set_up_engine() {
  static SilentUi silent;
  set_ui(&silent);
  char self[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    const std::filesystem::path bin = std::filesystem::path(std::string(self, static_cast<size_t>(n))).parent_path().parent_path() / "bin";
    shell().program_dir = bin.string() + "/";
    load_string_table();
  }
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("kolm-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(scratch);
  shell().scratch_dir = scratch.string() + "/";
}

inline std::string write_input(const std::string& name, const unsigned char* data, size_t size) {
  const std::string path = shell().scratch_dir + name;
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out != nullptr) {
    std::fwrite(data, 1, size, out);
    std::fclose(out);
  }
  return path;
}

}  // namespace kolm::fuzz
