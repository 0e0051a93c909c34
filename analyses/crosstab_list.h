#pragma once
// The tables made in this session: one entry per cross-tabulation report, in the order made,
// kept until the program ends. The user views or deletes them, or collects them into one text
// file; the shut-down asks before leaving when some were never collected.

#include <functional>
#include <string>
#include <vector>

#include "core/status.h"

namespace kolm {

constexpr int SAVED_TABLES_STEP = 50;  // the list's room grows by this many entries

struct SavedTable {
  std::string data_set;  // name of the data set
  std::string row_name;  // long names of the row and column variables
  std::string col_name;
  std::string path;      // the report file
  bool weighted = false;
};

// Process-wide state of the saved-table list.
struct CrosstabListState {
  std::vector<SavedTable> tables;
  bool collected = false;  // set when the list was written out, cleared by every new table
};
CrosstabListState& crosstab_list();
void reset_crosstab_list();

void remember_table(SavedTable table);
// Deletes the entry's file and the entry; later entries move up one place.
void delete_saved_table(size_t index);

// The hook the shut-down calls: true while tables wait to be collected (the list is not empty).
bool crosstab_tables_waiting();

// Copies every table file into target, each followed by two line breaks, 80 dashes and three line
// breaks, then empties the list and sets the collected flag. A table file that cannot be opened
// asks whether to go on (message 61 and 455, yes/no); "no" stops the copying. copied gets the
// number of tables written. STATUS_FAIL with message 62 when target cannot be written.
Status collect_tables(const std::string& target, int& copied);

// Step by step as the user sees it: the save-file chooser (title message 454), then
// collect_tables; a failure is shown with report_error. tell receives the closing line (message
// 456) for the output pane. False when cancelled or failed.
// The chooser opens in initial_dir (empty: the working folder); chosen, when given, receives the
// file the tables went to.
bool choose_and_collect_tables(const std::function<void(const std::string&)>& tell,
                               const std::string& initial_dir = "", std::string* chosen = nullptr);

// The leave question: when tables wait, a yes/no box (messages 441 with 830, and 466; caption
// 495 with 830 and 105); "yes" runs choose_and_collect_tables.
void offer_to_collect_tables(const std::function<void(const std::string&)>& tell, const std::string& initial_dir = "",
                             std::string* chosen = nullptr);

// The saved-table list dialog's heading and lines.
std::string saved_tables_heading();
std::vector<std::string> saved_table_lines();

}  // namespace kolm
