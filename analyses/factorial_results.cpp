/*
 * Turns the eigenvalues and eigenvectors of a factorial run into coordinates, contributions and
 * qualities of objects and columns. One Results value carries the arrays and open files through
 * write_results, which allocates, writes the file heads, reads the matrix file once for the
 * objects and then handles the columns. The object pass must come first: it builds the sums from
 * which supplementary columns get their coordinates and, in correspondences, the columns their
 * distances. A preview takes the same path but writes only the quality file. A status other than
 * STATUS_OK skips the remaining steps.
 */
#include "analyses/factorial_results.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "analyses/factorial_report.h"
#include "analyses/factorial_results_tables.h"
#include "analyses/number_line.h"
#include "formats/pcs_file.h"
#include "formats/plane_file.h"
#include "platform/byte_io.h"
#include "datasets/data_set.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "platform/private_file.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {

namespace {

// Adding just under one half before truncating rounds to the nearest integer but sends exact
// halves towards zero: 2.5 gives 2, 2.6 gives 3, -2.5 gives -2. NaN passes through, so callers
// must deal with it before converting to an integer.
double round_thousandths(double per_mille) {
  return std::trunc(per_mille + (per_mille < 0 ? -0.4999999 : 0.4999999));
}

std::int16_t signed_figure(double per_mille) {
  const double v = round_thousandths(per_mille);
  if (!(v >= -32768.0)) return v > 0 ? 32767 : -32768;  // NaN and below the range
  // The clamp comes before the cast because converting a double outside the target's range is
  // undefined.
  return static_cast<std::int16_t>(std::min(v, 32767.0));
}

// Everything the results step computes, for the four counts being written.
struct Results {
  FactorialRun& run;
  // A reference, not a copy: the counts must be set before the steps run and stay unchanged until
  // they end.
  const FactorialParams& p;
  bool preview = false;
  bool pca = true;
  int na = 0, ns = 0, nt = 0;
  int nf = 0;     // factors computed
  int first = 0;  // eigenvalue row of factor 1 (the trivial one is row 0 in correspondences)
  double T = 0, W = 0;
  std::vector<double> lambda, root;  // per factor
  std::vector<double> coords;        // nf x na: active column coordinates
  // Row k starts at k * ns. The sums are complete only after the last active object;
  // variables_pass then divides them into coordinates.
  std::vector<double> acc;           // nf x ns: supplementary column accumulators
  std::vector<double> col_dist;      // nt: column distances (correspondences)
  std::vector<double> f;             // nf: coordinates of the current object
  std::vector<double> x;             // nt: values of the current object
  std::vector<double> z;             // nt: standardised values (principal components)
  FilePtr page;
  std::string page_path;
  std::string quality_path;
  int label_width = 3;  // Lo

  Results(FactorialRun& r, bool in_preview)
      : run(r), p(r.params()), preview(in_preview), pca(p.is_pca != 0) {}

