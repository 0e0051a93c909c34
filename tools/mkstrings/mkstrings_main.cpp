// mkstrings OUT.BIN ENG.txt ITA.txt: packs the English and Italian message texts into the
// message file the main program loads at start-up.

#include <cstdio>
#include <string>
#include <vector>

#include "core/message_file.h"
#include "core/string_table.h"
#include "core/message_conversions.h"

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

// The texts as the loader will see them must carry the placeholders the program passes.
bool check_texts(const std::vector<std::string>& entries, std::string& error) {
  std::vector<char> block;
  for (const std::string& entry : entries) {
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back('\0');
  }
  std::vector<std::uint32_t> positions;
  return kolm::unpack_block(block, static_cast<std::uint32_t>(entries.size()), positions, error) &&
         kolm::check_conversions(block.data(), positions, kolm::MESSAGE_COUNT, error);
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
    const std::vector<std::string>& entries = blocks[static_cast<size_t>(i)].entries;
    if (!kolm::read_entry_file(argv[2 + i], kolm::MESSAGE_COUNT, blocks[static_cast<size_t>(i)].entries,
                               error)) {
      std::fprintf(stderr, "mkstrings: %s\n", error.c_str());
      return 1;
    }
    if (!check_texts(entries, error)) {
      std::fprintf(stderr, "mkstrings: %s: %s\n", argv[2 + i], error.c_str());
      return 1;
    }
  }
  if (!write_file(argv[1], kolm::pack_message_file(blocks))) {
    std::fprintf(stderr, "mkstrings: %s: cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
