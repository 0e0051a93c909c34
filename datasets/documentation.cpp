/*
 * Produces two descriptions of a data set: a text report with one distribution table per variable,
 * and a comma-separated table with one line of statistics per numeric variable. The report first
 * has compute_distributions run over the cache; the table writers then only print the counts,
 * means and weights held in each Variable, with wording taken from numbered messages. The
 * condition state shared by the open data sets decides which range and which class bounds are
 * shown. Both outputs go through OutputFile and need its commit to take effect.
 */
#include "datasets/documentation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "datasets/input_guard.h"
#include "datasets/report.h"
#include "datasets/statistics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/output_file.h"

namespace kolm {
namespace {

constexpr int CATEGORY_BAR = 25;
// Must agree with the 24 in the label format of category_table, or the count column loses its
// alignment.
constexpr int LABEL_WIDTH = 24;

// A line break in a message text is a carriage return; the report's lines end with '\n' only.
void put(std::FILE* out, const std::string& text) {
  for (char c : text) std::fputc(c == '\r' ? '\n' : c, out);
}

// The class with the largest count gets the full width and the others a share of it, rounded down:
// a count of 30 against 40 in width 25 gives 18.75, so 18 stars. When every count is zero, nothing
// is drawn.
void bar(std::FILE* out, std::int64_t count, std::int64_t largest, int width) {
  const int length = largest > 0 ? static_cast<int>(static_cast<double>(count) / static_cast<double>(largest) * width) : 0;
  for (int k = 0; k < length; ++k) std::fputc('*', out);
}

// A negative weight index means unweighted; that, like an index past the last variable, yields
// message 407 instead of a name.
std::string weight_name(const DataSet& set, const Variable& v) {
  if (v.weight < 0 || v.weight >= static_cast<int>(set.vars.size())) return message(407);
  return set.vars[static_cast<size_t>(v.weight)].long_name;
}

// Prints one row per category, empty ones included, with the count as a percentage of the valid
// values. A weighted variable gets a further column with the category's share of the total weight.
// The code, label and count arrays must hold at least n_classes entries.
void category_table(std::FILE* out, const DataSet& set, const Variable& v, int number) {
  const bool weighted = v.weight >= 0;
  std::fprintf(out, "\n%s\n", message(160));
  put(out, format_message(message(161), number, v.long_name.c_str(), weight_name(set, v).c_str()));
  std::fprintf(out, "\n%s", message(weighted ? 163 : 162));
  std::fprintf(out, "\n%s\n", message(160));
  std::int32_t largest = 0;
  for (int c = 0; c < v.n_classes; ++c) largest = std::max(largest, v.class_counts[static_cast<size_t>(c)]);
  for (int c = 0; c < v.n_classes; ++c) {
    const auto k = static_cast<size_t>(c);
    const std::int32_t count = v.class_counts[k];
    std::string label = v.category_labels[k].substr(0, LABEL_WIDTH);
    std::fprintf(out, "\"%2s\"  ", v.category_codes[k].c_str());
    std::fprintf(out, "\"%-24s\"%9d", label.c_str(), count);
    if (v.n_valid > 0) {
      std::fprintf(out, "%9.2f", static_cast<double>(count) / v.n_valid * 100);
    } else {
      std::fputs("          ---", out);
    }
    if (weighted) {
      if (v.total_weight != 0) {
        std::fprintf(out, "%12.2f", v.class_weights[k] / v.total_weight * 100);
      } else {
        std::fputs("         ---", out);
      }
    }
    std::fputc(' ', out);
    bar(out, count, largest, CATEGORY_BAR);
    std::fputc('\n', out);
  }
  std::fputc('\n', out);
  put(out, format_message(message(164), v.n_valid));
  // Twelve characters, the width of the weight percentages printed above it.
  if (weighted) std::fputs("      100.00", out);
  std::fputc('\n', out);
  std::fprintf(out, "\n%s\n", message(160));
  put(out, format_message(message(165), v.n_invalid, v.n_missing));
  std::fprintf(out, "\n%s\n", message(160));
  std::fputc('\n', out);
}

// Digits after the point in a printed number.
int digits_after_point(const std::string& text) {
  // Counts trailing zeros too: "12.500000" gives 6, "12" gives 0.
  const size_t point = text.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// The three numbers are message numbers, not texts. The empty string printed in a field of gap
// characters widens the first column, so gap must match the bound column's extra width beyond
// nine.
void heading_line(std::FILE* out, int gap, int first, int second, int third, bool weighted) {
  std::fprintf(out, "%s%*s%s", message(first), gap, "", message(second));
  if (weighted) std::fputs(message(third), out);
  std::fputc('\n', out);
}

// Prints the summary statistics and then a class table, which is left out when there is no valid
// value or when the range is a single point.
void numeric_table(std::FILE* out, const DataSet& set, const Variable& v, int number) {
  const DataSetsState& state = data_sets();
  const bool weighted = v.weight >= 0;
  // With an active condition the range shown is that of the selected units.
  const double lo = state.condition_active ? v.filtered_min : v.min;
  const double hi = state.condition_active ? v.filtered_max : v.max;
  const int bar_width = weighted ? 31 : 39;
  // The weight column takes ten characters where an unweighted row has one blank, hence 51 against
  // 42; the bars are shortened to make room.
  const int area_width = weighted ? 51 : 42;
  std::fprintf(out, "\n%s\n", message(160));
  put(out, format_message(message(408), number, v.long_name.c_str()));
  std::fprintf(out, "\n%s\n", message(160));
  put(out, format_message(message(165), v.n_invalid, v.n_missing));
  std::fputc('\n', out);
  put(out, format_message(message(167), v.n_valid));
  std::fputc('\n', out);
  // Without a valid value there is no mean, spread or range to show, only the reason.
  if (v.n_valid == 0) put(out, message(442));
  const bool equal_width = v.threshold_type == THRESHOLD_WIDTH;
  if (v.n_valid > 0) {
    put(out, format_message(message(v.decimals != 0 ? 168 : 293), v.mean, v.stdev, lo, hi));
    std::fputc('\n', out);
    int shown = 0;
    for (int c = 0; c < v.n_classes; ++c) {
      // Must stay the same test as the one that skips rows below, or the announced number of
      // classes differs from the rows printed.
      if (equal_width || v.class_counts[static_cast<size_t>(c)] > 0) ++shown;
    }
    put(out, format_message(message(232), shown));
    const int kind_text = equal_width ? 197 : v.threshold_type == THRESHOLD_FREQUENCY ? 198 : 233;
    std::fprintf(out, "%s\n", message(kind_text));
    if (weighted) {
      std::fprintf(out, "%s\"%s\"\n\n", message(236), weight_name(set, v).c_str());
    } else {
      std::fprintf(out, "%s%s\n\n", message(236), message(238));
    }
  }
  if (lo == hi) {
    put(out, message(169));
  } else if (v.n_valid > 0) {
    const char* plain = v.decimals != 0 ? "%f" : "%.0f";
    const std::string max_text = format_message(plain, hi);
    const std::string min_text = format_message(plain, lo);
    // The bound column fits the longer end of the range but is at least nine wide, so that w - 9
    // is never negative. A maximum of 1234567.5 prints as "1234567.500000", giving w = 14.
    const int w = std::max({static_cast<int>(max_text.size()), static_cast<int>(min_text.size()), 9});
    // "%f" prints six decimals, cut here to three; whole numbers give none, but equal-width
    // classes then get two because their bounds can fall between whole numbers.
    int d = std::min(3, std::max(digits_after_point(max_text), digits_after_point(min_text)));
    if (equal_width && d == 0) d = 2;
    // The doubled percent sign survives the first formatting: w = 14 and d = 3 give "*%14.3f *",
    // which is applied to each bound.
    const std::string bound_format = format_text("*%%%d.%df *", w, d);
    const int line_width = w + area_width - 9;
    const std::string stars = "     " + std::string(static_cast<size_t>(line_width), '*') + "\n";
    put(out, stars);
    heading_line(out, w - 9, 170, 171, 172, weighted);
    heading_line(out, w - 9, 173, 174, 175, weighted);
    put(out, stars);
    heading_line(out, w - 9, 176, 177, 178, weighted);
    // Explicit thresholds hold in either mode; computed ones come from the filtered set in
    // second-set mode.
    const bool own_bounds = v.threshold_type == THRESHOLD_EXPLICIT || !state.second_set_mode;
    const std::vector<double>& bounds = own_bounds ? v.thresholds : v.filtered_thresholds;
    std::int32_t largest = 0;
    for (int c = 0; c < v.n_classes; ++c) largest = std::max(largest, v.class_counts[static_cast<size_t>(c)]);
    int line = 0;
    for (int c = 0; c < v.n_classes; ++c) {
      const auto k = static_cast<size_t>(c);
      const std::int32_t count = v.class_counts[k];
      if (!equal_width && count == 0) continue;
      // Numbers the printed rows, not the classes: counts 4, 0, 7 without equal widths give CL01
      // and CL02.
      std::fprintf(out, "CL%02d ", ++line);
      put(out, format_message(bound_format.c_str(), bounds[k]));
      if (count > 0) {
        std::fprintf(out, "%11.2f ", v.class_means[k]);
      } else {
        std::fputs("       ---- ", out);
      }
      std::fprintf(out, "*%6d *%7.2f *", count, static_cast<double>(count) / v.n_valid * 100);
      if (weighted) {
        std::fprintf(out, "%7.2f * ", v.total_weight != 0 ? v.class_weights[k] / v.total_weight * 100 : 0.0);
      } else {
        std::fputc(' ', out);
      }
      bar(out, count, largest, bar_width);
      std::fputc('\n', out);
    }
    heading_line(out, w - 9, 176, 177, 178, weighted);
    put(out, stars);
  }
  std::fprintf(out, "\n%s\n\n", message(160));
}

void condition_section(std::FILE* out) {
  const DataSetsState& state = data_sets();
  if (!state.condition_active) {
    std::fprintf(out, "\n%s%s\n", message(501), message(433));
    return;
  }
  std::fprintf(out, "\n%s%s\n", message(501), format_message(message(434), state.n_selected_units).c_str());
  std::fprintf(out, "\" %s \"", state.condition_text.c_str());
  std::fprintf(out, "  ( %s )\n", state.condition_display.c_str());
  const std::string which = format_message(message(507), message(state.second_set_mode ? 506 : 505));
  std::fprintf(out, "%s%s\n", message(508), which.c_str());
  std::fputc('\n', out);
}

}  // namespace

// Returns 1 once the report is in place and 0 on failure. The check against the cache, data and
// parameter paths comes before the output is opened, so that a report cannot replace its own
// input.
int distribution_report(DataSet& set, const std::string& cache, const std::string& report) {
  if (output_over_input(report, {&cache, &set.data_path, &set.param_path})) {
    report_failure(STATUS_FAIL);
    return 0;
  }
  std::FILE* probe = std::fopen(cache.c_str(), "rb");
  OutputFile output;
  // The cache is opened only to see that it can be read; if not, the output is not opened at all.
  const bool opened = probe != nullptr && output.open(report);
  if (probe != nullptr) std::fclose(probe);
  if (!opened) {
    set_message(format_message(message(62), report.c_str()));
    report_failure(STATUS_FAIL);
    return 0;
  }
  // The report replaces an earlier one only once it is whole: a failed pass leaves that as it was.
  std::FILE* out = output.get();
  put(out, format_message(message(158), set.name.c_str()));
  if (compute_distributions(set, cache, data_sets().second_set_mode) == 0) return 0;
  condition_section(out);
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const Variable& v = set.vars[i];
    if (!v.needs_classes) continue;
    // The position in the data set, so numbers skip where a variable is passed over.
    const int number = static_cast<int>(i) + 1;
    if (v.is_numeric()) {
      numeric_table(out, set, v, number);
    } else if (v.kind == CATEGORIAL) {
      category_table(out, set, v, number);
    } else {
      put(out, format_message(message(503), number, v.long_name.c_str()));
      std::fputs("\n\n", out);
    }
  }
  if (!output.commit()) {
    set_message(format_message(message(62), report.c_str()));
    report_failure(STATUS_FAIL);
    return 0;
  }
  return 1;
}

// Writes the statistics already held in the variables and computes nothing, so they must be filled
// beforehand. Minimum and maximum are the unfiltered ones, whatever condition is active.
void write_documentation_table(const DataSet& set) {
  const std::string path = set.name + "_doc.csv";
  OutputFile output;
  // Gives up without a message when the path is one of the inputs or cannot be opened.
  if (same_file(path, set.data_path) || same_file(path, set.param_path) || !output.open(path)) return;
  std::FILE* out = output.get();
  std::fputs("NORD,VAR_SHORT, VAR_LONG, NVALID ,MIN,MAX, AVERAGE,STDEV,MATRIX,# VAR\n", out);
  for (size_t i = 0; i < set.vars.size(); ++i) {
    const Variable& v = set.vars[i];
    if (!v.is_numeric()) continue;
    std::fprintf(out, "%3d,%14s,%s,%d,", static_cast<int>(i) + 1, v.short_name.c_str(), v.long_name.c_str(),
                 v.n_valid);
    // A variable without a valid value has no statistics: its fields stay empty.
    if (v.n_valid > 0) {
      std::fprintf(out, "%15.4f,%15.4f,%15.4f,%15.4f,", v.min, v.max, v.mean, v.stdev);
    } else {
      // Four commas stand in for minimum, maximum, mean and deviation, which keeps the comment in
      // the ninth field.
      std::fputs(",,,,", out);
    }
    std::fprintf(out, "%s\n", v.comment.c_str());
  }
  output.commit();
}

}  // namespace kolm