  int nfo() const { return p.n_factors_objects; }
  int nfv() const { return p.n_factors_variables; }
  // A preview reads both counts as zero whatever the parameters say, which skips the code that
  // writes the plane and .PCS files.
  int nfp() const { return preview ? 0 : p.n_factors_plane; }
  int nfs() const { return preview ? 0 : p.n_factors_saved; }
  // Eigenvectors lie one after another, na values each. With na = 5 in correspondences, k = 0 and
  // j = 2 give element (1 + 0) * 5 + 2 = 7.
  double eigenvector(int k, int j) const {
    return run.active[static_cast<size_t>(first + k) * static_cast<size_t>(na) + static_cast<size_t>(j)];
  }
};

// The message number doubles as the returned status.
Status fail_with(int number, const std::string& path) {
  set_message(format_message(message(number), path.c_str()));
  return static_cast<Status>(number);
}

// Per mille coordinates and contributions of an element on factors 0..n-1 (n at most 6); qlt sums
// the relative contributions of the first `shown` factors (any number). divide_by_total: absolute
// contributions are shares of the total weight (objects, and columns of correspondences).
void element_figures(const Results& r, const double* f, double mass, double distance, bool supp,
                     bool divide_by_total, int n, int shown, ElementFigures& out) {
  double quality = 0;
  // f must hold max(n, shown) values, since the quality may cover more factors than get figures,
  // or fewer.
  for (int k = 0; k < std::max(n, shown); ++k) {
    // With f = 0.5, mass 2 and distance 2 the square is 0.25 * 2 = 0.5 and its share 0.5 / 2 =
    // 0.25, which adds 250 to the quality. The distance must therefore already include the mass. A
    // zero distance leaves the square undivided.
    const double square = f[k] * f[k] * mass;
    const double rel = distance != 0 ? square / distance : square;
    if (k < shown) quality += rel * 1000.0;
    if (k >= n || k >= MAX_FACTORS) continue;
    out.coord[k] = plane_thousandths(f[k]);
    out.rel[k] = plane_thousandths(rel);
    const double share = square / r.lambda[static_cast<size_t>(k)] / (divide_by_total ? r.W : 1.0);
    // Supplementary elements take no part in building the factors, so they contribute nothing to
    // them.
    out.abs[k] = supp ? 0 : plane_thousandths(share);
  }
  out.qlt = static_cast<std::int16_t>(std::min(1000.0, std::trunc(quality + 0.4999999)));
}

// Figures are grouped by kind: n coordinates, then n relative and n absolute contributions. The
// report tables and the page scratch file instead keep the three values of a factor together.
void write_plane_line(std::FILE* out, const char* name, const ElementFigures& e, int n, bool object) {
  write_plane_name(out, name);
  std::fputs(" 0", out);
  NumberLine line(out);
  for (int k = 0; k < n; ++k) {
    line.put_char(' ');
    line.put(e.coord[k], object ? 6 : 0);
  }
  for (int k = 0; k < n; ++k) {
    line.put_char(' ');
    line.put(e.rel[k], 4);
  }
  for (int k = 0; k < n; ++k) {
    line.put_char(' ');
    line.put(e.abs[k], 4);
  }
  line.put_char('\n');
}

// Factors 4.. of a row go to the page scratch file: the name, then three values per factor.
void store_second_page(Results& r, const char* name, int name_bytes, const ElementFigures& e, int n) {
  // A record takes name_bytes + 6 * (n - 3) bytes: a 9-byte name and 5 factors give 9 + 12 = 21.
  // print_second_page must be called with the same name_bytes and n to read it back. Longer names
  // are cut to name_bytes - 1, so a zero byte ends each one.
  ByteWriter out(r.page.get());
  int length = 0;
  while (length < name_bytes - 1 && name[length] != '\0') ++length;
  out.bytes(name, static_cast<size_t>(length));
  for (int i = length; i < name_bytes; ++i) out.u8(0);
  for (int k = 3; k < n; ++k) {
    out.i16(e.coord[k]);
    out.i16(e.rel[k]);
    out.i16(e.abs[k]);
  }
}

// Prints the second page from the page scratch file: rows of elements 1..n_active, n_active+1..
Status print_second_page(Results& r, const TableLayout& t, int name_bytes, int n_active, int n_supp,
                         int n) {
  std::FILE* out = r.run.report.get();
  std::FILE* page = r.page.get();
  // The stream was last written to, and C wants a flush or reposition before reading. Checking the
  // flush also brings out late write errors such as a full disk.
  if (std::fflush(page) != 0 || std::fseek(page, 0, SEEK_SET) != 0) return fail_with(62, r.page_path);
  ByteReader in(page);
  std::vector<char> name(static_cast<size_t>(name_bytes) + 1, '\0');
  // Room for three factors of three values, so n may not exceed 6.
  std::int16_t values[9] = {};
  const int shown = n - 3;
  for (int e = 0; e < n_active + n_supp; ++e) {
    if (e == 0 || e == n_active) write_table_header(out, t, false, e >= n_active, 4, shown);
    in.bytes(name.data(), static_cast<size_t>(name_bytes));
    for (int k = 0; k < 3 * shown; ++k) values[k] = in.i16();
    if (!in.ok()) return fail_with(622, r.page_path);
    write_second_page_row(out, t, e + 1, name.data(), values, shown);
    if (e == n_active - 1 || e == n_active + n_supp - 1) write_table_separator(out, t, false, shown);
  }
  // Back to the start, so the variables pass can write its rows over those of the objects. Reading
  // goes by row count, so leftover bytes behind shorter data are not reached.
  if (std::fseek(page, 0, SEEK_SET) != 0) return fail_with(62, r.page_path);
  return STATUS_OK;
}

// The page scratch file is "<name>.tmp" in the scratch folder; when the output folder is the
// scratch folder that is the name of the analysis matrix file, whose earlier version must stay.
std::string page_file_path(const std::string& scratch_dir, const std::string& name, const std::string& matrix_path) {
  const std::string path = scratch_dir + name + ".tmp";
  const std::string output_folder = folder_of(matrix_path).empty() ? "." : folder_of(matrix_path);
  if (path != matrix_path && !same_file(scratch_dir, output_folder)) return path;
  return scratch_dir + name + "_page.tmp";
}

// Arrays are sized for the largest of the four factor counts, so one set of coordinates serves
// every output: counts of 2, 3, 5 and 3 give nf = 5. The counts must be checked beforehand, as
// eigenvalues and eigenvectors are read up to row first + nf - 1.
Status allocate(Results& r) {
  r.na = r.p.n_active_cols;
  r.ns = r.p.n_supp_cols;
  r.nt = r.p.n_cols_total;
  r.first = r.pca ? 0 : 1;
  r.nf = std::max({r.nfs(), static_cast<int>(r.nfo()), static_cast<int>(r.nfv()), r.nfp()});
  // T is the total that shares are measured against. Correspondences leave out the trivial
  // eigenvalue: a trace of 1.4 with a first eigenvalue of 1 gives 0.4.
  r.T = r.pca ? r.run.trace : r.run.trace - (r.run.retained > 0 ? r.run.eigenvalues[0] : 0.0);
  r.W = r.run.total;
  try {
    const size_t nf = static_cast<size_t>(r.nf);
    r.lambda.assign(nf, 0.0);
    r.root.assign(nf, 0.0);
    r.coords.assign(nf * static_cast<size_t>(r.na), 0.0);
    r.acc.assign(nf * static_cast<size_t>(r.ns), 0.0);
    r.col_dist.assign(static_cast<size_t>(r.nt), 0.0);
    r.f.assign(nf, 0.0);
    r.x.assign(static_cast<size_t>(r.nt), 0.0);
    r.z.assign(static_cast<size_t>(r.nt), 0.0);
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  for (int k = 0; k < r.nf; ++k) {
    r.lambda[static_cast<size_t>(k)] = r.run.eigenvalues[static_cast<size_t>(r.first + k)];
    r.root[static_cast<size_t>(k)] = std::sqrt(r.lambda[static_cast<size_t>(k)]);
  }
  // Active column coordinates: V x sqrt(lambda), scaled by sqrt(N / c) for correspondences.
  for (int k = 0; k < r.nf; ++k) {
    for (int j = 0; j < r.na; ++j) {
      double g = r.eigenvector(k, j) * r.root[static_cast<size_t>(k)];
      if (!r.pca) {
        const double c = r.run.sums[static_cast<size_t>(j)];
        // A column with a zero total gets coordinate 0 instead of a division by zero.
        g = c > 0 ? std::sqrt(r.W / c) * g : 0.0;
      }
      r.coords[static_cast<size_t>(k) * static_cast<size_t>(r.na) + static_cast<size_t>(j)] = g;
    }
  }
  return STATUS_OK;
}

// Also sets label_width, which the object tables need even when no factors are saved, so this runs
// before objects_pass and sets the width ahead of the early return.
Status write_pcs_summary(Results& r) {
  const DataSet& ds = *r.p.data_set;
  const int lw = r.p.label_var < 0 ? decimal_digits(ds.n_units) + 1
                                   : ds.vars[static_cast<size_t>(r.p.label_var)].display_width;
  r.label_width = std::max(lw, 3);
  if (r.nfs() == 0) return STATUS_OK;
  ByteWriter out(r.run.pcs.get());
  double sum = 0;
  for (int k = 0; k < r.nfs(); ++k) sum += r.lambda[static_cast<size_t>(k)];
  out.f64(sum);
  out.i16(static_cast<std::int16_t>(r.label_width));
  out.i16(static_cast<std::int16_t>(r.run.value_digits));
  out.i16(static_cast<std::int16_t>(r.run.value_decimals));
  // Length of one object record as objects_pass writes it: label plus zero byte, weight, then one
  // double per factor. Width 4 and 2 factors give 5 + 8 + 16 = 29, the same as 4 + 8 * 2 + 9.
  out.i16(static_cast<std::int16_t>(r.label_width + 8 * r.nfs() + 9));
  return out.ok() ? STATUS_OK : fail_with(62, r.run.pcs_path);
}

Status open_outputs(Results& r) {
  if (r.preview) return STATUS_OK;
  // The tables show three factors on their first page; only further ones need the scratch file.
  if (r.nfo() > 3 || r.nfv() > 3) {
    r.page_path = page_file_path(r.run.env.scratch_dir, r.p.data_set->name, r.run.matrix_path);
    r.page = recreate_exclusive_file(r.page_path);
    if (!r.page) return fail_with(62, r.page_path);
  }
  if (r.nfp() > 0) {
    if (!r.run.plane.open(r.run.plane_path)) return fail_with(62, r.run.plane_path);
    std::fprintf(r.run.plane.get(), "%d %ld %ld %d %d 0\n", r.nfp(), static_cast<long>(r.p.n_active_objects),
                 static_cast<long>(r.p.n_supp_objects), r.na, r.ns);
    // Percentage of the total per factor: an eigenvalue of 0.3 with T = 1.2 prints 25.0.
    for (int k = 0; k < r.nfp(); ++k) std::fprintf(r.run.plane.get(), "%4.1f\n", 100.0 * r.lambda[static_cast<size_t>(k)] / r.T);
  }
  if (r.nfo() + r.nfv() > 0) {
    std::FILE* out = r.run.report.get();
    const char* scaled = r.p.covariance ? "" : "(*1000)";
    std::fputs("\n\nLEGENDA\n\n", out);
    for (int m = 552; m <= 557; ++m) put_text(out, format_message(message(m), "\n"));
    put_text(out, format_message(message(558), scaled, "\n"));
    put_text(out, format_message(message(559), scaled, "\n"));
    put_text(out, format_message(message(560), "\n"));
    put_text(out, format_message(message(561), "\n"));
  }
  return STATUS_OK;
}

// Coordinates and distance of the current object (values in r.x, weight slot w); for an active
// object also its share of the supplementary columns and of the column distances.
double object_coordinates(Results& r, double w, bool active) {
  double distance = 0;
  // sums holds column means in principal components but column totals in correspondences, so
  // mean[j] is a total in the second half of this function.
  const double* mean = r.run.sums.data();
  if (r.pca) {
    for (int j = 0; j < r.nt; ++j) {
      const double sd = r.run.spreads[static_cast<size_t>(j)];
      // A column without spread gets 0, which keeps it out of distances and coordinates.
      r.z[static_cast<size_t>(j)] = sd > 0 ? (r.x[static_cast<size_t>(j)] - mean[j]) / sd : 0.0;
    }
    for (int j = 0; j < r.na; ++j) distance += r.z[static_cast<size_t>(j)] * r.z[static_cast<size_t>(j)];
    // The weight goes in here to match the mass used in element_figures; objects_pass divides it
    // out again for DIST.
    distance *= w;
    for (int k = 0; k < r.nf; ++k) {
      double s = 0;
      for (int j = 0; j < r.na; ++j) s += r.eigenvector(k, j) * r.z[static_cast<size_t>(j)];
      r.f[static_cast<size_t>(k)] = s;
      if (active)
        for (int s2 = 0; s2 < r.ns; ++s2)
          r.acc[static_cast<size_t>(k * r.ns + s2)] += w * r.z[static_cast<size_t>(r.na + s2)] * s;
    }
    return distance;
  }
  for (int j = 0; j < r.nt; ++j) {
    // Count expected if row and column were independent. With w = 20, a column total of 30 and W =
    // 100 it is 6; a value of 9 then adds 3 * 3 / 6 = 1.5 to the distance. Columns expecting
    // nothing are skipped, as they would divide by zero.
    const double e = w * mean[j] / r.W;
    if (!(e > 0)) continue;
    const double d = r.x[static_cast<size_t>(j)] - e;
    if (j < r.na) distance += d * d / e;
    // Supplementary columns collect a distance too, but only active columns count towards that of
    // the object.
    if (active) r.col_dist[static_cast<size_t>(j)] += d * d / e;
  }
  for (int k = 0; k < r.nf; ++k) {
    // The object coordinate is the average of the column coordinates weighted by the object's
    // values, divided by the root of the eigenvalue. A zero weight or eigenvalue gives 0.
    const double divisor = w * r.root[static_cast<size_t>(k)];
    double s = 0;
    if (divisor > 0) {
      for (int j = 0; j < r.na; ++j)
        s += r.coords[static_cast<size_t>(k * r.na + j)] * r.x[static_cast<size_t>(j)];
      s /= divisor;
    }
    r.f[static_cast<size_t>(k)] = s;
    // No factor w here, unlike in principal components: the raw values already carry the weight of
    // the row.
    if (active)
      for (int s2 = 0; s2 < r.ns; ++s2)
        r.acc[static_cast<size_t>(k * r.ns + s2)] += r.x[static_cast<size_t>(r.na + s2)] * s;
  }
  return distance;
}

Status objects_pass(Results& r) {
  FactorialRun& run = r.run;
  std::FILE* matrix = run.matrix.get();
  // Records start right after the header and are read in sequence, active objects first. Each
  // holds the label field, the weight and nt values as 8-byte doubles.
  if (std::fflush(matrix) != 0 || std::fseek(matrix, run.header_length, SEEK_SET) != 0)
    return fail_with(622, run.matrix_path);
  std::vector<unsigned char> record(static_cast<size_t>(run.record_length));
  std::vector<char> label(static_cast<size_t>(r.label_width) + 1, '\0');
  const int n_active = r.p.n_active_objects, n_supp = r.p.n_supp_objects;
  const TableLayout layout{decimal_digits(n_active + n_supp), r.label_width, true};
  const int first_page = std::min(3, r.nfo());
  const int figures_n = std::max(r.nfo(), r.nfp());
  std::FILE* out = run.report.get();
  ElementFigures e;
  for (int o = 0; o < n_active + n_supp; ++o) {
    if (!go_on(run.progress, "results", o + 1, n_active + n_supp)) {
      set_message(message(STOPPED_MESSAGE));
      return STATUS_FAIL;
    }
    if (std::fread(record.data(), record.size(), 1, matrix) != 1) return fail_with(622, run.matrix_path);
    const bool active = o < n_active;
    // Ends the name even when the label fills its whole field.
    record[static_cast<size_t>(run.label_width) - 1] = '\0';
    const char* name = reinterpret_cast<const char*>(record.data());
    const double w = get_le_double(record.data() + run.label_width);
    for (int j = 0; j < r.nt; ++j)
      r.x[static_cast<size_t>(j)] = get_le_double(record.data() + run.label_width + 8 + 8 * j);
    // Needed for every object, even when no object output is wanted: variables_pass relies on the
    // sums gathered here, and so does a preview.
    const double distance = object_coordinates(r, w, active);
    if (r.nfs() > 0) {
      ByteWriter pcs(run.pcs.get());
      std::fill(label.begin(), label.end(), '\0');
      for (int i = 0; i < r.label_width && name[i] != '\0'; ++i) label[static_cast<size_t>(i)] = name[i];
      pcs.bytes(label.data(), label.size());
      // Supplementary objects are saved with weight 0, whatever weight their record holds.
      pcs.f64(active ? w / r.W : 0.0);
      for (int k = 0; k < r.nfs(); ++k) pcs.f64(r.f[static_cast<size_t>(k)]);
      if (!pcs.ok()) return fail_with(62, run.pcs_path);
    }
    if (figures_n == 0) continue;
    element_figures(r, r.f.data(), w, distance, !active, true, figures_n, r.nfo(), e);
    // With w = 2, W = 100, T = 4 and a weighted distance of 6, the mass is 20, INR is 6000 / 400 =
    // 15 and DIST is 6000 / 2 = 3000.
    e.mass = signed_figure(w * 1000.0 / r.W);
    e.inr = unsigned_thousandths(distance * 1000.0 / (r.T * r.W));
    e.dist = w != 0 ? unsigned_thousandths(distance * 1000.0 / w) : 0;
    if (r.nfp() > 0) write_plane_line(r.run.plane.get(), name, e, r.nfp(), true);
    if (r.nfo() == 0) continue;
    std::fill(label.begin(), label.end(), '\0');
    for (int i = 0; i < r.label_width && name[i] != '\0'; ++i) label[static_cast<size_t>(i)] = name[i];
    // Each group gets its own header, while the row numbers run on from the active to the
    // supplementary objects.
    if (o == 0 || o == n_active) write_table_header(out, layout, true, !active, 1, first_page);
    write_first_page_row(out, layout, o + 1, label.data(), e, first_page);
    if (o == n_active - 1 || o == n_active + n_supp - 1) write_table_separator(out, layout, true, first_page);
    if (r.nfo() > 3) store_second_page(r, label.data(), r.label_width + 1, e, r.nfo());
  }
  if (r.nfo() > 3) return print_second_page(r, layout, r.label_width + 1, n_active, n_supp, r.nfo());
  return STATUS_OK;
}

Status variables_pass(Results& r) {
  std::FILE* out = r.run.report.get();
  const int longest = longest_column_name(r.run.setup);
  const TableLayout layout{3, longest, false};
  const int first_page = std::min(3, r.nfv());
  // A preview needs no per-factor figures, so only the quality is computed, over nfv factors.
  const int figures_n = r.preview ? 0 : std::max(r.nfv(), r.nfp());
  const double N = r.W;
  std::FILE* quality = nullptr;
  OutputFile quality_file;
  int quality_width = 0;
  if (r.preview) {
    r.quality_path = r.run.env.scratch_dir + "quality.txt";
    if (!quality_file.open(r.quality_path)) {
      ui().beep();
      ui().message_box(format_message(message(62), r.quality_path.c_str()), "KOLMEN error!",
                       BOX_ICON_WARNING | BOX_FOREGROUND);
      r.quality_path.clear();
      // The box has already told the user, so the status stays good; the emptied path is what
      // tells write_quality_preview's caller that there is no file.
      return STATUS_OK;
    }
    quality = quality_file.get();
    quality_width = std::max<int>(static_cast<int>(std::string(message(825)).size()), longest) + 2;
    put_text(quality, format_message(message(826), r.nfv()));
    put_text(quality, format_text("\n %*s    %s\n", quality_width, message(823), message(824)));
  }
  std::vector<double> g(static_cast<size_t>(std::max(r.nf, 1)), 0.0);
  ElementFigures e;
  for (int j = 0; j < r.nt; ++j) {
    const bool supp = j >= r.na;
    const double c = r.run.sums[static_cast<size_t>(j)];
    for (int k = 0; k < r.nf; ++k) {
      const double root = r.root[static_cast<size_t>(k)];
      if (!supp) {
        g[static_cast<size_t>(k)] = r.coords[static_cast<size_t>(k * r.na + j)];
      } else {
        const double a = r.acc[static_cast<size_t>(k * r.ns + (j - r.na))];
        // Turns the sums of objects_pass into coordinates. In principal components a sum of 30
        // with root 1.5 and W = 100 gives 30 / 150 = 0.2; in correspondences a sum of 12 with c =
        // 40 and root 0.5 gives 12 / 20 = 0.6.
        g[static_cast<size_t>(k)] = r.pca ? a / (root * r.W) : (c > 0 ? a / (c * root) : 0.0);
      }
    }
    // With mass and distance both 1, the relative contribution in principal components is just the
    // squared coordinate: 0.6 gives 360 per mille.
    const double mass = r.pca ? 1.0 : c;
    const double distance = r.pca ? 1.0 : r.col_dist[static_cast<size_t>(j)];
    element_figures(r, g.data(), mass, distance, supp, !r.pca, figures_n, r.nfv(), e);
    const std::string name = column_name(r.run.setup, j);
    if (quality != nullptr) {
      if (j == r.na && r.ns > 0)
        put_text(quality, format_text("\n %*s    %s\n", quality_width, message(825), message(824)));
      // The quality is held per mille and shown in percent: 853 prints as 85.3.
      std::fprintf(quality, " %*s    %6.1f\n", quality_width, name.c_str(), e.qlt / 10.0);
      continue;
    }
    if (r.pca) {
      e.mass = 1;
      // Every column has the same share of the total here: T = 8 gives 125.
      e.inr = unsigned_thousandths(1000.0 / r.T);
      e.dist = 1000;
    } else {
      e.mass = signed_figure(c * 1000.0 / N);
      e.inr = unsigned_thousandths(distance * 1000.0 / (r.T * N));
      e.dist = c > 0 ? unsigned_thousandths(distance * 1000.0 / c) : 0;
    }
    if (r.nfp() > 0) write_plane_line(r.run.plane.get(), name.c_str(), e, r.nfp(), false);
    if (r.nfv() == 0) continue;
    if (j == 0 || j == r.na) write_table_header(out, layout, true, supp, 1, first_page);
    write_first_page_row(out, layout, j + 1, name, e, first_page);
    if (j == r.na - 1 || j == r.nt - 1) write_table_separator(out, layout, true, first_page);
    if (r.nfv() > 3) store_second_page(r, name.c_str(), SHORT_NAME_SIZE, e, r.nfv());
  }
  // If the file cannot be committed, the path is emptied so that no caller opens it.
  if (quality != nullptr && !quality_file.commit()) r.quality_path.clear();
  if (!r.preview && r.nfv() > 3) return print_second_page(r, layout, SHORT_NAME_SIZE, r.na, r.ns, r.nfv());
  return STATUS_OK;
}

// Appends the spreads of all columns behind the object records, so it must run after objects_pass
// has written the last one.
Status finish_outputs(Results& r) {
  if (r.nfs() > 0 && r.pca) {
    ByteWriter pcs(r.run.pcs.get());
    for (int j = 0; j < r.nt; ++j) pcs.f64(r.run.spreads[static_cast<size_t>(j)]);
    if (!pcs.ok()) return fail_with(62, r.run.pcs_path);
  }
  return STATUS_OK;
}

Status write_results(Results& r) {
  Status st = allocate(r);
  if (st == STATUS_OK && !r.preview) st = write_pcs_summary(r);
  if (st == STATUS_OK) st = open_outputs(r);
  if (st == STATUS_OK) st = objects_pass(r);
  if (st == STATUS_OK && !r.preview) st = finish_outputs(r);
  if (st == STATUS_OK && r.nfv() + r.nfp() > 0) st = variables_pass(r);
  // Runs after success and failure alike, so the scratch file does not stay behind. It is closed
  // before removal because some platforms refuse to delete an open file.
  if (r.page) {
    r.page.reset();
    std::remove(r.page_path.c_str());
  }
  if (st != STATUS_OK || r.preview) return st;
  // The parameters are rewritten last, when the other parts of the .PCS file are in place; a
  // failed run or a preview returns before this.
  const long offset = pcs_params_offset(r.run.matrix_path, r.run.plane_path);
  if (!rewrite_pcs_params(r.run.pcs.get(), offset, r.p)) return fail_with(62, r.run.pcs_path);
  return STATUS_OK;
}

}  // namespace

unsigned unsigned_thousandths(double per_mille) {
  const double v = round_thousandths(per_mille);
  // Written as a negated test so that NaN gives 0 along with zero and negative figures.
  if (!(v > 0)) return 0;
  return static_cast<unsigned>(std::min(v, 65535.0));
}

Status write_factorial_results(FactorialRun& run, bool preview) {
  Results r(run, preview);
  if (!preview) {
    const FactorialParams& p = run.params();
    // Saved factors are limited only by what the run offers. The other three counts must also stay
    // within MAX_FACTORS, the bound element_figures puts on its per-factor figures.
    if (p.n_factors_saved < 0 || p.n_factors_saved > run.factors_available() || p.n_factors_objects < 0 ||
        p.n_factors_variables < 0 || p.n_factors_plane < 0 ||
        std::max({p.n_factors_objects, p.n_factors_variables, p.n_factors_plane}) >
            std::min(MAX_FACTORS, run.factors_available())) {
      set_message(format_message(message(607), run.factors_available()));
      return STATUS_FAIL;
    }
  }
  return write_results(r);
}

std::string write_quality_preview(FactorialRun& run, int n) {
  FactorialParams& p = run.params();
  // Checked here because write_factorial_results, with its own checks, is bypassed. n = 0 is
  // accepted, but the variables pass is then skipped and the returned path is empty.
  if (n < 0 || n > run.factors_available()) return {};
  // The run's own parameters are changed for the preview, since Results refers to them, and are
  // put back whatever the status.
  const FactorialParams kept = p;
  p.n_factors_saved = 0;
  p.n_factors_objects = 0;
  p.n_factors_variables = static_cast<std::int16_t>(n);
  p.n_factors_plane = 0;
  Results r(run, true);
  const Status st = write_results(r);
  p = kept;
  return st == STATUS_OK ? r.quality_path : std::string();
}

}  // namespace kolm
