#pragma once
// The viewer's own texts: the strings file with one block of entries per language, the command
// line of the viewer and the small text helpers shared by the form. No Qt here.

#include <cstdio>
#include <string>
#include <vector>

namespace ventrik {

// Splits a line into at most max_fields fields: runs of spaces separate, a double-quoted field may
// hold spaces (a closing quote ends it), "#" ends the line even inside quotes, a tab neither
// separates nor starts a field.
std::vector<std::string> split_line(const std::string& line, int max_fields);

// What the command line gives the viewer: program folder (with its trailing separator), the
// plane file to open (empty: none) and the language (0 English, 1 Italian).
struct CommandLine {
  std::string program_dir;
  std::string plane_file;
  int language = 0;
};
CommandLine parse_command_line(const std::vector<std::string>& args);

// "ENG" or "ITA".
const char* language_suffix(int language);

class ViewerStrings {
 public:
  // Loads the entries of one language; false with error set to the report text.
  bool load(const std::string& path, int language, std::string& error);
  // Viewer message n; an empty text for a number the file does not hold.
  const std::string& text(int n) const;
  int size() const { return static_cast<int>(entries_.size()); }

 private:
  std::vector<std::string> entries_;
};

// The strings file of a program folder ("VNTSTR.TXT" in the current folder when it is empty).
std::string strings_file_path(const std::string& program_dir);

// Replaces the first "%s" or "%d" of a message text with value; the texts are data, so they are
// never handed to printf as a format.
std::string format_with(const std::string& text, const std::string& value);
std::string format_with(const std::string& text, long long value);

// Reads one line of at most limit characters, its line break included (a longer line continues in
// the next call). False at the end of the file.
bool read_limited_line(std::FILE* file, size_t limit, std::string& line);

}  // namespace ventrik
