/*
 * Vets names, picks numbered output names and finds the files that a .PCS head points to.
 * read_pcs_path takes a path from the open file, lets locate_pcs_member place it, and sets
 * path_out only on success. Reading moves the file position, so successive paths come in stored
 * order.
 */
#include "core/file_names.h"

#include <algorithm>
#include <vector>

#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/byte_io.h"
#include "platform/input_file.h"
#include "platform/paths.h"

namespace kolm {
namespace {
constexpr int PCS_PATH_LIMIT = 4096;  // longest stored path, terminator included
constexpr int MESSAGE_BAD_HEAD = 622;
constexpr int MESSAGE_CANNOT_OPEN = 61;
constexpr int MESSAGE_NOT_REGULAR = 858;
}  // namespace

bool is_plain_name(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos || name.find_first_not_of('.') == std::string::npos) {
    return false;
  }
  for (char c : name) {
    // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control
    // characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string refused_name_text(const std::string& name) {
  return format_text("%s %s (no / \\ ..)\n", message(186), name.c_str());
}

int unique_file_name(std::string& path, int n_digits, const std::string& extension) {
  n_digits = std::clamp(n_digits, 1, MAX_NAME_DIGITS);
  std::string name = path;
  if (n_digits == 2) name += '-';
  const size_t digits_at = name.size();
  name.append(static_cast<size_t>(n_digits), '0');
  name += '.';
  name += extension.substr(0, 3);
  // limit is ten to the power n_digits; eight digits give 100000000, which still fits a 32-bit
  // long.
  long limit = 1;
  for (int i = 0; i < n_digits; ++i) limit *= 10;
  long number = 0;
  // Two digits stop at 99, so the number never outgrows the place it replaces. Nothing is created
  // here: a second call before the file is written gives the same name.
  while (file_exists(name) && number < limit - 1) {
    ++number;
    const std::string digits = format_text("%0*ld", n_digits, number);
    name.replace(digits_at, static_cast<size_t>(n_digits), digits);
  }
  path = name;
  return static_cast<int>(number);
}

std::string locate_pcs_member(const std::string& pcs_path, const std::string& stored_path) {
  const std::string name = file_name_of(stored_path);
  // A stored path that ends in a separator has no name, and the folder alone must not become a
  // candidate.
  for (const std::string& candidate : {name.empty() ? name : folder_of(pcs_path) + name, stored_path}) {
    if (!candidate.empty() && check_input_file(candidate) == InputOpen::Opened) return candidate;
  }
  return std::string();
}

int read_pcs_path(std::FILE* file, const std::string& file_name, std::string& path_out,
                  std::string& error_text) {
  ByteReader reader(file);
  const int length = reader.u16();
  std::vector<char> text;
  bool good = reader.ok() && length > 0 && length <= PCS_PATH_LIMIT;
  if (good) {
    text.resize(static_cast<size_t>(length));
    // The string below is built up to the first zero, so the last byte must be one to keep that
    // read inside the buffer.
    good = reader.bytes(text.data(), text.size()) && text.back() == '\0';
  }
  if (!good) {
    error_text += format_message(message(MESSAGE_BAD_HEAD), file_name.c_str());
    return MESSAGE_BAD_HEAD;
  }
  const std::string stored(text.data());
  const std::string found = locate_pcs_member(file_name, stored);
  if (found.empty()) {
    // The matrix and plane files are read later: a FIFO or a device there would hang or never end.
    const int text = check_input_file(stored) == InputOpen::NotRegular ? MESSAGE_NOT_REGULAR : MESSAGE_CANNOT_OPEN;
    error_text += format_message(message(text), stored.c_str());
    return MESSAGE_CANNOT_OPEN;
  }
  path_out = found;
  return STATUS_OK;
}

}  // namespace kolm
