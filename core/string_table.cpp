#include "core/string_table.h"

#include <cstdio>
#include <utility>

#include "platform/byte_io.h"
#include "platform/program_state.h"
#include "platform/ui_port.h"
#include "core/message_file.h"
#include "core/shell_state.h"
#include "core/message_conversions.h"

namespace kolm {
namespace {

// The loaded table: the packed texts and where each one starts (count + 1 positions).
struct StringTableState {
  std::vector<char> block;
  std::vector<std::uint32_t> positions;
  bool loaded = false;
};

// The loaded table is what the process read at start-up: a reset of the program state keeps it.
StringTableState& table_state() { return program_state().part<StringTableState>([](void*) {}); }

const char* const LANGUAGE_CODES[] = {"ENG", "ITA"};

Status fail(const std::string& path, const std::string& reason) {
  ui().message_box("The message file " + path + " cannot be used:\n" + reason + ".\nThe program stops.",
                   "KOLMEN initialization error!", BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER);
  return STATUS_FAIL;
}

// Reads directory records until the one for language; false when the file has none.
bool find_record(std::FILE* file, int language, MessageRecord& record) {
  unsigned char bytes[MESSAGE_RECORD_SIZE];
  while (std::fread(bytes, 1, MESSAGE_RECORD_SIZE, file) == MESSAGE_RECORD_SIZE) {
    record = decode_record(bytes);
    if (record.language == language) return true;
  }
  return false;
}

long file_length(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  long length = std::ftell(file);
  if (std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return length;
}

}  // namespace

Status load_string_table() {
  free_string_table();
  const ShellState& state = shell();
  const std::string path = state.program_dir + "KOLMSTR.BIN";
  const int language = state.settings.language;
  if (language != LANGUAGE_ENGLISH && language != LANGUAGE_ITALIAN) {
    return fail(path, "the language " + std::to_string(language) + " is unknown");
  }
  FilePtr file = open_file(path, "rb");
  if (!file) return fail(path, "the file cannot be opened");
  const long length = file_length(file.get());
  if (length < 0) return fail(path, "the file cannot be read");

  MessageRecord record;
  if (!find_record(file.get(), language, record)) {
    return fail(path, std::string("the file holds no messages for ") + LANGUAGE_CODES[language]);
  }
  // Checked before anything is allocated, so a corrupt record cannot ask for a huge table.
  const auto file_size = static_cast<unsigned long long>(length);
  if (static_cast<unsigned long long>(record.offset) + record.size > file_size) {
    return fail(path, "the message block lies past the end of the file");
  }
  if (record.count < static_cast<std::uint32_t>(MESSAGE_COUNT)) {
    return fail(path, "the file holds " + std::to_string(record.count) + " messages, " +
                          std::to_string(MESSAGE_COUNT) + " are needed");
  }
  if (record.count > record.size) return fail(path, "the message count is larger than the block");

  std::vector<char> block(record.size);
  if (std::fseek(file.get(), static_cast<long>(record.offset), SEEK_SET) != 0 ||
      std::fread(block.data(), 1, block.size(), file.get()) != block.size()) {
    return fail(path, "the message block cannot be read");
  }
  unscramble(reinterpret_cast<unsigned char*>(block.data()), block.size(), record.start);
  std::vector<std::uint32_t> positions;
  std::string error;
  if (!unpack_block(block, record.count, positions, error)) return fail(path, error);
  // Many texts are printf formats: one asking for other arguments than the callers pass is refused.
  if (!check_conversions(block.data(), positions, MESSAGE_COUNT, error)) return fail(path, error);

  StringTableState& table = table_state();
  table.block = std::move(block);
  table.positions = std::move(positions);
  table.loaded = true;
  // Help pages are HTML files here, whichever help kind is set.
  shell().help_path = state.program_dir + "KOLM" + LANGUAGE_CODES[language] + ".html";
  return STATUS_OK;
}

void free_string_table() { table_state() = StringTableState(); }

bool string_table_loaded() { return table_state().loaded; }

const char* message(int n) {
  const StringTableState& table = table_state();
  if (!table.loaded || n < 0 || static_cast<size_t>(n) + 1 >= table.positions.size()) return "";
  return table.block.data() + table.positions[static_cast<size_t>(n)];
}

}  // namespace kolm
