/*
 * Builds a tree of MenuNodes from lines, using a stack of pointers to the child lists still open.
 * A popup line pushes its list, "end" pops it, and items and separators go into the innermost one.
 * Unlike a dialog, a malformed menu leaves its result empty.
 */
#include "platform/menu_definition.h"

#include <set>

namespace kolm {

namespace {

// Text is required even for a greyed or inactive item; flags may come in any order, but a quoted
// one is refused.
bool parse_item(const std::vector<ResourceToken>& t, MenuNode& item, std::string& error) {
  if (t.size() < 3) {
    error = "expected: item <id> <text> [inactive] [greyed] [checked]";
    return false;
  }
  item.kind = MenuNode::Kind::Item;
  if (!parse_resource_int(t[1].text, 0, 65535, item.id)) {
    error = "bad item id '" + t[1].text + "'";
    return false;
  }
  if (!parse_resource_text(t[2], item.text, error)) return false;
  for (size_t i = 3; i < t.size(); ++i) {
    const std::string& flag = t[i].text;
    if (!t[i].quoted && flag == "inactive") item.inactive = true;
    else if (!t[i].quoted && flag == "greyed") item.greyed = true;
    else if (!t[i].quoted && flag == "checked") item.checked = true;
    else {
      error = "unknown item flag '" + flag + "'";
      return false;
    }
  }
  return true;
}

}  // namespace

bool parse_menu_resource(std::string_view text, const std::string& source, std::vector<MenuNode>& bar,
                         std::string& error) {
  bar.clear();
  // The chain of open popups; the bar itself is the outermost level.
  std::vector<std::vector<MenuNode>*> open{&bar};
  // One set for the whole menu, so an id may not repeat even in different popups.
  std::set<int> ids;
  std::vector<ResourceToken> tokens;
  std::string problem;
  int bad_line = 0;
  bool ok = for_each_resource_line(text, [&](int number, std::string_view line) {
    bad_line = number;
    if (!tokenize_resource_line(line, tokens, problem)) return false;
    // A quoted first word matches no keyword and ends up as an unknown line.
    const std::string& word = tokens[0].quoted ? std::string() : tokens[0].text;
    std::vector<MenuNode>& level = *open.back();
    if (word == "popup") {
      if (tokens.size() != 2) {
        problem = "expected: popup <text>";
        return false;
      }
      // The bar counts as one entry, so with a limit of 8 the eighth nested popup still sees size
      // 8 and passes, while the ninth sees 9 and fails.
      if (static_cast<int>(open.size()) > MAX_MENU_DEPTH) {
        problem = "popups nest too deeply";
        return false;
      }
      MenuNode popup;
      popup.kind = MenuNode::Kind::Popup;
      if (!parse_resource_text(tokens[1], popup.text, problem)) return false;
      level.push_back(std::move(popup));
      // This pointer stays valid because the outer list doesn't grow until the popup is popped;
      // appending to an outer level earlier could move its nodes and leave the pointer dangling.
      open.push_back(&level.back().children);
    } else if (word == "item") {
      MenuNode item;
      if (!parse_item(tokens, item, problem)) return false;
      if (!ids.insert(item.id).second) {
        problem = "item id " + std::to_string(item.id) + " appears twice";
        return false;
      }
      level.push_back(std::move(item));
    } else if (word == "separator" && tokens.size() == 1) {
      MenuNode sep;
      sep.kind = MenuNode::Kind::Separator;
      level.push_back(sep);
    } else if (word == "end" && tokens.size() == 1) {
      if (open.size() == 1) {
        problem = "'end' without a popup";
        return false;
      }
      open.pop_back();
    } else {
      problem = "unknown line '" + tokens[0].text + "'";
      return false;
    }
    return true;
  });
  // The error carries the number of the last line read, not that of the unclosed popup.
  if (ok && open.size() != 1) {
    problem = "a popup is not closed with 'end'";
    ok = false;
  }
  if (!ok) {
    error = source + ":" + std::to_string(bad_line) + ": " + problem;
    bar.clear();
  }
  return ok;
}

}  // namespace kolm
