// The outputs for a chosen number of classes: the class list and class sections of the report,
// the inertia decomposition, the class list as comma-separated text with its parameter file.
// The profiles and the plane file are in clustering_profiles.cpp and clustering_plane.cpp.

#include <algorithm>
#include <cmath>

#include "analyses/clustering_kernels.h"
#include "analyses/clustering_run.h"
#include "core/diagnostics.h"
#include "core/quoted_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "formats/cluster_levels_file.h"
#include "platform/paths.h"

namespace kolm {

Status write_class_profiles(ClusteringRun& run, const ClusterLevel& level);
Status write_clustering_plane(ClusteringRun& run, const ClusterLevel& level);

// The message table keeps its line breaks as carriage returns; the report's are '\n'.
void ClusterReport::text(const std::string& text) {
  if (!file_) return;
  for (char c : text) {
    const char out = c == '\r' ? '\n' : c;
    std::fputc(out, file_.get());
    if (out == '\n') ++lines_;
  }
}

void ClusterReport::line(const std::string& text) {
  const bool ended = !text.empty() && (text.back() == '\n' || text.back() == '\r');
  this->text(ended ? text : text + "\n");
}

std::string asterisk_box(const std::string& text, bool centred) {
  const std::string inner = "*  " + text + "  *";
  const std::size_t width = inner.size();
  const std::string indent = centred && width < 80 ? std::string((80 - width) / 2, ' ') : "";
  const std::string stars(width, '*');
  return indent + stars + "\n" + indent + inner + "\n" + indent + stars + "\n";
}

std::string class_count_blocks(const std::vector<std::int32_t>& counts, const std::vector<double>& masses,
                               std::int64_t objects) {
  constexpr int BLOCK = 11;
  const int n = static_cast<int>(counts.size());
  std::string out;
  for (int first = 0; first <= n; first += BLOCK) {
    const int last = std::min(first + BLOCK, n + 1);  // columns first..last-1; column n is the total
    const std::string dashes(static_cast<std::size_t>(6 * (last - first) + 12), '-');
    std::string classes = format_text("%-12s", message(710));
    std::string count_line = format_text("%-12s", message(711));
    std::string mass_line = format_text("%-12s", message(712));
    for (int c = first; c < last; ++c) {
      if (c == n) {
        classes += "   TOT";
        count_line += format_text("%6d", static_cast<int>(objects));
        mass_line += " 100.0";
      } else {
        classes += format_text("%6d", c + 1);
        count_line += format_text("%6d", counts[static_cast<std::size_t>(c)]);
        mass_line += format_text("%6.1f", masses[static_cast<std::size_t>(c)] * 100);
      }
    }
    out += dashes + "\n" + classes + "\n" + dashes + "\n" + count_line + "\n" + mass_line + "\n" + dashes + "\n\n";
  }
  return out;
}

namespace {

Status fail_with(int number, const std::string& path) {
  append_message(format_message(message(number), path.c_str()));
  return static_cast<Status>(number);
}

std::string output_path(const ClusteringRun& run, const char* pattern, int n) {
  return join_path(run.request.output_dir, format_text(pattern, n));
}

// The class list and its parameter file (File > Load reads them as a pair): they land together or
// neither does, so a full disk never leaves a list beside the description of another.
Status write_class_list_pair(const ClusteringRun& run, const ClusterLevel& level, int n) {
  const std::string list_path = output_path(run, "NGCLAS%02d.CSV", n);
  const std::string param_path = output_path(run, "NGCLAS%02d.TXT", n);
  OutputFile list, param;
  if (!list.open(list_path)) return fail_with(62, list_path);
  if (!param.open(param_path)) return fail_with(62, param_path);
  std::fputs("\"id_string\",\"id_num\",\"class\"\n", list.get());
  for (std::int64_t o = 0; o < run.objects_total(); ++o) {
    // Both label fields follow the data files' quoting, so a comma, a quote or '#' in a label
    // keeps the object's class on reload.
    const std::string_view label = run.objects.label(o);
    std::fprintf(list.get(), "%s,%s,%2d\n", quote_text(label).c_str(), quote_if_needed(label, ',').c_str(),
                 level.classes[static_cast<std::size_t>(o)]);
  }
  std::fputs("HEADINGS YES\nFIELD_DELIMITER COMMA\n"
             "VARIABLE1 nome ID\nVARIABLE2 nome ID\nVARIABLE3 class QUANTITATIVE\n",
             param.get());
  std::string failed;
  if (!commit_outputs({&list, &param}, failed)) return fail_with(689, failed);
  return STATUS_OK;
}

// The members of class c with their labels, nearest and farthest member, radius and distance from
// the grand centre.
void write_class_section(ClusteringRun& run, const ClusterLevel& level, int c) {
  ClusterReport& out = run.report;
  const int f = run.f;
  const double* centre = level.centres.data() + static_cast<std::size_t>(c - 1) * f;
  const double mass = level.masses[static_cast<std::size_t>(c - 1)];
  out.text("\n\n" + asterisk_box(format_message(message(714), c), false) + "\n\n");
  out.line(format_message(message(715), level.counts[static_cast<std::size_t>(c - 1)], mass * 100));
  out.text(std::string(message(716)) + "\n");
  std::string line;
  double nearest = 0, farthest = 0, spread = 0;
  std::int64_t nearest_at = -1, farthest_at = -1, members = 0;
  for (std::int64_t o = 0; o < run.objects_total(); ++o) {
    if (level.classes[static_cast<std::size_t>(o)] != c) continue;
    const std::string label = std::string(run.objects.label(o)) + " ";
    if (!line.empty() && line.size() + label.size() > 80) {
      out.line(line);
      line.clear();
    }
    line += label;
    ++members;
    const double d = squared_distance(run.coords(o), centre, f);
    spread += run.objects.masses[static_cast<std::size_t>(o)] * d;
    if (nearest_at < 0 || d < nearest) nearest = d, nearest_at = o;
    if (farthest_at < 0 || d > farthest) farthest = d, farthest_at = o;
  }
  out.line(line);
  if (members > 1) {
    out.line(format_message(message(717), nearest, run.objects.label(nearest_at)));
    out.line(format_message(message(718), farthest, run.objects.label(farthest_at)));
    out.line(format_message(message(719), mass > 0 ? std::sqrt(spread / mass) : 0.0));
  }
  out.line(format_message(message(720), std::sqrt(squared_distance(centre, run.g.data(), f))));
}

// The decomposition on the factors used, and how much of the analysis' inertia those factors hold.
void write_inertia(ClusteringRun& run, const ClusterLevel& level) {
  const double used = run.summary.inertia;
  double between = 0;
  for (int c = 0; c < level.n; ++c)
    between += level.masses[static_cast<std::size_t>(c)] *
               squared_distance(level.centres.data() + static_cast<std::size_t>(c) * run.f, run.g.data(), run.f);
  if (!run.analysis_inertia_read) {
    run.analysis_inertia_read = true;
    run.analysis_inertia = analysis_total_inertia(run);
  }
  run.report.line();
  run.report.line(format_message(message(721), used - between));
  run.report.line(format_message(message(722), between));
  run.report.line(format_message(message(723), run.f, used));
  run.report.line(format_message(message(724), used > 0 ? between / used : 0.0));
  const double total = run.analysis_inertia;
  if (total > 0) run.report.line(format_message(message(1005), total, 100.0 * used / total));
}

// Correspondences: sum over the active records of x_j^2 / r (r the record's total over the active
// columns), each column's sum over its total c_j, less the trivial 1.
double correspondence_inertia(const ClusteringRun& run) {
  const FactorialParams& p = run.head.params;
  FilePtr file = open_file(run.head.matrix_path, "rb");
  if (!file) return -1;
  ByteReader in(file.get());
  const int label_width = in.i16();
  const int record_length = in.i16();
  in.f64();
  if (p.ca_mode == CA_MODE_COUNT)
    for (int g = 0; g < p.n_active_groups + p.n_supp_groups; ++g) in.i16();
  const std::size_t na = static_cast<std::size_t>(std::max<int>(p.n_active_cols, 0));
  if (!in.ok() || label_width < 1 || record_length != label_width + 8 + 8 * p.n_cols_total || na == 0) return -1;
  std::vector<std::uint8_t> record(static_cast<std::size_t>(record_length));
  std::vector<double> totals(na, 0.0), squares(na, 0.0);
  for (std::int64_t o = 0; o < run.active; ++o) {
    if (std::fread(record.data(), record.size(), 1, file.get()) != 1) return -1;
    const double r = get_le_double(record.data() + label_width);
    const std::uint8_t* values = record.data() + label_width + 8;
    for (std::size_t j = 0; j < na; ++j) {
      const double x = get_le_double(values + 8 * j);
      totals[j] += x;
      if (r > 0) squares[j] += x * x / r;
    }
  }
  double trace = 0;
  for (std::size_t j = 0; j < na; ++j)
    if (totals[j] > 0) trace += squares[j] / totals[j];
  return trace - 1.0;
}

}  // namespace

double analysis_total_inertia(const ClusteringRun& run) {
  const FactorialParams& p = run.head.params;
  if (!p.is_pca) return correspondence_inertia(run);
  // Each active column adds its variance (covariance matrix) or 1 when it has spread (correlations).
  double trace = 0;
  for (int j = 0; j < p.n_active_cols && static_cast<std::size_t>(j) < run.spreads.size(); ++j) {
    const double sd = run.spreads[static_cast<std::size_t>(j)];
    if (sd > 0) trace += p.covariance ? sd * sd : 1.0;
  }
  return trace;
}

Status write_class_outputs(ClusteringRun& run, int n) {
  ClusterLevel level;
  switch (read_cluster_level(run.levels.get(), run.f, run.objects_total(), n, level)) {
    case LevelSearch::FOUND: break;
    case LevelSearch::MISSING:
      set_message(format_message(message(703), n));
      return STATUS_FAIL;
    case LevelSearch::DAMAGED:
      set_message(format_message(message(622), run.levels_path.c_str()));
      return static_cast<Status>(622);
  }
  ClusterReport& out = run.report;
  out.line(format_message(message(709), n));
  out.text(class_count_blocks(level.counts, level.masses, run.objects_total()));
  out.line();
  out.text(asterisk_box(message(713), true));
  Status first = STATUS_OK;
  const auto keep = [&first](Status st) {
    if (first == STATUS_OK) first = st;
  };
  keep(write_class_list_pair(run, level, n));
  for (int c = 1; c <= n; ++c) write_class_section(run, level, c);
  write_inertia(run, level);
  keep(write_class_profiles(run, level));
  keep(write_clustering_plane(run, level));
  if (first == STATUS_OK) run.last_classes = std::move(level.classes);
  return first;
}

}  // namespace kolm
