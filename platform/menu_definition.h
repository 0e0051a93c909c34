#pragma once
// A menu resource read from its text form (docs/resources.md): popups, items and separators.
// Qt-free; the Qt side builds the menu bar from it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/resource_text.h"

namespace kolm {

struct MenuNode {
  enum class Kind { Popup, Item, Separator };
  Kind kind = Kind::Item;
  ResourceText text;
  int id = 0;              // items
  bool inactive = false;   // a heading: shown, never chosen
  bool greyed = false;
  bool checked = false;
  std::vector<MenuNode> children;  // popups
};

constexpr int MAX_MENU_DEPTH = 8;

// Parses a menu; false with error ("<source>:<line>: what is wrong") when it is malformed.
bool parse_menu_resource(std::string_view text, const std::string& source, std::vector<MenuNode>& bar,
                         std::string& error);

}  // namespace kolm
