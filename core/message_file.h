#pragma once
// The message file KOLMSTR.BIN: a directory of 15-byte little-endian records (one per language)
// followed by one scrambled block per language, each block being zero-terminated entry lines
// ("N "text""). The packer used by mkstrings and the pieces the loader needs live here, so both
// sides agree on one layout.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kolm {

constexpr size_t MESSAGE_RECORD_SIZE = 15;
// Longest entry line, zero byte excluded; the loader refuses longer ones.
constexpr size_t MAX_MESSAGE_ENTRY = 4095;

struct MessageRecord {
  std::uint8_t language = 0;
  std::uint32_t offset = 0;  // of the block, from the start of the file
  std::uint32_t count = 0;   // entries in the block
  std::uint32_t size = 0;    // bytes in the block
  std::uint16_t start = 0;   // starting value of the scrambling
};

void encode_record(const MessageRecord& record, unsigned char* out);
MessageRecord decode_record(const unsigned char* bytes);

// Byte i of a block is stored plus (start + i) mod 256; unscramble subtracts the same amount.
void scramble(unsigned char* bytes, size_t n, unsigned start);
void unscramble(unsigned char* bytes, size_t n, unsigned start);

struct MessageBlockSource {
  std::uint8_t language = 0;
  std::uint16_t start = 0;
  std::vector<std::string> entries;  // raw entry lines, without a zero byte
};

// The whole file: the directory in the order of blocks, then the blocks one after another.
std::vector<unsigned char> pack_message_file(const std::vector<MessageBlockSource>& blocks);

// Reads an entry file (one "N "text"" line per message, N running from 0 to expected - 1).
// Refuses a missing number, a line without a text, a text that the loader would cut (a "#",
// an unquoted text of several words, an unbalanced quote) or an overlong line. On failure
// error says which line and why.
bool read_entry_file(const std::string& path, int expected, std::vector<std::string>& entries,
                     std::string& error);

// Turns an unscrambled block of count entries into packed texts in place: the text of entry N
// starts at positions[N], positions[count] is just past the last one. "\n" becomes a carriage
// return, tabs blanks, and the text is the second field of the entry (empty when the entry has
// none). Fails, with the reason in error, when the block holds fewer than count entries or an
// entry longer than MAX_MESSAGE_ENTRY.
bool unpack_block(std::vector<char>& block, std::uint32_t count,
                  std::vector<std::uint32_t>& positions, std::string& error);

}  // namespace kolm
