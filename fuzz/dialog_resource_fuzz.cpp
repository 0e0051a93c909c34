// Feeds arbitrary text to the dialog and menu resource readers. A dialog that is accepted must
// keep every control inside its grid with unique named ids; a menu that is accepted must respect
// the nesting limit and unique item ids; a rejected one must say where, and leave no half menu.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog_resource.h"
#include "platform/menu_definition.h"

namespace {

void check_dialog(std::string_view text) {
  kolm::DialogResource dialog;
  std::string error;
  if (!kolm::parse_dialog_resource(text, "f.dlg", dialog, error)) {
    if (error.rfind("f.dlg:", 0) != 0) std::abort();
    return;
  }
  if (dialog.name.empty()) std::abort();
  if (dialog.columns < 1 || dialog.columns > kolm::MAX_DIALOG_GRID) std::abort();
  if (dialog.rows < 1 || dialog.rows > kolm::MAX_DIALOG_GRID) std::abort();
  std::set<int> ids;
  for (const kolm::ControlDecl& c : dialog.controls) {
    if (c.row < 0 || c.column < 0 || c.row_span < 1 || c.column_span < 1) std::abort();
    if (c.row + c.row_span > dialog.rows || c.column + c.column_span > dialog.columns) std::abort();
    if (c.id >= 0 && !ids.insert(c.id).second) std::abort();
    if (std::string_view(kolm::control_kind_name(c.kind)) == "?") std::abort();
  }
}

void check_menu_level(const std::vector<kolm::MenuNode>& level, int depth, std::set<int>& ids) {
  if (depth > kolm::MAX_MENU_DEPTH) std::abort();
  for (const kolm::MenuNode& node : level) {
    if (node.kind != kolm::MenuNode::Kind::Popup && !node.children.empty()) std::abort();
    if (node.kind == kolm::MenuNode::Kind::Item) {
      if (node.id < 0 || node.id > 65535 || !ids.insert(node.id).second) std::abort();
    }
    if (node.kind == kolm::MenuNode::Kind::Popup) check_menu_level(node.children, depth + 1, ids);
  }
}

void check_menu(std::string_view text) {
  std::vector<kolm::MenuNode> bar;
  std::string error;
  if (!kolm::parse_menu_resource(text, "f.menu", bar, error)) {
    if (error.rfind("f.menu:", 0) != 0 || !bar.empty()) std::abort();
    return;
  }
  std::set<int> ids;
  check_menu_level(bar, 1, ids);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check_dialog(text);
  check_menu(text);
  return 0;
}
