#pragma once
// The control-to-topic map that F1 and right-click help use for dialog controls: pairs of
// (control id, help topic) in the order the help system searches them; the first pair wins.

#include <utility>
#include <vector>

namespace kolm {

const std::vector<std::pair<int, int>>& control_topic_map();

// The topic of the first pair with this control id; 0 when the control has none.
int topic_for_control(int id);

// The pop-up topic that F1 shows for a main-menu item: id + 1000 for the items 4 to 27, else 0.
int topic_for_menu_item(int id);

}  // namespace kolm
