/*
 * Fills list controls with the open data sets or with the variables of one data set.
 * list_variables writes any leading message lines first and then either one plain line per
 * variable or, through fill_statistics, a table of classes, range and bounds. Both ways filter by
 * kind_mask, record each listed variable's index in index_out and track the longest line, from
 * which the scroll width is set at the end.
 */
#include "datasets/ui/data_set_lists.h"

#include <algorithm>
#include <string>

#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

constexpr int CHAR_PIXELS = 8;  // width of one character of the fixed-pitch list font

// In role mode any other control gives -1, so it lists just the variables whose role is -1.
int role_of_list(int control) {
  switch (control) {
    case ROLE_LIST_SUPPLEMENTARY: return 2;
    case ROLE_LIST_ACTIVE: return 1;
    case ROLE_LIST_THIRD: return 3;
    default: return -1;
  }
}

// Gives 1 for 0 as well, so the number column is at least one character wide.
int digit_count(int n) {
  int digits = 1;
  while (n >= 10) {
    n /= 10;
    ++digits;
  }
  return digits;
}

std::string quoted_name(const Variable& v, bool long_names) {
  return "\"" + (long_names ? v.long_name : v.short_name) + "\"";
}

// The tag of a line in the factorial set-up lists; nullptr when the variable is not listed.
const char* role_tag(const Variable& v) {
  // In a principal components set-up a categorial variable is listed only if it has two classes.
  // The empty tag for other kinds differs from nullptr: such a variable is listed, without a tag.
  switch (v.kind) {
    case QUANTITATIVE: return "QUA ";
    case COUNT: return "CNT ";
    case CATEGORIAL:
      if (shell().command_state != COMMAND_PRINCIPAL_COMPONENTS) return "CAT ";
      return v.n_classes == 2 ? "BIN " : nullptr;
    default: return "";
  }
}

std::string statistics_heading(int name_room, int widest, int decimals) {
  // The lower limit of 0 matters because printf reads a negative width as a request to
  // left-justify.
  std::string line = format_text("%-*s", std::max(name_room - 1, 0), message(199));
  line += format_text("%7s", message(194));
  line += format_text("%*s", std::max(widest + decimals - 1, 0), " min ");
  line += format_text("%*s", widest + decimals + 2, " max ");
  line += message(215);
  return line;
}

std::string statistics_name(const DataSet& set, const Variable& v, int limit) {
  // If every name is below the limit, the longest one sets the width. Otherwise both remaining
  // forms take limit + 3 characters: with a limit of 20, a short name is padded to 22 plus a
  // blank, and a long one is cut to 20 plus two dots and a blank.
  if (set.max_name_len < limit) return format_text("%-*s ", set.max_name_len, v.long_name.c_str());
  if (static_cast<int>(v.long_name.size()) < limit) return format_text("%-*s ", limit + 2, v.long_name.c_str());
  return v.long_name.substr(0, static_cast<size_t>(limit)) + ".. ";
}

void fill_statistics(Dialog& dialog, int control, DataSet& set, std::vector<int>& index_out,
                     const VariableListOptions& options, int& widest_line) {
  int widest = 0;
  int decimals = 0;
  for (Variable& v : set.vars) {
    // This changes the data set, also for variables the mask leaves out: the last character of
    // value_format becomes a blank.
    if (!v.value_format.empty()) v.value_format.back() = ' ';
    if ((v.kind & options.kind_mask) == 0) continue;
    widest = std::max(widest, v.display_width);
    decimals = std::max(decimals, v.decimals);
  }
  // One number format serves all rows so that the columns line up: a widest value of 6 and 2
  // decimals give "%9.2f ".
  const std::string common = format_text("%%%d.%df ", decimals + widest + 1, decimals);
  const int limit = shell().long_name_limit;
  const int room = set.max_name_len > limit ? limit : set.max_name_len;
  const auto add = [&](const std::string& line) {
    dialog.add_item(control, line);
    widest_line = std::max(widest_line, static_cast<int>(line.size()));
  };
  // The heading and the blank line have no entry in index_out, so a list position must be reduced
  // by these two, and by any leading message lines, before it is used there.
  add(statistics_heading(room, widest, decimals));
  add("");
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const Variable& v = set.vars[i];
    if ((v.kind & options.kind_mask) == 0) continue;
    std::string line = statistics_name(set, v, limit);
    if (v.is_numeric()) {
      line += format_text("%3d ", v.n_classes);
      line += format_message(common.c_str(), v.min);
      line += format_message(common.c_str(), v.max);
      line += "|";
      for (int c = 0; c < v.n_classes && c < static_cast<int>(v.thresholds.size()); ++c) {
        const double bound = v.thresholds[static_cast<size_t>(c)];
        // Entries still marked NO_BOUND are left out of the line.
        if (bound != NO_BOUND) line += format_message(common.c_str(), bound);
      }
    } else if (v.kind == ID) {
      line += "ID";  // an identifier has neither classes nor a weight
    } else {
      line += "CATEGORIAL";
      line += message(v.weight >= 0 ? 406 : 405);
    }
    add(line);
    index_out.push_back(static_cast<int>(i));
  }
}

}  // namespace

void list_data_sets(Dialog& dialog, int control) {
  dialog.clear_items(control);
  for (const auto& slot : data_sets().open_data_sets) {
    // Closed slots are skipped, so a position in the list is not a slot number.
    if (slot) dialog.add_item(control, slot->name);
  }
}

void list_variables(Dialog& dialog, int control, DataSet& set, std::vector<int>& index_out,
                    const VariableListOptions& options) {
  dialog.clear_items(control);
  index_out.clear();
  int widest_line = 0;
  const auto add = [&](const std::string& line) {
    dialog.add_item(control, line);
    widest_line = std::max(widest_line, static_cast<int>(line.size()));
  };
  if (options.add_first) add(message(286));
  if (options.add_second) add(message(285));
  if (options.statistics_mode) {
    fill_statistics(dialog, control, set, index_out, options, widest_line);
  } else {
    const int role = options.role_mode ? role_of_list(control) : -1;
    // With 120 variables this builds "%c%-3d  ", which gives all names the same starting column.
    const std::string number_format = format_text("%%c%%-%dd  ", digit_count(static_cast<int>(set.vars.size())));
    for (size_t i = 0; i < set.vars.size(); ++i) {
      const Variable& v = set.vars[i];
      if ((v.kind & options.kind_mask) == 0) continue;
      std::string line;
      if (options.role_mode) {
        const char* tag = role_tag(v);
        // Left out before index_out is extended, so the two stay in step.
        if (v.role != role || tag == nullptr) continue;
        line = tag;
      }
      if (options.number_char != 0) {
        line += format_message(number_format.c_str(), options.number_char, static_cast<int>(i) + 1);
      }
      line += quoted_name(v, options.long_names);
      add(line);
      index_out.push_back(static_cast<int>(i));
    }
  }
  // For a longest line of 50 characters the extent is 420 pixels, 20 of them as margin.
  dialog.set_horizontal_extent(control, widest_line * CHAR_PIXELS + 20);
}

}  // namespace kolm
