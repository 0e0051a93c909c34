// Feeds arbitrary bytes to the message-table loader as KOLMSTR.BIN, in both languages.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace {

// Every request is answered at once with nothing shown, so a message raised while loading cannot
// stop the run. Choosing a file or folder and starting a program report false.
class SilentUi : public kolm::Ui {
 public:
  int message_box(const std::string&, const std::string&, unsigned) override { return kolm::ANSWER_OK; }
  void beep() override {}
  void set_wait_cursor(bool) override {}
  bool choose_file(const kolm::FileChooserRequest&, std::vector<std::string>&) override { return false; }
  bool choose_folder(const std::string&, const std::string&, std::string&) override { return false; }
  bool start_program(const kolm::ProgramLaunch&) override { return false; }
  void show_help(const std::string&, int) override {}
};

// The process id in the folder name keeps parallel fuzzing processes from overwriting each other's
// KOLMSTR.BIN. The closing slash is needed because the file name is simply appended.
std::string program_folder() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("kolm-fuzz-strings-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(dir);
  return dir.string() + "/";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static SilentUi silent;
  static const std::string dir = program_folder();
  kolm::set_ui(&silent);
  const std::string path = dir + "KOLMSTR.BIN";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // An input that cannot be put on disk is skipped, not counted as a failure of the loader.
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  for (int language = 0; language < 2; ++language) {
    kolm::reset_shell();
    kolm::shell().program_dir = dir;
    kolm::shell().settings.language = language;
    if (kolm::load_string_table() == kolm::STATUS_OK) {
      // Every text must be readable up to its zero byte.
      std::size_t total = 0;
      for (int n = 0; n < kolm::MESSAGE_COUNT; ++n) total += std::strlen(kolm::message(n));
      // The texts together cannot have more characters than the file has bytes: 11 characters from
      // a 10-byte file would mean that texts overlap or lie outside it.
      if (total > size) std::abort();
    }
    // This runs after a refused load too.
    kolm::free_string_table();
  }
  return 0;
}
