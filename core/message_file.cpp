/*
 * Builds the scrambled message file and turns a loaded block back into packed texts. For packing,
 * read_entry_file checks the lines, and pack_message_file joins, scrambles and records them in the
 * directory. For loading, decode_record gives a block's place and start value, unscramble restores
 * its bytes, and only then can unpack_block split it. Entry lines are checked with the same
 * splitter and quote rule that unpack_block uses, so a text accepted here is read alike there.
 */
#include "core/message_file.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/byte_io.h"
#include "core/fields.h"

namespace kolm {
namespace {

// Why an entry line would not come back from the loader as written, or nullptr when it would.
const char* entry_line_fault(const std::string& line, int expected_tag) {
  if (line.size() > MAX_MESSAGE_ENTRY) return "the line is too long";
  for (char c : line) {
    if (c == '#') return "a text cannot hold \"#\"";
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return "the line holds a control character";
  }
  // The splitter works in the buffer it is given, so it gets a copy and the caller's line stays as
  // written.
  std::string copy = line;
  std::vector<std::string_view> fields;
  int status = 0;
  // Up to three fields are asked for, one more than an entry has, so that a text of several
  // unquoted words shows up as a third.
  int n = split_fields_inplace(copy.data(), copy.size(), 3, ' ', status, fields, QuoteRule::Plain);
  if (status == ODD_QUOTES_STATUS) return "the line has an unbalanced double quote";
  if (n < 1) return "the line is empty";
  if (fields[0] != std::to_string(expected_tag)) return "the tag is not the expected message number";
  if (n < 2) return "the line has no text";
  if (n > 2) return "the text has several words: write it in double quotes";
  return nullptr;
}

}  // namespace

void encode_record(const MessageRecord& record, unsigned char* out) {
  out[0] = record.language;
  // Fields follow each other without padding, 1 + 4 + 4 + 4 + 2 = 15 bytes, which a plain copy of
  // the struct would not give.
  store_u32(out + 1, record.offset);
  store_u32(out + 5, record.count);
  store_u32(out + 9, record.size);
  store_u16(out + 13, record.start);
}

MessageRecord decode_record(const unsigned char* bytes) {
  MessageRecord record;
  record.language = bytes[0];
  record.offset = load_u32(bytes + 1);
  record.count = load_u32(bytes + 5);
  record.size = load_u32(bytes + 9);
  record.start = load_u16(bytes + 13);
  return record;
}

void scramble(unsigned char* bytes, size_t n, unsigned start) {
  // With start 250, byte 10 gets 260 & 0xFF = 4 added, so 65 is stored as 69. The sum wraps at
  // 256, and the subtraction in unscramble wraps back.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(bytes[i] + ((start + i) & 0xFF));
}

void unscramble(unsigned char* bytes, size_t n, unsigned start) {
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(bytes[i] - ((start + i) & 0xFF));
}

std::vector<unsigned char> pack_message_file(const std::vector<MessageBlockSource>& blocks) {
  // Room for the whole directory comes first, so offsets count from the start of the file: with
  // two blocks the first one begins at 30.
  std::vector<unsigned char> out(blocks.size() * MESSAGE_RECORD_SIZE);
  for (size_t b = 0; b < blocks.size(); ++b) {
    const MessageBlockSource& source = blocks[b];
    MessageRecord record;
    record.language = source.language;
    record.offset = static_cast<std::uint32_t>(out.size());
    record.count = static_cast<std::uint32_t>(source.entries.size());
    record.start = source.start;
    for (const std::string& entry : source.entries) {
      out.insert(out.end(), entry.begin(), entry.end());
      out.push_back(0);
    }
    record.size = static_cast<std::uint32_t>(out.size() - record.offset);
    scramble(out.data() + record.offset, record.size, record.start);
    // The address is taken afresh because the inserts above may have moved the buffer.
    encode_record(record, out.data() + b * MESSAGE_RECORD_SIZE);
  }
  return out;
}

bool read_entry_file(const std::string& path, int expected, std::vector<std::string>& entries,
                     std::string& error) {
  entries.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = path + ": cannot be opened";
    return false;
  }
  std::string line;
  bool ok = true;
  while (ok && read_text_line(file, line)) {
    // Each accepted line adds one entry, so the count so far is both the number the next line must
    // carry and its line index from 0.
    const int tag = static_cast<int>(entries.size());
    const char* fault = tag >= expected ? "more entries than expected" : entry_line_fault(line, tag);
    if (fault != nullptr) {
      error = path + ":" + std::to_string(tag + 1) + ": " + fault;
      ok = false;
    } else {
      entries.push_back(line);
    }
  }
  std::fclose(file);
  // Surplus lines have already failed in the loop, so this catches a file that ends too early.
  if (ok && static_cast<int>(entries.size()) != expected) {
    error = path + ": " + std::to_string(entries.size()) + " entries, " + std::to_string(expected) +
            " expected";
    ok = false;
  }
  return ok;
}

bool unpack_block(std::vector<char>& block, std::uint32_t count,
                  std::vector<std::uint32_t>& positions, std::string& error) {
  // One more position than entries, the first being 0, so that text N spans positions[N] to
  // positions[N + 1], its zero included.
  positions.assign(static_cast<size_t>(count) + 1, 0);
  std::vector<std::string_view> fields;
  char* base = block.data();
  const size_t n = block.size();
  size_t r = 0;
  size_t w = 0;
  for (std::uint32_t entry = 0; entry < count; ++entry) {
    // Once r reaches the end there is nothing to search, and a missing zero means the last entry
    // is incomplete.
    const void* zero = r < n ? std::memchr(base + r, '\0', n - r) : nullptr;
    if (zero == nullptr) {
      error = "the block holds " + std::to_string(entry) + " entries instead of " + std::to_string(count);
      return false;
    }
    const size_t length = static_cast<size_t>(static_cast<const char*>(zero) - (base + r));
    if (length > MAX_MESSAGE_ENTRY) {
      error = "entry " + std::to_string(entry) + " is too long";
      return false;
    }
    int status = 0;
    int found = split_fields_inplace(base + r, length, 2, ' ', status, fields, QuoteRule::Plain);
    // The text never starts before w and never grows, so copying forward is safe.
    if (found >= 2) {
      const std::string_view text = fields[1];
      for (size_t j = 0; j < text.size(); ++j) {
        // The two characters of "\n" become one byte, so w falls further behind r; a backslash
        // before anything else is kept.
        if (text[j] == '\\' && j + 1 < text.size() && text[j + 1] == 'n') {
          base[w++] = '\r';
          ++j;
        } else {
          base[w++] = text[j];
        }
      }
    }
    // Written even for an entry without a text, so that later texts keep their numbers.
    base[w++] = '\0';
    positions[entry + 1] = static_cast<std::uint32_t>(w);
    // r passes the entry and its zero: for "0 ab" it moves by 5 while w moves by 3.
    r += length + 1;
  }
  return true;
}

}  // namespace kolm
