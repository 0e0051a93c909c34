/*
 * Reads the viewer's message texts from a file and breaks lines into fields. ViewerStrings::load
 * takes a count from the first line, passes over the first block of entries for language 1, and
 * keeps the second field of each line under its position in the block. The form then asks for
 * texts by number and fills in values with format_with. The command line parser supplies the
 * folder and language that such a load needs.
 */
#include "viewer/viewer_strings.h"

#include <cstdlib>

namespace ventrik {

std::vector<std::string> split_line(const std::string& line, int max_fields) {
  std::vector<std::string> fields;
  size_t i = 0;
  const size_t n = line.size();
  while (static_cast<int>(fields.size()) < max_fields) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;  // a tab starts no field
    if (i >= n || line[i] == '#' || line[i] == '\n' || line[i] == '\r') break;
    std::string field;
    // Carriage returns pass through a quoted field unchanged, which the line breaks made by
    // convert_line_breaks rely on. A quote that is never closed takes in the rest of the line, its
    // line break included.
    if (line[i] == '"') {
      ++i;
      while (i < n && line[i] != '"' && line[i] != '#') field += line[i++];
      if (i < n && line[i] == '#') {
        fields.push_back(field);
        break;
      }
      if (i < n) ++i;  // the closing quote
    } else {
      while (i < n && line[i] != ' ' && line[i] != '#' && line[i] != '\n') field += line[i++];
    }
    fields.push_back(field);
    if (i < n && line[i] == '#') break;
  }
  return fields;
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine result;
  if (!args.empty()) {
    const size_t cut = args[0].find_last_of("/\\");
    // The separator is kept, so file names can be appended directly. A program name without a
    // folder leaves program_dir empty.
    if (cut != std::string::npos) result.program_dir = args[0].substr(0, cut + 1);
  }
  if (args.size() >= 2) result.plane_file = args[1];
  // Only two languages exist: anything but 1 falls back to English.
  if (args.size() >= 3 && std::atoi(args[2].c_str()) == 1) result.language = 1;
  return result;
}

const char* language_suffix(int language) { return language == 1 ? "ITA" : "ENG"; }

std::string strings_file_path(const std::string& program_dir) { return program_dir + "VNTSTR.TXT"; }

// Counts bytes and stops at the limit without skipping the rest, so a line that is too long uses
// up two or more calls, and load would count it as several entries.
bool read_limited_line(std::FILE* file, size_t limit, std::string& line) {
  line.clear();
  while (line.size() < limit) {
    int c = std::getc(file);
    if (c == EOF) break;
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

namespace {
constexpr size_t STRINGS_LINE_LIMIT = 2047;
constexpr long MAX_ENTRIES = 100000;  // far above what the viewer uses; guards a damaged header

// Every backslash + "n" becomes a carriage return before the line is split.
void convert_line_breaks(std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += line[i];
    }
  }
  line.swap(out);
}
}  // namespace

bool ViewerStrings::load(const std::string& path, int language, std::string& error) {
  entries_.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "Cannot open file <" + path + ">.";
    return false;
  }
  std::string line;
  read_limited_line(file, STRINGS_LINE_LIMIT, line);
  std::vector<std::string> head = split_line(line, 2);
  // An empty first line gives -1 and is refused; text that is not a number gives 0, which loads
  // successfully with no messages.
  const long count = head.empty() ? -1 : std::strtol(head[0].c_str(), nullptr, 10);
  if (count < 0 || count > MAX_ENTRIES) {
    std::fclose(file);
    error = "Memory error";
    return false;
  }
  const long skip = language == 1 ? count : 0;
  for (long i = 0; i < skip; ++i) read_limited_line(file, STRINGS_LINE_LIMIT, line);
  entries_.resize(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) {
    if (!read_limited_line(file, STRINGS_LINE_LIMIT, line)) break;  // a short file leaves empty texts
    convert_line_breaks(line);
    std::vector<std::string> fields = split_line(line, 2);
    // The number of a message is its position, not the value in the first field. A line without
    // two fields leaves an empty text, so the messages after it keep their numbers.
    if (fields.size() == 2) entries_[static_cast<size_t>(i)] = fields[1];
  }
  std::fclose(file);
  return true;
}

const std::string& ViewerStrings::text(int n) const {
  // Static, so the reference returned for an unknown number remains valid. References to real
  // entries last only until the next load.
  static const std::string empty;
  if (n < 0 || n >= size()) return empty;
  return entries_[static_cast<size_t>(n)];
}

std::string format_with(const std::string& text, const std::string& value) {
  // "%s" is preferred even if a "%d" stands before it, and only one of them is replaced: "Hidden:
  // %d" with 7 gives "Hidden: 7". A text with neither comes back unchanged.
  size_t at = text.find("%s");
  if (at == std::string::npos) at = text.find("%d");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + value + text.substr(at + 2);
}

std::string format_with(const std::string& text, long long value) {
  return format_with(text, std::to_string(value));
}

}  // namespace ventrik
