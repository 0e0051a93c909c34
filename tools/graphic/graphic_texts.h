#pragma once
// The tree display's own texts, English and Italian, and its command line: the tree file and the
// language number (0 English, 1 Italian).

#include <string>
#include <vector>

namespace graphic {

enum class Text {
  WindowTitle,
  FileMenu,
  SavePicture,
  Print,
  Reload,
  Quit,
  CurveTitle,
  CurveAxisX,
  CurveAxisY,
  TreeTitle,
  TreeAxisY,
  CannotOpenTree,   // %s: the tree file
  DamagedTree,      // %s: the tree file
  NoLevels,
  LevelsMissing,
  LevelsDamaged,
  LevelsMismatch,
  PointerLevel,     // %d classes, %s share
  SavePictureTitle,
  PictureFiles,
  CannotSave,       // %s: the picture file
  Saved,            // %s: the picture file
  Printed,
  CannotPrint,
  NoTreeFileGiven,
  Count
};

class Texts {
 public:
  explicit Texts(int language = 0) : language_(language == 1 ? 1 : 0) {}
  int language() const { return language_; }
  const char* operator()(Text id) const;

 private:
  int language_;
};

// Replaces the first %s with value and the first %d with number; the texts are data, never a
// printf format.
std::string fill(const std::string& text, const std::string& value);
std::string fill(const std::string& text, long long number);

struct CommandLine {
  std::string tree_file;  // empty: none given
  int language = 0;
};
// argv as the process received it: program, tree file, language. A language other than 1 is
// English.
CommandLine parse_command_line(const std::vector<std::string>& args);

}  // namespace graphic
