// mkconversions OUT.cpp ENG.txt: writes the table of the printf conversions each message is called
// with, taken from the English message texts, for the loader to check message files against.
// It links no library, so the engine can hold the table it writes.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/message_conversions.h"
#include "core/string_table.h"

namespace {

// The conversions of each entry line "N text", in order; false with a reason on a faulty line.
bool read_conversions(const char* path, std::vector<std::string>& table, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string(path) + ": cannot be opened";
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = std::string(path) + ":" + std::to_string(table.size() + 1) + ": ";
    const size_t blank = line.find_first_of(" \t");
    if (line.substr(0, blank) != std::to_string(table.size())) {
      error = where + "the tag is not the expected message number";
      return false;
    }
    std::string conversions;
    if (blank != std::string::npos && !kolm::append_conversions(std::string_view(line).substr(blank), conversions)) {
      error = where + "a \"%\" starts no placeholder";
      return false;
    }
    table.push_back(conversions);
  }
  if (table.size() != static_cast<size_t>(kolm::MESSAGE_COUNT)) {
    error = std::string(path) + ": " + std::to_string(table.size()) + " entries, " +
            std::to_string(kolm::MESSAGE_COUNT) + " expected";
    return false;
  }
  return true;
}

std::string source_text(const std::vector<std::string>& table) {
  std::string out =
      "// Written by mkconversions from the English message texts; do not edit.\n"
      "#include \"core/message_conversions.h\"\n"
      "#include \"core/string_table.h\"\n\n"
      "namespace kolm {\n\n"
      "extern const char* const EXPECTED_MESSAGE_CONVERSIONS[MESSAGE_COUNT];\n"
      "const char* const EXPECTED_MESSAGE_CONVERSIONS[MESSAGE_COUNT] = {\n";
  // A conversion holds no quote or backslash, so each one is a plain string literal.
  for (size_t n = 0; n < table.size(); ++n) out += "    \"" + table[n] + "\",  // " + std::to_string(n) + "\n";
  out += "};\n\n}  // namespace kolm\n";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkconversions OUT.cpp ENG.txt\n");
    return 1;
  }
  std::vector<std::string> table;
  std::string error;
  if (!read_conversions(argv[2], table, error)) {
    std::fprintf(stderr, "mkconversions: %s\n", error.c_str());
    return 1;
  }
  const std::string text = source_text(table);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  if (!(out << text) || !out.flush()) {
    std::fprintf(stderr, "mkconversions: %s: cannot be written\n", argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
