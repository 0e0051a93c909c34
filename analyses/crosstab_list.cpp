/*
 * Keeps the session's list of report files and gathers them into one text file on request.
 * offer_to_collect_tables asks the user, choose_and_collect_tables gets the target, and
 * collect_tables copies the files and then empties the list. These steps, the adding and deleting
 * of entries and the display lines all work on the one CrosstabListState held in program_state().
 */
#include "analyses/crosstab_list.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/file_filters.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/output_file.h"
#include "platform/program_state.h"
#include "platform/ui_port.h"

namespace kolm {

CrosstabListState& crosstab_list() { return program_state().part<CrosstabListState>(); }

void reset_crosstab_list() { crosstab_list() = CrosstabListState(); }

void remember_table(SavedTable table) {
  CrosstabListState& list = crosstab_list();
  // Room is added in steps, and only when the list is full: the first entry reserves 50 places,
  // the 51st raises that to at least 100.
  if (list.tables.size() == list.tables.capacity()) list.tables.reserve(list.tables.size() + SAVED_TABLES_STEP);
  list.tables.push_back(std::move(table));
  list.collected = false;
}

void delete_saved_table(size_t index) {
  CrosstabListState& list = crosstab_list();
  if (index >= list.tables.size()) return;
  std::error_code ignored;
  // This overload reports a failure through the error code instead of throwing, so a file that is
  // already gone or cannot be removed does not keep its entry in the list.
  std::filesystem::remove(list.tables[index].path, ignored);
  list.tables.erase(list.tables.begin() + static_cast<std::ptrdiff_t>(index));
}

bool crosstab_tables_waiting() { return !crosstab_list().tables.empty(); }

Status collect_tables(const std::string& target, int& copied) {
  copied = 0;
  OutputFile out;
  if (!out.open(target)) {
    set_message(format_message(message(62), target.c_str()));
    return STATUS_FAIL;
  }
  const std::string separator = "\n\n" + std::string(80, '-') + "\n\n\n";
  for (const SavedTable& table : crosstab_list().tables) {
    std::ifstream in(table.path, std::ios::binary);
    if (!in) {
      const std::string text = format_message(message(61), table.path.c_str()) + message(455);
      // "No" leaves the loop but not the function, so what was copied up to here is still
      // committed. Any other answer passes over this file, which is then not counted in copied.
      if (ui().message_box(text, message(260), BOX_YES_NO | BOX_ICON_QUESTION) == ANSWER_NO) break;
      continue;
    }
    // getline strips the line break and fputc puts one back, so a report whose last line is
    // unterminated gains a break. Since the file is read in binary mode, a carriage return would
    // stay part of the line.
    for (std::string line; std::getline(in, line);) {
      std::fputs(line.c_str(), out.get());
      std::fputc('\n', out.get());
    }
    std::fputs(separator.c_str(), out.get());
    ++copied;
  }
  if (!out.commit()) {
    set_message(format_message(message(62), target.c_str()));
    return STATUS_FAIL;
  }
  // Reached only after a successful commit, so a failed write keeps the list for another try. Only
  // the entries go; the report files stay on disk.
  crosstab_list().tables.clear();
  crosstab_list().collected = true;
  return STATUS_OK;
}

bool choose_and_collect_tables(const std::function<void(const std::string&)>& tell, const std::string& initial_dir,
                               std::string* chosen) {
  FileChooserRequest request;
  request.title = message(454);
  request.mode = FileChooserMode::Save;
  request.filters = file_filters({"TXT"});
  request.default_extension = "TXT";
  request.initial_dir = initial_dir.empty() ? shell().working_dir : initial_dir;
  std::vector<std::string> paths;
  // Cancelling returns false silently, while a failed collection is shown before it returns false;
  // the result alone does not tell a caller which of the two happened.
  if (!ui().choose_file(request, paths) || paths.empty() || paths[0].empty()) return false;
  if (chosen != nullptr) *chosen = paths[0];
  int copied = 0;
  if (collect_tables(paths[0], copied) != STATUS_OK) {
    report_error(STATUS_FAIL);
    return false;
  }
  if (tell) tell(format_message(message(456), paths[0].c_str(), copied));
  return true;
}

void offer_to_collect_tables(const std::function<void(const std::string&)>& tell, const std::string& initial_dir,
                             std::string* chosen) {
  const int n = static_cast<int>(crosstab_list().tables.size());
  if (n == 0) return;
  const std::string text = n == 1 ? format_message(message(934), n, message(830)) + message(935)
                                   : format_message(message(441), n, message(830)) + message(466);
  const std::string caption = message(411);
  if (ui().message_box(text, caption, BOX_YES_NO | BOX_ICON_WARNING) == ANSWER_YES)
    choose_and_collect_tables(tell, initial_dir, chosen);
}

namespace {

const char* const DATA_SET_WORD = "Data Set";

// Widths of the list's three name columns: the longest name or heading word of each.
struct ListWidths {
  int set = 0, row = 0, col = 0;
};

// Heading and lines both take their widths from here, so they agree only when built from the same
// list contents. Starting from the heading words keeps each column at least as wide as its title,
// even when the list is empty.
ListWidths list_widths() {
  size_t set_w = std::string(DATA_SET_WORD).size();
  size_t row_w = std::string(message(449)).size();
  size_t col_w = std::string(message(450)).size();
  for (const SavedTable& t : crosstab_list().tables) {
    set_w = std::max(set_w, t.data_set.size());
    row_w = std::max(row_w, t.row_name.size());
    col_w = std::max(col_w, t.col_name.size());
  }
  return {static_cast<int>(set_w), static_cast<int>(row_w), static_cast<int>(col_w)};
}

}  // namespace

std::string saved_tables_heading() {
  const ListWidths w = list_widths();
  return format_text(" %*s   %*s      %*s - %s", w.set, DATA_SET_WORD, w.row, message(449), w.col, message(450),
                     message(451));
}

std::vector<std::string> saved_table_lines() {
  const ListWidths w = list_widths();
  std::vector<std::string> lines;
  for (const SavedTable& t : crosstab_list().tables) {
    // Names shorter than their column are padded on the left: "Age" in a column of 6 gets three
    // leading blanks.
    lines.push_back(format_text(" %*s - %*s vs. %*s - %s", w.set, t.data_set.c_str(), w.row, t.row_name.c_str(),
                                w.col, t.col_name.c_str(), message(t.weighted ? 452 : 453)));
  }
  return lines;
}

}  // namespace kolm
