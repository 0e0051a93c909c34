/*
 * Pins the command tables of the menu code and checks them against the menu resource files. The
 * first tests collect what the enable callback is told and look up fixed ids for their data set
 * need and state number. read_menu then turns each resource file into a list of items, so the two
 * languages can be compared as whole lists. The last test goes through the shell fixture, whose
 * recorded message boxes show when require_data_set warns, driven by the shared count of open data
 * sets.
 */
#include "shell/menu_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/fields.h"
#include "core/shell_state.h"
#include "shell_fixture.h"

namespace kolm {
namespace {

TEST(MenuState, DataItemsFollowTheOpenDataSets) {
  std::map<int, bool> menu;
  auto enable = [&](int id, bool on) { menu[id] = on; };
  set_data_menu_state(enable, true);
  const std::map<int, bool> greyed = {{5, false},   {6, false},  {319, false}, {320, false},
                                      {311, false}, {13, false}, {14, false},  {18, false},
                                      {37, false},  {47, false}, {20, false},  {23, false}};
  // Comparing whole maps also fails when an id outside the twelve is touched.
  EXPECT_EQ(menu, greyed) << "item 22 and the commands without data sets are never touched";
  set_data_menu_state(enable, false);
  for (const auto& [id, on] : menu) EXPECT_TRUE(on) << id;
}

TEST(MenuState, CommandsThatNeedADataSetAndTheirStates) {
  for (int id : {13, 14, 18, 20, 23, 37, 47}) EXPECT_TRUE(command_needs_data_set(id)) << id;
  for (int id : {4, 5, 6, 7, 15, 22, 26, 319, 320}) EXPECT_FALSE(command_needs_data_set(id)) << id;
  // A state number does not imply a data set: 15 and 22 have states 5 and 12 although the list
  // above says they need none. Id 9 yields 0.
  const std::pair<int, int> states[] = {{13, 3}, {14, 4}, {15, 5}, {37, 7},  {18, 8},  {20, 10}, {22, 12},
                                        {23, 13}, {26, 16}, {200, 18}, {5, 19}, {6, 20}, {47, 22}, {9, 0}};
  for (const auto& [id, state] : states) EXPECT_EQ(command_state_for(id), state) << id;
  EXPECT_EQ(menu_name(LANGUAGE_ENGLISH), "MENUENG");
  EXPECT_EQ(menu_name(LANGUAGE_ITALIAN), "MENUITA");
}

// The menu resources as (popup index, id, flags) lines, read with the package's own tokenizer.
struct MenuItem {
  int popup;
  int id;
  std::string flags;
  bool operator==(const MenuItem&) const = default;
};

std::vector<MenuItem> read_menu(const std::string& name) {
  std::ifstream in(std::string(KOLM_FIXTURES) + "/../../resources/menus/" + name + ".menu");
  EXPECT_TRUE(in.good()) << name;
  std::vector<MenuItem> items;
  int popup = -1;  // the top-level popup the item is in, also inside a submenu
  int depth = 0;
  std::string line;
  while (std::getline(in, line)) {
    int status = 0;
    std::vector<std::string> f;
    int n = split_fields(line, 5, ' ', status, f);
    // The test of n comes first because a line without fields would leave no f[0] to read below.
    if (n == 0 || line[0] == ';') continue;
    // depth++ runs only for a popup line, and the index moves only from depth 0. A popup nested in
    // the first one raises depth to 2 and leaves popup at 0, so its items count under the outer
    // popup.
    if (f[0] == "popup" && depth++ == 0) ++popup;
    if (f[0] == "end") --depth;
    if (f[0] != "item") continue;
    items.push_back({popup, std::stoi(f[1]), n > 3 ? f[3] : ""});
  }
  return items;
}

TEST(MenuState, BothMenusHoldTheSameCommandsInTheSamePlaces) {
  const std::vector<MenuItem> english = read_menu("MENUENG");
  // Order, popup, id and flags must all match.
  EXPECT_EQ(english, read_menu("MENUITA"));
  std::map<int, MenuItem> by_id;
  for (const MenuItem& item : english) by_id[item.id] = item;
  const int file[] = {92, 4, 5, 6, 319, 320, 93, 310, 311, 1089, 7, 8, 17, 200, 9, 10, 11};
  for (int id : file) EXPECT_EQ(by_id[id].popup, 0) << id;
  for (int id : {1083, 1084, 1085, 1086}) EXPECT_EQ(by_id[id].popup, 1) << id;
  EXPECT_EQ(by_id[1087].popup, 2);
  for (int id : {13, 14, 15, 18, 37}) EXPECT_EQ(by_id[id].popup, 3) << id;
  for (int id : {47, 20, 22, 23, 26}) EXPECT_EQ(by_id[id].popup, 4) << id;
  for (int id : {28, 29}) EXPECT_EQ(by_id[id].popup, 5) << id;
  // The lists above name 17 + 4 + 1 + 5 + 5 + 2 = 34 different ids, so a 35th entry would be a
  // command that none of them places.
  EXPECT_EQ(by_id.size(), 34u);
  EXPECT_EQ(by_id[92].flags, "inactive");
  EXPECT_EQ(by_id[93].flags, "inactive");
  EXPECT_EQ(by_id[22].flags, "greyed");
  EXPECT_EQ(by_id[1089].flags, "greyed");
  EXPECT_EQ(by_id[1087].flags, "checked");
}

}  // namespace
}  // namespace kolm

namespace kolm::test {
namespace {

class RequireDataSetTest : public ShellTest {};

TEST_F(RequireDataSetTest, WarnsOnlyWhenNoDataSetIsOpen) {
  EXPECT_FALSE(require_data_set());
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_EQ(ui->boxes[0].text, message(188));
  EXPECT_EQ(ui->boxes[0].caption, "KOLMEN Warning!");
  EXPECT_EQ(ui->boxes[0].style, BOX_ICON_WARNING | BOX_FOREGROUND | BOX_NO_OWNER);
  data_sets().n_open_data_sets = 1;
  EXPECT_TRUE(require_data_set());
  EXPECT_EQ(ui->boxes.size(), 1u);
  // The count is shared state, so it goes back to zero for whatever runs next.
  data_sets().n_open_data_sets = 0;
}

}  // namespace
}  // namespace kolm::test
