// mkstrings OUT.BIN ENG.txt ITA.txt: packs the English and Italian message texts into the
// message file the main program loads at start-up.

#include <cstdio>
#include <string>
#include <vector>

#include "core/message_file.h"
#include "core/string_table.h"

namespace {

// Starting values of the scrambling; both wrap from 255 to 0 inside their blocks.
constexpr std::uint16_t ENGLISH_START = 200;
constexpr std::uint16_t ITALIAN_START = 77;

bool write_file(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  ok = (std::fclose(file) == 0) && ok;
  if (!ok) std::remove(path.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mkstrings OUT.BIN ENG.txt ITA.txt\n");
    return 1;
  }
  std::vector<kolm::MessageBlockSource> blocks(2);
  blocks[0].language = 0;
  blocks[0].start = ENGLISH_START;
  blocks[1].language = 1;
  blocks[1].start = ITALIAN_START;
  for (int i = 0; i < 2; ++i) {
    std::string error;
    if (!kolm::read_entry_file(argv[2 + i], kolm::MESSAGE_COUNT, blocks[static_cast<size_t>(i)].entries,
                               error)) {
      std::fprintf(stderr, "mkstrings: %s\n", error.c_str());
      return 1;
    }
  }
  if (!write_file(argv[1], kolm::pack_message_file(blocks))) {
    std::fprintf(stderr, "mkstrings: %s: cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
