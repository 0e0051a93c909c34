#pragma once
// A dialog resource read from its text form (docs/resources.md): the dialog's name, title and
// grid, and one entry per control. Qt-free, so the format is checked by plain tests.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog.h"
#include "platform/resource_text.h"

namespace kolm {

struct ControlDecl {
  int id = 0;  // negative ids are unnamed labels and may repeat
  ControlKind kind = ControlKind::Label;
  int row = 0, column = 0, row_span = 1, column_span = 1;
  ResourceText text;
  bool disabled = false, hidden = false, readonly = false, mono = false, sorted = false, centre = false;
};

struct DialogResource {
  std::string name;
  ResourceText title;
  int columns = 1, rows = 1;
  bool white = false;
  std::vector<ControlDecl> controls;
};

constexpr int MAX_DIALOG_GRID = 200;  // columns and rows of a dialog's grid

// Parses a resource; false with error ("<source>:<line>: what is wrong") when it is malformed.
bool parse_dialog_resource(std::string_view text, const std::string& source, DialogResource& dialog,
                           std::string& error);

const char* control_kind_name(ControlKind kind);

}  // namespace kolm
