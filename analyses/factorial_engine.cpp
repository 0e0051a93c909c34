#include "analyses/factorial_engine.h"

#include "analyses/analysis_guard.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <new>

#include "analyses/cross_products.h"
#include "analyses/eigen_solver.h"
#include "analyses/factorial_report.h"
#include "analyses/factorial_results.h"
#include "analyses/scratch_report.h"
#include "formats/pcs_file.h"
#include "datasets/cache_layout.h"
#include "analyses/negative_counts.h"
#include "datasets/data_set.h"
#include "datasets/input_guard.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "platform/ui_port.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {

namespace {

// A variance within this fraction of the mean square of the deviations it comes from is rounding
// noise: the column is constant. Deviations from one of the column's own values are exactly 0 for
// a constant column, so only a few units of rounding need to be allowed for.
constexpr double VARIANCE_NOISE = 4 * std::numeric_limits<double>::epsilon();

DataSet& analysed(const FactorialRun& run) { return *run.params().data_set; }

// A result file named whole: the .PCS file keeps the paths of the other two, and a clustering
// started from another folder must find them.
std::string output_file(const FactorialRun& run, const char* extension) {
  const std::string path = join_path(run.setup.output_dir, analysed(run).name + extension);
  std::error_code error;
  const std::filesystem::path whole = std::filesystem::absolute(path, error);
  return error ? path : whole.lexically_normal().string();
}

Status fail_with(int number, const std::string& path) {
  set_message(format_message(message(number), path.c_str()));
  return static_cast<Status>(number);
}

// The columns of the analysis in column order, with each variable's place in a cache record.
void list_columns(FactorialRun& run) {
  const FactorialParams& p = run.params();
  const DataSet& ds = analysed(run);
  run.columns.clear();
  for (int role : {ROLE_ACTIVE, ROLE_SUPPLEMENTARY}) {
    for (int i = 0; i < ds.n_vars; ++i) {
      const Variable& v = ds.vars[static_cast<size_t>(i)];
      if (v.role != role) continue;
      const int offset = ds.value_offsets[static_cast<size_t>(i)];
      if (p.ca_mode == CA_MODE_CATEGORIAL) {
        for (int c = 0; c < v.n_classes; ++c) run.columns.push_back({i, c, v.kind, offset});
      } else {
        run.columns.push_back({i, -1, v.kind, offset});
      }
    }
  }
}

// The result files of the run: the data set's name with .PCS, .tmp and .vnt in the output folder.
void name_result_files(FactorialRun& run) {
  run.pcs_path = output_file(run, ".PCS");
  run.matrix_path = output_file(run, ".tmp");
  run.plane_path = output_file(run, ".vnt");
}

// A result file that is the data file or the parameter file of the analysed data set would
// replace it: the run is refused before anything is written.
Status refuse_outputs_over_inputs(const FactorialRun& run) {
  const DataSet& ds = analysed(run);
  for (const std::string* out : {&run.pcs_path, &run.matrix_path, &run.plane_path})
    if (output_over_input(*out, {&ds.data_path, &ds.param_path})) return static_cast<Status>(62);
  return STATUS_OK;
}

Status open_report(FactorialRun& run) {
  const FactorialState& s = run.setup;
  // The number is only claimed when the report lands: two runs in one folder never share it.
  const std::string stem = join_path(s.output_dir, s.params.is_pca ? "ACOMP" : "ACORR");
  const bool opened = run.report.open_numbered(stem, 3, ".TXT");
  const std::string path = run.report.path();
  run.report_path = path;
  if (!opened) {
    ui().beep();
    ui().message_box(format_message(message(62), path.c_str()), "KOLMEN error!",
                     BOX_ICON_WARNING | BOX_FOREGROUND);
    return STATUS_FAIL;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  asctime_r(&local, stamp);
  std::fprintf(run.report.get(), " %s\n", stamp);
  run.setup.random_seed = local.tm_sec;
  return STATUS_OK;
}

Status allocate_arrays(FactorialRun& run) {
  const FactorialParams& p = run.params();
  const size_t na = static_cast<size_t>(p.n_active_cols);
  const size_t nt = static_cast<size_t>(p.n_cols_total);
  try {
    run.active.assign(na * na, 0.0);
    run.supp.assign(static_cast<size_t>(p.n_supp_cols) * nt, 0.0);
    run.sums.assign(nt, 0.0);
    run.spreads.assign(nt, 0.0);
    run.shifts.assign(nt, 0.0);
    run.eigenvalues.assign(na, 0.0);
    run.work.assign(na, 0.0);
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  return STATUS_OK;
}

// Writes "U" and the record number, zero-padded to `digits`, and a terminator.
void write_unit_label(unsigned char* out, std::int32_t number, int digits) {
  out[0] = 'U';
  for (int d = digits; d >= 1; --d) {
    out[d] = static_cast<unsigned char>('0' + number % 10);
    number /= 10;
  }
  out[digits + 1] = '\0';
}

struct PassCounts {
  std::int32_t active = 0;
  std::int32_t supp = 0;
  std::int32_t missing = 0;
  std::int32_t bad_weight = 0;
};

// The object's values in column order into x; false when a value is missing (the object is
// dropped). w is the object's weight.
bool column_values(const FactorialRun& run, const unsigned char* record, double w, double* x) {
  const Settings& st = run.env.settings;
  const DataSet& ds = analysed(run);
  size_t c = 0;
  while (c < run.columns.size()) {
    const AnalysisColumn& col = run.columns[c];
    const unsigned char* at = record + col.offset;
    if (col.kind == QUANTITATIVE) {
      const double v = get_le_double(at);
      if (v == st.missing_value_code || v == st.invalid_value_code) return false;
      x[c++] = v;
    } else if (col.kind == COUNT) {
      const double v = get_le32(at);
      if (v == st.missing_value_code || v == st.invalid_value_code) return false;
      x[c++] = v;
    } else if (col.category < 0) {  // two-category variable of principal components
      const std::int32_t index = get_le32(at);
      if (index == st.missing_value_int || index == st.invalid_value_int) return false;
      x[c++] = index == 0 ? 1.0 : 0.0;
    } else {  // one column per category
      const std::int32_t index = get_le32(at);
      const int n = ds.vars[static_cast<size_t>(col.var)].n_classes;
      // An index outside the categories has no column to count in: it is treated as missing.
      if (index == st.missing_value_int || index == st.invalid_value_int || index < 0 || index >= n)
        return false;
      for (int k = 0; k < n; ++k) x[c + static_cast<size_t>(k)] = k == index ? w : 0.0;
      c += static_cast<size_t>(n);
    }
  }
  return true;
}

}  // namespace

int decimal_digits(long long value) {
  int digits = 1;
  for (unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                        : static_cast<unsigned long long>(value);
       v >= 10; v /= 10)
    ++digits;
  return digits;
}

std::string unit_label(std::int32_t record, std::int32_t n_units) {
  const int digits = decimal_digits(n_units);
  std::string out(static_cast<size_t>(digits) + 2, '\0');
  write_unit_label(reinterpret_cast<unsigned char*>(out.data()), record + 1, digits);
  out.resize(static_cast<size_t>(digits) + 1);
  return out;
}

int FactorialRun::factors_available() const {
  const int n = params().is_pca ? retained : retained - 1;
  return n > 0 ? n : 0;
}

Status open_factorial_files(FactorialRun& run) {
  FactorialState& s = run.setup;
  FactorialParams& p = s.params;
  const DataSet& ds = analysed(run);
  run.n_units = ds.n_units;
  run.label_width = p.label_var < 0 ? decimal_digits(ds.n_units) + 2
                                    : cache_value_size(ds.vars[static_cast<size_t>(p.label_var)]);
  const long record = run.label_width + 8L + 8L * p.n_cols_total;
  if (record > 32767) {  // the record length is a 16-bit field
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  run.record_length = static_cast<int>(record);
  p.tmp_record_size = static_cast<std::int16_t>(record);
  name_result_files(run);
  // Both are read back while the run goes on: a FIFO or a device cannot take their place.
  if (!run.pcs.open(run.pcs_path, false)) return fail_with(62, run.pcs_path);
  if (!run.matrix.open(run.matrix_path, false)) return fail_with(62, run.matrix_path);
  if (!write_pcs_head(run.pcs.get(), run.matrix_path, run.plane_path, p, s.column_names))
    return fail_with(62, run.pcs_path);
  ByteWriter out(run.matrix.get());
  out.i16(static_cast<std::int16_t>(run.label_width));
  out.i16(p.tmp_record_size);
  out.f64(0.0);  // the total weight, written when the pass is over
  run.header_length = 12;
  if (p.ca_mode == CA_MODE_COUNT) {
    const int groups = p.n_active_groups + p.n_supp_groups;
    for (int g = 0; g < groups; ++g) out.i16(s.group_sizes[static_cast<size_t>(g)]);
    run.header_length += 2 * groups;
  }
  if (!out.ok()) return fail_with(62, run.matrix_path);
  return STATUS_OK;
}

Status factorial_data_pass(FactorialRun& run) {
  FactorialParams& p = run.params();
  const DataSet& ds = analysed(run);
  Status st = allocate_arrays(run);
  if (st != STATUS_OK) return st;
  list_columns(run);
  CacheReader cache;
  const std::string cache_file = cache_path(ds);
  if (!cache.open(cache_file, ds.record_size)) return fail_with(61, cache_file);

  const bool pca = p.is_pca != 0;
  const int na = p.n_active_cols;
  const size_t nt = static_cast<size_t>(p.n_cols_total);
  const int label_digits = decimal_digits(ds.n_units);
  const int weight_offset = p.weight_var < 0 ? -1 : ds.value_offsets[static_cast<size_t>(p.weight_var)];
  const int label_offset = p.label_var < 0 ? -1 : ds.value_offsets[static_cast<size_t>(p.label_var)];
  const Settings& settings = run.env.settings;

  CrossProductArrays arrays;
  arrays.active = run.active.data();
  arrays.supp = pca && p.n_supp_cols > 0 ? run.supp.data() : nullptr;
  arrays.sums = run.sums.data();
  arrays.sumsq = pca ? run.spreads.data() : nullptr;
  arrays.shift = pca ? run.shifts.data() : nullptr;
  std::vector<unsigned char> out_record;
  std::vector<double> x;
  try {
    out_record.assign(static_cast<size_t>(run.record_length), 0);
    x.assign(nt, 0.0);
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  CrossProductAccumulator accumulator(pca ? CrossProductKind::Weighted : CrossProductKind::RowProfiles,
                                      na, p.n_supp_cols, arrays);
  unsigned char* values_out = out_record.data() + run.label_width;
  PassCounts counts;
  const std::int64_t requested = static_cast<std::int64_t>(p.n_active_objects) + p.n_supp_objects;
  for (std::int64_t k = 0; k < requested; ++k) {
    if (!go_on(run.progress, "analysis", k + 1, requested)) {
      set_message(message(STOPPED_MESSAGE));
      return STATUS_FAIL;
    }
    const unsigned char* record = cache.next();
    if (record == nullptr) {
      set_message(message(280));
      return STATUS_FAIL;
    }
    if (label_offset < 0) {
      write_unit_label(out_record.data(), static_cast<std::int32_t>(k) + 1, label_digits);
    } else {
      std::memcpy(out_record.data(), record + label_offset, static_cast<size_t>(run.label_width));
      out_record[static_cast<size_t>(run.label_width) - 1] = '\0';
    }
    double w = 1.0;
    if (weight_offset >= 0) {
      w = record_value(ds, record, p.weight_var);
      if (w == settings.missing_value_code || w == settings.invalid_value_code) {
        ++counts.bad_weight;
        continue;
      }
    }
    if (!column_values(run, record, w, x.data())) {
      ++counts.missing;
      continue;
    }
    // Counts are checked before the run; this keeps a table whose statistics missed one sound.
    if (!pca) {
      size_t c = 0;
      if (p.ca_mode == CA_MODE_COUNT) {
        while (c < nt && !(x[c] < 0)) ++c;
      } else if (!(w < 0)) {  // a CATEGORIAL table counts the weight
        c = nt;
      }
      if (c < nt) {
        const int var = p.ca_mode == CA_MODE_CATEGORIAL ? p.weight_var : run.columns[c].var;
        set_message(negative_count_message(ds, var, k, reinterpret_cast<const char*>(out_record.data())));
        return STATUS_FAIL;
      }
    }
    const bool active = k < p.n_active_objects;
    ++(active ? counts.active : counts.supp);
    double slot = w;
    if (!pca) {
      slot = 0.0;
      for (int i = 0; i < na; ++i) slot += x[static_cast<size_t>(i)];
    }
    put_le_double(values_out, slot);
    for (size_t c = 0; c < nt; ++c) put_le_double(values_out + 8 + 8 * c, x[c]);
    if (std::fwrite(out_record.data(), out_record.size(), 1, run.matrix.get()) != 1)
      return fail_with(62, run.matrix_path);
    if (active) {
      std::memcpy(accumulator.next_row(), x.data(), nt * sizeof(double));
      accumulator.commit_row(slot);
    }
  }
  accumulator.finish();
  run.total = arrays.total;
  write_object_summary(run, ds.n_units, counts.active, counts.supp, counts.missing, counts.bad_weight);
  p.n_active_objects = counts.active;
  p.n_supp_objects = counts.supp;
  // Means, masses and contributions all divide by the total weight (or grand total).
  if (counts.active == 0 || !(run.total > 0)) {
    set_message(message(562));
    return STATUS_FAIL;
  }

  st = normalise_factorial(run);
  if (st != STATUS_OK) return st;
  warn_empty_columns(run);
  // The total weight goes at offset 4, after the label width and the record length.
  ByteWriter out(run.matrix.get());
  if (std::fseek(run.matrix.get(), 4, SEEK_SET) != 0) return fail_with(62, run.matrix_path);
  out.f64(run.total);
  if (!out.flush() || std::fseek(run.matrix.get(), 0, SEEK_END) != 0) return fail_with(62, run.matrix_path);
  return STATUS_OK;
}

Status normalise_factorial(FactorialRun& run) {
  const FactorialParams& p = run.params();
  const size_t na = static_cast<size_t>(p.n_active_cols);
  const size_t nt = static_cast<size_t>(p.n_cols_total);
  double* m = run.active.data();
  if (!p.is_pca) {
    const double* c = run.sums.data();
    for (size_t i = 0; i < na; ++i)
      for (size_t j = 0; j <= i; ++j)
        if (c[i] > 0 && c[j] > 0) m[i * na + j] /= std::sqrt(c[i] * c[j]);
    mirror_lower_triangle(m, static_cast<int>(na));
    return STATUS_OK;
  }
  // The pass summed the deviations from each column's shift: sums and spreads hold their weighted
  // sums and sums of squares, and the cross-products are theirs too.
  const double W = run.total;
  for (size_t i = 0; i < nt; ++i) {
    const double deviation = run.sums[i] / W;
    const double mean_square = run.spreads[i] / W;
    double variance = mean_square - deviation * deviation;
    if (std::fabs(variance) <= VARIANCE_NOISE * mean_square) variance = 0;
    if (!(variance >= 0)) {
      const Variable& v = analysed(run).vars[static_cast<size_t>(run.columns[i].var)];
      set_message(format_message(message(587), v.long_name.c_str()));
      return STATUS_FAIL;
    }
    run.sums[i] = deviation;
    run.spreads[i] = std::sqrt(variance);
  }
  const double* deviation = run.sums.data();
  const double* sd = run.spreads.data();
  for (size_t j = 0; j < nt; ++j) {
    double* row = j < na ? m + j * na : run.supp.data() + (j - na) * nt;
    for (size_t k = 0; k <= j; ++k) {
      // A column without spread correlates with nothing: its entries are 0.
      if (!(sd[j] > 0 && sd[k] > 0)) {
        row[k] = 0.0;
        continue;
      }
      double value = row[k] / W - deviation[j] * deviation[k];
      if (!p.covariance) value /= sd[j] * sd[k];
      row[k] = value;
    }
  }
  mirror_lower_triangle(m, static_cast<int>(na));
  for (size_t i = 0; i < nt; ++i) run.sums[i] += run.shifts[i];  // the means
  return STATUS_OK;
}

Status diagonalise_factorial(FactorialRun& run) {
  const int n = run.params().n_active_cols;
  const Status st = diagonalise_symmetric(run.active.data(), n, run.eigenvalues.data(), run.work.data());
  if (st != STATUS_OK) return st;
  run.retained = count_retained_factors(run.eigenvalues.data(), n, run.trace);
  return STATUS_OK;
}

namespace {

// The report and the result files land together, or none of them does.
Status commit_results(FactorialRun& run) {
  std::string failed;
  if (!commit_outputs({&run.matrix, &run.plane, &run.pcs, &run.report}, failed)) return fail_with(62, failed);
  run.report_path = run.report.path();  // the number the report took when it landed
  return STATUS_OK;
}

Status run_steps(FactorialRun& run, FactorCountPort& port) {
  if (run.params().data_set == nullptr) {
    set_message(message(184));
    return STATUS_FAIL;
  }
  name_result_files(run);
  Status st = refuse_outputs_over_inputs(run);
  if (st != STATUS_OK) return st;
  st = refuse_negative_counts(run.params(), analysed(run));
  if (st != STATUS_OK) return st;
  if (open_report(run) != STATUS_OK) return STATUS_CANCELLED;  // already shown in its own box
  st = open_factorial_files(run);
  if (st == STATUS_OK) st = factorial_data_pass(run);
  if (st != STATUS_OK) return st;
  write_first_sections(run);
  st = diagonalise_factorial(run);
  if (st != STATUS_OK) return st;
  write_eigenvalue_table(run);
  // The report stays open under its temporary name; the editor shows a copy of what is written so far.
  if (!run.report.flush()) return fail_with(62, run.report_path);
  // The line argument counts the factors the table shows (the trivial one is not among them).
  port.show_report(report_copy_so_far(run.report, run.env.scratch_dir), -(13 + run.factors_available()));
  st = port.choose_factor_counts(run);
  if (st == STATUS_CANCELLED) {
    // The user has seen the report so far, and keeps it; the result files do not land.
    std::string failed;
    if (!commit_outputs({&run.report}, failed)) return fail_with(62, failed);
    run.report_path = run.report.path();
    return STATUS_CANCELLED;
  }
  if (st != STATUS_OK) return st;
  st = write_factorial_results(run, false);
  if (st != STATUS_OK) return st;
  return commit_results(run);
}

}  // namespace

RunEnvironment run_environment() { return RunEnvironment{shell().settings, shell().scratch_dir}; }

Status run_factorial(FactorialState& setup, const RunEnvironment& env, FactorCountPort& port, Progress* progress) {
  // A clustering on its worker thread shares the parameters and the files of the last analysis.
  const AnalysisClaim claim(AnalysisKind::FACTORIAL);
  if (!claim.held()) {
    report_error(STATUS_FAIL);
    return STATUS_FAIL;
  }
  FactorialRun run(setup, env);
  run.progress = progress;
  ui().set_wait_cursor(true);
  Status st = run_steps(run, port);
  ui().set_wait_cursor(false);
  const bool cancelled = st == STATUS_CANCELLED;
  if (st != STATUS_OK) {
    // What did not land goes with its temporary names; earlier files stay as they were.
    for (OutputFile* file : {&run.report, &run.pcs, &run.matrix, &run.plane}) file->abandon();
    if (!cancelled) report_error(st);
    return cancelled ? STATUS_FAIL : st;
  }
  setup.last_report_path = run.report_path;
  setup.last_pcs_path = run.pcs_path;
  setup.last_plane_path = run.params().n_factors_plane > 0 ? run.plane_path : std::string();
  return STATUS_OK;
}

}  // namespace kolm
