// Class profiles for a chosen number of classes: read from the analysis matrix file (active
// objects only), compared with the overall profile by symbols, written as pages in the report and
// as comma-separated text.

#include <algorithm>
#include <cmath>

#include "analyses/clustering_run.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/input_file.h"
#include "formats/cluster_levels_file.h"
#include "platform/paths.h"

namespace kolm {

// Computes a profile of every matrix column for each class and for all classified active objects
// together, then marks how far each class lies from the overall profile. Records are summed into
// class rows and one overall row, which become weighted means for principal components or
// percentages for correspondences. Only then are symbols chosen, since they compare finished
// values. One value format and one symbol table serve both the comma-separated file and the report
// pages, so the two agree.
int profile_symbol(bool pca, double class_value, double overall, double spread) {
  double t = 0;
  static constexpr double PCA_THRESHOLDS[4] = {-1.0, -0.2, 0.2, 1.0};
  static constexpr double CA_THRESHOLDS[4] = {0.5, 0.8, 1.2, 2.0};
  if (pca) {
    if (!(spread > 0)) return 2;  // a constant column: every class is at the overall mean
    // The distance in standard deviations: a class mean of 12 against 10 with spread 4 gives t =
    // 0.5, which passes three thresholds and yields index 3, " ++ ".
    t = (class_value - overall) / spread;
  } else {
    // A column empty overall compares nothing; a class without any of a column is far below it.
    if (!(overall > 0)) return 2;
    // A ratio of percentages: 30 against 20 gives 1.5, index 3; a class with 0 gives index 0,
    // "----".
    t = class_value / overall;
  }
  const double* thresholds = pca ? PCA_THRESHOLDS : CA_THRESHOLDS;
  int index = 0;
  // The index is the number of thresholds reached. Equality counts as reached, so a ratio of
  // exactly 2.0 gives 4.
  for (int i = 0; i < 4; ++i)
    if (thresholds[i] <= t) ++index;
  return index;
}

// Each text is four characters wide; the report pages pad by width - 4 and rely on it to keep the
// marks under the values.
const char* profile_symbol_text(int index) {
  static const char* const SYMBOLS[5] = {"----", " -- ", " ~~~", " ++ ", "++++"};
  return SYMBOLS[std::clamp(index, 0, 4)];
}

namespace {

// The rows lie one after another in values: class c (1-based) is row c - 1 and the overall profile
// is row n.
struct Profiles {
  int n = 0;   // classes
  int columns = 0;
  std::vector<double> values;  // (n + 1) rows, the last the overall profile
  std::vector<double> weight;  // per row: the mass (principal components) of the rows' objects
  std::vector<std::int64_t> count;  // per row: the objects the row is computed on
  double* row(int r) { return values.data() + static_cast<std::size_t>(r) * columns; }
};

// Reads the analysis matrix file and accumulates the profiles of the active objects.
Status accumulate(const ClusteringRun& run, const ClusterLevel& level, Profiles& prof, std::vector<int>& group_sizes) {
  const FactorialParams& p = run.head.params;
  const std::string& path = run.head.matrix_path;
  InputOpen opened = InputOpen::CannotOpen;
  FilePtr file = open_regular_input(path, opened);
  if (!file) {
    append_message(input_open_message(path, opened));
    return 61;
  }
  // The header has to be read in full, group sizes included, because the records start right
  // behind it.
  ByteReader in(file.get());
  const int label_width = in.i16();
  const int record_length = in.i16();
  in.f64();
  group_sizes.clear();
  if (!p.is_pca && p.ca_mode == CA_MODE_COUNT)
    for (int g = 0; g < p.n_active_groups + p.n_supp_groups; ++g) group_sizes.push_back(in.i16());
  // A record is the label, one 8-byte number and 8 bytes per column: a label of 4 bytes and 10
  // columns make 92. Any other length means the file does not fit the parameters, and the column
  // offsets below would be wrong.
  if (!in.ok() || label_width < 1 || record_length != label_width + 8 + 8 * p.n_cols_total) {
    append_message(format_message(message(622), path.c_str()));
    return 622;
  }
  prof.n = level.n;
  prof.columns = p.n_cols_total;
  prof.values.assign(static_cast<std::size_t>(level.n + 1) * prof.columns, 0.0);
  prof.weight.assign(static_cast<std::size_t>(level.n + 1), 0.0);
  prof.count.assign(static_cast<std::size_t>(level.n + 1), 0);
  std::vector<std::uint8_t> record(static_cast<std::size_t>(record_length));
  // Record o belongs to object o, as the active objects come first in the run; masses and classes
  // are therefore indexed directly.
  for (std::int64_t o = 0; o < run.active; ++o) {
    if (std::fread(record.data(), record.size(), 1, file.get()) != 1) {
      append_message(format_message(message(622), path.c_str()));
      return 622;
    }
    const double m = run.objects.masses[static_cast<std::size_t>(o)];
    const int c = level.classes[static_cast<std::size_t>(o)];
    // An object without a class is left out of the overall row too. In correspondences an object
    // without mass is skipped as well, while in principal components it is counted but adds
    // nothing to the sums.
    if (c < 1 || (!p.is_pca && !(m > 0))) continue;
    // Principal components need mass-weighted sums for the means; correspondences add the raw
    // values, which are scaled to percentages later.
    const double factor = p.is_pca ? m : 1.0;
    const std::uint8_t* values = record.data() + label_width + 8;
    // Each record goes into its class row and the overall row, so the overall profile covers
    // exactly the objects counted in the classes.
    for (int row : {c - 1, level.n}) {
      double* out = prof.row(row);
      for (int j = 0; j < prof.columns; ++j) out[j] += factor * get_le_double(values + 8 * j);
      prof.weight[static_cast<std::size_t>(row)] += m;
      ++prof.count[static_cast<std::size_t>(row)];
    }
  }
  // Weighted sums become means: values 10 and 20 with masses 0.1 and 0.3 give 7 / 0.4 = 17.5. A
  // row without weight keeps its zeros.
  if (p.is_pca)
    for (int r = 0; r <= level.n; ++r) {
      const double w = prof.weight[static_cast<std::size_t>(r)];
      if (w > 0)
        for (int j = 0; j < prof.columns; ++j) prof.row(r)[j] /= w;
    }
  return STATUS_OK;
}

// Correspondences: every row in percent, of each variable's categories (categorial tables) or of
// each group of columns (count tables).
void to_percentages(const FactorialParams& p, const std::vector<int>& group_sizes, Profiles& prof) {
  for (int r = 0; r <= prof.n; ++r) {
    double* row = prof.row(r);
    if (p.ca_mode == CA_MODE_COUNT && !group_sizes.empty()) {
      int start = 0;
      for (int size : group_sizes) {
        // The end is held within the columns and a negative size counts as 0, so group sizes read
        // from the file cannot lead past the row.
        const int end = std::min(start + std::max(size, 0), prof.columns);
        double sum = 0;
        for (int j = start; j < end; ++j) sum += row[j];
        // Each group is scaled to 100 by itself: 2, 3, 5 become 20, 30, 50. A group with sum 0
        // stays as it is.
        if (sum != 0)
          for (int j = start; j < end; ++j) row[j] *= 100.0 / sum;
        start = end;
      }
    } else {
      double sum = 0;
      for (int j = 0; j < prof.columns; ++j) sum += row[j];
      // When every object has one category in each variable, each variable gets 100 of this total.
      // With 4 objects and 2 variables the sum is 8 and the target 200, so a category chosen by 3
      // objects becomes 75.
      const double target = 100.0 * (p.n_active_groups + p.n_supp_groups);
      if (sum != 0)
        for (int j = 0; j < prof.columns; ++j) row[j] *= target / sum;
    }
  }
}

// The width must equal the one inside format, since headings and marks are padded by width and
// values by format. The defaults serve the percentages of correspondences.
struct ValueFormat {
  int width = 6;
  std::string format = "%6.1f";
};

ValueFormat value_format(ClusteringRun& run) {
  const FactorialParams& p = run.head.params;
  ValueFormat v;
  if (!p.is_pca) return v;
  // The precision is derived from the summary once per run and kept in it, so later class choices
  // start from the same digits and decimals.
  if (!run.precision_set) {
    run.precision_set = true;
    run.value_digits = run.summary.value_digits;
    run.value_decimals = run.summary.value_decimals + (run.summary.value_digits <= 3 ? 1 : 0);
  }
  const int d = run.value_digits;
  const int decimals = d > 1 ? std::min(run.value_decimals, 3) : run.value_decimals;
  // Room for the digits, the decimals, one more character and the decimal point if there is one: 2
  // digits and 2 decimals give 6.
  int h = d + decimals + 1 + (decimals > 0 ? 1 : 0);
  std::size_t longest = 0;
  for (const std::string& name : run.head.column_names) longest = std::max(longest, name.size());
  // A long name is printed in two halves, so a column needs the longer half plus a blank: 9
  // characters split into 4 and 5 and need 6.
  const int half = static_cast<int>(longest / 2) + 1 + (longest % 2 == 1 ? 1 : 0);
  h = std::max({h, half, 5});
  v.width = h;
  // Builds the format that value_text applies, such as "%6.2f" for width 6 and 2 decimals.
  v.format = decimals > 0 ? format_text("%%%d.%df", h, decimals) : format_text("%%%d.0f", h);
  return v;
}

std::string value_text(const ValueFormat& v, double value) { return format_message(v.format.c_str(), value); }

// Fills one symbol index per class and column, row by row, without the overall row. The returned
// pointer is into symbols and holds only while that vector is unchanged.
const int* symbols_of(const ClusteringRun& run, const Profiles& prof, std::vector<int>& symbols) {
  const bool pca = run.head.params.is_pca;
  symbols.assign(static_cast<std::size_t>(prof.n) * prof.columns, 2);
  const double* overall = prof.values.data() + static_cast<std::size_t>(prof.n) * prof.columns;
  for (int c = 0; c < prof.n; ++c)
    for (int j = 0; j < prof.columns; ++j) {
      // A column without a known standard deviation gets spread 0, which profile_symbol turns into
      // the neutral index 2. Correspondences ignore the spread.
      const double spread = pca && static_cast<std::size_t>(j) < run.spreads.size() ? run.spreads[static_cast<std::size_t>(j)] : 0;
      symbols[static_cast<std::size_t>(c) * prof.columns + j] =
          profile_symbol(pca, prof.values[static_cast<std::size_t>(c) * prof.columns + j], overall[j], spread);
    }
  return symbols.data();
}

void write_report_pages(ClusteringRun& run, const ClusterLevel& level, Profiles& prof, const ValueFormat& v,
                        const int* symbols) {
  ClusterReport& out = run.report;
  const bool pca = run.head.params.is_pca;
  // Taken before anything is written, so it points at the first line of this section; each class
  // choice overwrites it.
  run.profile_line = out.lines() + 1;
  out.text("\n\n" + asterisk_box(format_message(message(747), prof.n), true) + "\n\n");
  const int first_text = pca ? 733 : 725, last_text = pca ? 735 : 727;
  for (int m = first_text; m <= last_text; ++m) out.line(message(m));
  out.line(message(1008));
  out.line();
  // The rule and the five symbols exactly as the table prints them.
  out.line(message(pca ? 1007 : 1006));
  // These repeat the thresholds of profile_symbol for the legend and must change together with
  // them.
  const std::vector<double> t = pca ? std::vector<double>{-1.0, -0.2, 0.2, 1.0} : std::vector<double>{0.5, 0.8, 1.2, 2.0};
  for (int symbol = 4; symbol >= 0; --symbol) {
    std::string range;
    if (symbol == 4) range = format_text("t >= %.2f", t[3]);
    else if (symbol == 0) range = format_text("t < %.2f", t[0]);
    else range = format_text("%.2f <= t < %.2f", t[static_cast<std::size_t>(symbol - 1)], t[static_cast<std::size_t>(symbol)]);
    out.line(format_text("    %s    %s", profile_symbol_text(symbol), range.c_str()));
  }
  const int h = v.width;
  // The value columns share 85 characters: width 6 gives 14 columns a page. At least one is
  // printed however wide it is.
  const int per_page = std::max(1, 85 / h);
  const std::vector<std::string>& names = run.head.column_names;
  // The class number, count and mass printed before the values take 2 + 2 + 9 + 2 + 6 + 2 = 23
  // characters; the margin keeps the lines without them aligned.
  const std::string margin(23, ' ');
  for (int first = 0; first < prof.columns; first += per_page) {
    const int last = std::min(first + per_page, prof.columns);
    std::string head = format_text("%-23s", message(820)), second = margin;
    bool two_lines = false;
    for (int j = first; j < last; ++j) {
      const std::string& name = static_cast<std::size_t>(j) < names.size() ? names[static_cast<std::size_t>(j)] : "";
      // A name as wide as its column would touch its neighbour, so it is split: "INCOME" at width
      // 6 becomes "INC" above "OME". The second heading line is printed only if some name on the
      // page needs it.
      if (static_cast<int>(name.size()) >= h) {
        const std::size_t half = name.size() / 2;
        head += format_text("%*s", h, name.substr(0, half).c_str());
        second += format_text("%*s", h, name.substr(half).c_str());
        two_lines = true;
      } else {
        head += format_text("%*s", h, name.c_str());
        second += std::string(static_cast<std::size_t>(h), ' ');
      }
    }
    out.text("\n" + head + "\n");
    if (two_lines) out.text(second + "\n");
    out.line();
    for (int c = 0; c < prof.n; ++c) {
      std::string values = format_text("  %2d%9lld  %6.1f  ", c + 1, static_cast<long long>(prof.count[static_cast<std::size_t>(c)]),
                                       level.masses[static_cast<std::size_t>(c)] * 100);
      std::string marks = margin;
      for (int j = first; j < last; ++j) {
        values += value_text(v, prof.row(c)[j]);
        marks += std::string(static_cast<std::size_t>(std::max(h - 4, 0)), ' ') +
                 profile_symbol_text(symbols[static_cast<std::size_t>(c) * prof.columns + j]);
      }
      out.text(values + "\n" + marks + "\n");
    }
    // The overall line's title can be wider than the margin: it goes on a line of its own.
    out.line(format_message(message(746), static_cast<int>(prof.count[static_cast<std::size_t>(prof.n)])));
    std::string overall = margin;
    for (int j = first; j < last; ++j) overall += value_text(v, prof.row(prof.n)[j]);
    out.text(overall + "\n");
  }
  out.line();
}

Status write_profile_table(const ClusteringRun& run, const ClusterLevel& level, Profiles& prof, const ValueFormat& v,
                           const int* symbols) {
  const std::string path = join_path(run.request.output_dir, format_text("NGCLAS%02d_XLS.CSV", level.n));
  OutputFile file;
  if (!file.open(path)) {
    append_message(format_message(message(62), path.c_str()) + message(821));
    return 62;
  }
  std::string text = format_text("\"CLASS\",\"NUM\",\"%s\"", message(591));
  for (const std::string& name : run.head.column_names) text.append(",\"").append(name).append("\"");
  text += "\n";
  for (int c = 0; c < prof.n; ++c) {
    text += format_text("%d,%lld,%6.1f", c + 1, static_cast<long long>(prof.count[static_cast<std::size_t>(c)]),
                        level.masses[static_cast<std::size_t>(c)] * 100);
    for (int j = 0; j < prof.columns; ++j) text.append(",").append(value_text(v, prof.row(c)[j]));
    // These two commas and the one before the first symbol leave the class, count and mass cells
    // empty, so each symbol stands under its value.
    text += "\n,,";
    for (int j = 0; j < prof.columns; ++j)
      text += format_text(",\"%s\"", profile_symbol_text(symbols[static_cast<std::size_t>(c) * prof.columns + j]));
    text += "\n";
  }
  // The overall row fills the same three leading cells, with 100.0 as its mass.
  text += format_text("\"OVERALL PROFILE\",%6lld,100.0", static_cast<long long>(prof.count[static_cast<std::size_t>(prof.n)]));
  for (int j = 0; j < prof.columns; ++j) text.append(",").append(value_text(v, prof.row(prof.n)[j]));
  text += "\n";
  std::fputs(text.c_str(), file.get());
  if (!file.commit()) {
    append_message(format_message(message(689), path.c_str()));
    return 689;
  }
  return STATUS_OK;
}

}  // namespace

// If the matrix file cannot be read, neither output is started. The percentages must be made
// before the symbols, which compare the values as they stand in prof.
Status write_class_profiles(ClusteringRun& run, const ClusterLevel& level) {
  Profiles prof;
  std::vector<int> group_sizes;
  const Status st = accumulate(run, level, prof, group_sizes);
  if (st != STATUS_OK) return st;
  if (!run.head.params.is_pca) to_percentages(run.head.params, group_sizes, prof);
  const ValueFormat v = value_format(run);
  std::vector<int> symbols;
  const int* marks = symbols_of(run, prof, symbols);
  // The status is held back until the end, so a table that cannot be written does not keep the
  // pages out of the report.
  const Status table = write_profile_table(run, level, prof, v, marks);
  write_report_pages(run, level, prof, v, marks);
  return table;
}

}  // namespace kolm
