/*
 * Checks how data sets are opened, listed, loaded and written out, from small parameter and data
 * texts to the strings a dialog would show. A case usually writes its texts to a temporary folder,
 * loads them into a new slot, then calls the code under test on the current data set. Results are
 * read back from a recording dialog, the scripted Ui's boxes and launches, or the written files.
 * Slots, settings and diagnostics are program-wide state, so the order of steps within a case
 * matters, and a case adjusts the count of open data sets itself where it needs to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "data_set_fixture.h"
#include "datasets/cache_layout.h"
#include "datasets/ui/data_set_files.h"
#include "datasets/ui/data_set_lists.h"
#include "datasets/data_reader.h"
#include "datasets/default_classes.h"
#include "datasets/legend_file.h"
#include "datasets/load_data_set.h"
#include "core/diagnostics.h"

namespace kolm {
namespace {

using test::DataSetTest;

// Lists only: what the pickers put in their controls.
class ListDialog : public Dialog {
 public:
  // Recorded per control id, so one dialog can serve several lists and a case can compare a whole
  // list at once.
  std::map<int, std::vector<std::string>> items;
  std::map<int, int> extents;
  // Filled by the case itself: set_selection does nothing here, so code under test cannot change
  // what selection() reports.
  std::map<int, int> selected;
  std::string resource_name() const override { return "Test"; }
  void set_title(const std::string&) override {}
  std::string text(int) const override { return ""; }
  void set_text(int, const std::string&) override {}
  void clear_items(int id) override { items[id].clear(); }
  // Returns the zero-based position of the new line, as a list control would; the first line added
  // after clear_items gets 0.
  int add_item(int id, const std::string& text) override {
    items[id].push_back(text);
    return static_cast<int>(items[id].size()) - 1;
  }
  void insert_item(int, int, const std::string&) override {}
  void remove_item(int, int) override {}
  int item_count(int id) const override { return items.count(id) ? static_cast<int>(items.at(id).size()) : 0; }
  std::string item_text(int id, int position) const override { return items.at(id).at(static_cast<size_t>(position)); }
  // -1 stands for "nothing chosen" and is the answer until a case puts an entry in selected.
  int selection(int id) const override { return selected.count(id) ? selected.at(id) : -1; }
  void set_selection(int, int) override {}
  std::vector<int> selected_items(int) const override { return {}; }
  void set_item_selected(int, int, bool) override {}
  void set_horizontal_extent(int id, int pixels) override { extents[id] = pixels; }
  bool checked(int) const override { return false; }
  void set_checked(int, bool) override {}
  void enable(int, bool) override {}
  bool enabled(int) const override { return true; }
  void show(int, bool) override {}
  bool visible(int) const override { return true; }
  void set_focus(int) override {}
  void set_selected_range(int, int, int) override {}
  bool has_control(int) const override { return true; }
  void set_style(int, int) override {}
  void set_help_topic(int) override {}
  void end(int) override {}
};

class ModelTest : public DataSetTest {
 protected:
  // Takes a slot and gives it a name but no files, variables or cache, which is enough for cases
  // about slots and names. Returns the slot's index.
  int open_named(const std::string& name) {
    EXPECT_TRUE(new_data_set_slot());
    current_data_set()->name = name;
    ++data_sets().n_open_data_sets;
    return data_sets().current_data_set;
  }
  // Each call takes a new slot and leaves it current whatever the outcome, so a case that goes on
  // after a refusal frees that slot itself. The entries are passed in the order data file,
  // parameter file, name. The count of open data sets is not touched in this helper.
  LoadResult load(const std::string& name, const std::string& param, const std::string& data) {
    EXPECT_TRUE(new_data_set_slot());
    files.write(name + ".txt", param);
    files.write(name + ".csv", data);
    return load_data_set(*current_data_set(), {files.file(name + ".csv"), files.file(name + ".txt"), name});
  }
};

TEST_F(ModelTest, SlotsGrowByTenAndEmptySlotsAreReused) {
  // Fills slots 0 to 49, exactly the capacity of 50; the next one must grow the table to 60 and
  // land in slot 50.
  for (int k = 0; k < 50; ++k) open_named(std::string("S").append(std::to_string(k)));
  EXPECT_EQ(data_sets().data_set_capacity, 50);
  EXPECT_EQ(open_named("S50"), 50);
  EXPECT_EQ(data_sets().data_set_capacity, 60);
  free_data_set(0);
  // Balances the increment made by open_named, so the count matches the slots in use before slot 0
  // is filled again.
  --data_sets().n_open_data_sets;
  EXPECT_EQ(open_named("First"), 0);
  EXPECT_EQ(find_data_set("first"), 0);
  EXPECT_EQ(find_data_set("S50"), 50);
  EXPECT_EQ(find_data_set("nobody"), -1);
  free_data_set(3);
  // List positions skip empty slots: with slot 3 free, positions 0, 1, 2, 3 stand for slots 0, 1,
  // 2, 4.
  EXPECT_EQ(slot_of_listed(3), 4);
  ListDialog dialog;
  list_data_sets(dialog, 641);
  ASSERT_EQ(dialog.items[641].size(), 50u);
  EXPECT_EQ(dialog.items[641][0], "First");
  EXPECT_EQ(dialog.items[641][3], "S4");
}

TEST_F(ModelTest, VariableListsFollowMaskNumbersAndRoles) {
  ASSERT_EQ(load("L", "FIELD_DELIMITER COMMA\nVARIABLE \"Age\" AGE COUNT\nVARIABLE \"Sex\" SEX CATEGORIAL 2\n"
                      "VAL m \"M\"\nVAL f \"F\"\nVARIABLE \"Id\" ID\nVARIABLE \"Zone\" ZONE CATEGORIAL 3\n"
                      "VAL 1 \"a\"\nVAL 2 \"b\"\nVAL 3 \"c\"\nVARIABLE \"Income\" INC QUANTITATIVE\n",
                 "30,m,x,1,100\n40,f,y,2,200\n")
                .outcome,
            LoadOutcome::Loaded);
  DataSet& set = *current_data_set();
  ListDialog dialog;
  std::vector<int> index;
  VariableListOptions options;
  // Leaves out the COUNT variable Age and the ID, so of the five variables those at 0, 1-based
  // numbers 2, 4 and 5 remain.
  options.kind_mask = QUANTITATIVE | CATEGORIAL;
  options.number_char = '#';
  options.add_first = true;
  list_variables(dialog, 500, set, index, options);
  EXPECT_EQ(dialog.items[500], (std::vector<std::string>{message(286), "#2  \"SEX\"", "#4  \"ZONE\"", "#5  \"INC\""}));
  EXPECT_EQ(index, (std::vector<int>{1, 3, 4}));
  EXPECT_GT(dialog.extents[500], 20);

  set.vars[0].role = 1;
  set.vars[1].role = 1;
  set.vars[3].role = 1;
  // Starts from fresh options so that the mask, the number sign and the extra first line do not
  // carry over.
  options = VariableListOptions();
  options.role_mode = true;
  // Under this command the two-valued SEX is listed as BIN and ZONE, with three categories, is
  // left out although its role is the same. With the command state back at 0, ZONE appears as CAT.
  shell().command_state = COMMAND_PRINCIPAL_COMPONENTS;
  list_variables(dialog, ROLE_LIST_ACTIVE, set, index, options);
  EXPECT_EQ(dialog.items[ROLE_LIST_ACTIVE], (std::vector<std::string>{"CNT \"AGE\"", "BIN \"SEX\""}));
  shell().command_state = 0;
  list_variables(dialog, ROLE_LIST_ACTIVE, set, index, options);
  EXPECT_EQ(dialog.items[ROLE_LIST_ACTIVE].back(), "CAT \"ZONE\"");
}

// The size check comes first because width - text.size() is unsigned and would wrap to a huge
// count for a longer text.
std::string pad_left(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}
std::string pad_right(const std::string& text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// The variable settings list: a heading over the names, class counts, range and bounds, all
// numbers in one format wide enough for the widest variable and the most decimals.
TEST_F(ModelTest, VariableListInStatisticsMode) {
  ASSERT_EQ(load("St", "FIELD_DELIMITER COMMA\nVARIABLE \"Age\" AGE COUNT\n"
                       "VARIABLE \"Sex\" SEX CATEGORIAL 2\nVAL m \"M\"\nVAL f \"F\"\nWEIGHT AGE\n"
                       "VARIABLE \"Income\" INC QUANTITATIVE\nCLASSES 2\nTHRESHOLDS EQUAL_WIDTH\n"
                       "VARIABLE \"Code\" ID\n",
                 "1,m,10.5,a\n2,f,20.25,b\n3,m,30,c\n4,f,40,d\n")
                .outcome,
            LoadOutcome::Loaded);
  DataSet& set = *current_data_set();
  ListDialog dialog;
  // The stale 99 shows that the index is replaced, not appended to.
  std::vector<int> index{99};
  VariableListOptions options;
  options.statistics_mode = true;
  options.kind_mask = 255;
  list_variables(dialog, 500, set, index, options);
  // Widest field 5 ("20.25") and 2 decimals: every number is "%8.2f ".
  const std::string heading = pad_right(message(199), 5) + pad_left(message(194), 7) + "  min " + "     max " +
                              message(215);
  // Lower class bounds follow the bar. Income runs from 10.5 to 40 in 2 equal classes, each 14.75
  // wide, so the second starts at 25.25; the upper end is not repeated.
  EXPECT_EQ(dialog.items[500], (std::vector<std::string>{
                                   heading,
                                   "",
                                   "Age      4     1.00     4.00 |    1.00     2.00     3.00     4.00 ",
                                   std::string("Sex    CATEGORIAL") + message(406),
                                   "Income   2    10.50    40.00 |   10.50    25.25 ",
                                   "Code   ID",  // an ID has no classes and no weight
                               }));
  EXPECT_EQ(index, (std::vector<int>{0, 1, 2, 3}));
  // Eight pixels per character of the Age line plus 20: 66 characters give 548.
  EXPECT_EQ(dialog.extents[500], static_cast<int>(dialog.items[500][2].size()) * 8 + 20);
  // The trailing blank in the format separates the bounds when they are printed one after another.
  EXPECT_EQ(set.vars[2].value_format.back(), ' ');

  // Names longer than the limit are cut and marked; shorter ones get the limit's room.
  shell().long_name_limit = 4;
  options.kind_mask = CATEGORIAL | QUANTITATIVE;
  list_variables(dialog, 500, set, index, options);
  EXPECT_EQ(dialog.items[500][0].substr(0, 3), std::string(message(199)).substr(0, 3));
  EXPECT_EQ(dialog.items[500][2], std::string("Sex    CATEGORIAL") + message(406));
  // Four letters, two dots and a blank fill the same seven columns that "Sex" is padded to.
  EXPECT_EQ(dialog.items[500][3].substr(0, 7), "Inco.. ");
  EXPECT_EQ(index, (std::vector<int>{1, 2}));
}

// A second OK after a faulty description reads the corrected one from scratch.
TEST_F(ModelTest, RetryAfterAFaultyDescriptionForgetsIt) {
  ASSERT_EQ(load("Re", "N_UNITS 1\nFIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\nCLASSES 0\n", "1\n2\n3\n")
                .outcome,
            LoadOutcome::DescriptionFaulty);
  files.write("Re.txt", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\n");
  // Calls the loader directly because load() would take a new slot, and the retry has to meet what
  // the first attempt left behind.
  const LoadResult again =
      load_data_set(*current_data_set(), {files.file("Re.csv"), files.file("Re.txt"), "Re"});
  ASSERT_EQ(again.outcome, LoadOutcome::Loaded);
  // Three cases show that N_UNITS 1 from the first text is gone; one variable shows that "a" was
  // not added to the earlier one.
  EXPECT_EQ(current_data_set()->n_units, 3);
  EXPECT_EQ(current_data_set()->vars.size(), 1u);
}

TEST_F(ModelTest, LoaderChecksAllThreeEntriesAtOnce) {
  ASSERT_TRUE(new_data_set_slot());
  const LoadResult result = load_data_set(*current_data_set(), {"", "", ""});
  EXPECT_EQ(result.outcome, LoadOutcome::EntriesRefused);
  // The three complaints share a single box, so the user can correct them in one go.
  ASSERT_EQ(ui->boxes.size(), 1u);
  const std::string& text = ui->boxes[0].text;
  for (const std::string& part : {std::string(message(525)) + message(67), std::string(message(526)) + message(67),
                                  std::string(message(187))}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST_F(ModelTest, LoaderOutcomes) {
  const std::string param = "FIELD_DELIMITER COMMA\nVARIABLE \"a\" COUNT\n";
  ASSERT_EQ(load("Base", param, "1\n").outcome, LoadOutcome::Loaded);
  ++data_sets().n_open_data_sets;
  EXPECT_TRUE(current_data_set()->saved);
  // A name in use, in another case.
  EXPECT_EQ(load("BASE", param, "1\n").outcome, LoadOutcome::EntriesRefused);
  EXPECT_NE(ui->boxes.back().text.find(format_message(message(185), "BASE")), std::string::npos);
  // The refused data set still occupies its slot, which is given back before the next load.
  free_data_set(data_sets().current_data_set);
  // A name too long for the pickers.
  EXPECT_EQ(load("A_name_of_twenty_chr", param, "1\n").outcome, LoadOutcome::EntriesRefused);
  free_data_set(data_sets().current_data_set);
  // A faulty description keeps its first line and its texts, without a box.
  const size_t boxes = ui->boxes.size();
  const LoadResult faulty = load("Faulty", param + "\n\nCLASSES 200\n", "1\n");
  EXPECT_EQ(faulty.outcome, LoadOutcome::DescriptionFaulty);
  EXPECT_EQ(faulty.first_error_line, 5);
  EXPECT_EQ(ui->boxes.size(), boxes);
  free_data_set(data_sets().current_data_set);
  // Faulty values load, with the count of listed errors.
  const LoadResult partly = load("Partly", param, "1\nx\n3\n");
  EXPECT_EQ(partly.outcome, LoadOutcome::Loaded);
  EXPECT_EQ(partly.data_errors, 1);
  // "Yes" hands the listing to the caller, which opens it in the editor.
  EXPECT_EQ(offer_error_listing(*current_data_set()), error_listing_path());
  EXPECT_EQ(ui->boxes.back().caption, message(213));
}

TEST_F(ModelTest, LegendOfTheCurrentDataSet) {
  ASSERT_EQ(load("Leg", "FIELD_DELIMITER COMMA\nVARIABLE \"Sex of person\" SEX CATEGORIAL 2\nVAL m \"Male\"\n"
                        "VAL f \"Female\"\nVARIABLE \"Age\" COUNT\n",
                 "m,1\n")
                .outcome,
            LoadOutcome::Loaded);
  ASSERT_TRUE(write_legend_file(files.file("view.leg")));
  // Variables appear under their long names. Sex is followed by its value lines, code before
  // label; Age has none.
  EXPECT_EQ(files.read("view.leg"), "2\n\"Sex of person\" 4 2\n\"m\" \"Male\"\n\"f\" \"Female\"\n\"Age\" 2\n");
  // The folder does not exist, so the writer returns false and leaves the message with the path in
  // the diagnostics.
  EXPECT_FALSE(write_legend_file(files.file("no/folder/view.leg")));
  EXPECT_EQ(diagnostics().text(), format_message(message(62), files.file("no/folder/view.leg").c_str()));
}

TEST_F(ModelTest, DefaultClassesFollowTheSettings) {
  ASSERT_EQ(load("D", "FIELD_DELIMITER COMMA\nVARIABLE \"a\" QUANTITATIVE\nVARIABLE \"b\" QUANTITATIVE\nCLASSES 2\n",
                 "0.5,1.5\n1.5,2.5\n2.5,3.5\n3.5,4.5\n")
                .outcome,
            LoadOutcome::Loaded);
  ++data_sets().n_open_data_sets;
  // The settings change after loading, so the new values reach the variables through
  // apply_default_classes.
  shell().settings.default_n_classes = 4;
  shell().settings.default_threshold_type = THRESHOLD_FREQUENCY;
  apply_default_classes();
  const DataSet& set = *current_data_set();
  EXPECT_EQ(set.vars[0].n_classes, 4);
  EXPECT_EQ(set.vars[0].threshold_type, THRESHOLD_FREQUENCY);
  EXPECT_EQ(set.vars[1].n_classes, 2);  // its own CLASSES stays
  // Four values in four classes of equal frequency put one value in each, so the second class
  // starts near 1.5.
  EXPECT_NEAR(set.vars[0].thresholds[1], 1.5, 1e-3);  // a fine bin's edge
}

// The Data, Doc and Stats buttons write their file next to the cache and open it in the editor.
TEST_F(ModelTest, DataSetFileButtons) {
  ASSERT_EQ(load("Files", "FIELD_DELIMITER SEMICOLON\nVARIABLE \"a\" COUNT\n", "1\n2\n").outcome,
            LoadOutcome::Loaded);
  const std::string base = cache_path(*current_data_set());
  ListDialog dialog;
  list_data_sets(dialog, 641);
  show_data_set_file(642, dialog, 641, 642, 643, 644);  // nothing chosen: nothing happens
  EXPECT_TRUE(ui->launches.empty());
  dialog.selected[641] = 0;
  // Pairs each button id with the ending its file gets after the cache path.
  const std::pair<int, const char*> buttons[] = {{642, ".dat"}, {643, ".doc"}, {644, ".stat"}};
  for (const auto& [button, suffix] : buttons) {
    show_data_set_file(button, dialog, 641, 642, 643, 644);
    ASSERT_FALSE(ui->launches.empty());
    const std::vector<std::string>& argv = ui->launches.back().argv;
    EXPECT_NE(std::find(argv.begin(), argv.end(), base + suffix), argv.end()) << suffix;
  }
  EXPECT_EQ(scratch.read(current_data_set()->cache_name + ".dat"), "1\n2\n");
  // The two blanks differ from the single one in the loaded text, so the description is not a
  // plain copy of the parameter file.
  EXPECT_NE(scratch.read(current_data_set()->cache_name + ".doc").find("FIELD_DELIMITER  SEMICOLON"), std::string::npos);
  // One launch per button; the click without a selection added none.
  EXPECT_EQ(ui->launches.size(), 3u);
}

}  // namespace
}  // namespace kolm
