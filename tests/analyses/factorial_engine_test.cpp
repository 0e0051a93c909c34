// The factorial engine and results against independent computations (direct formulas and a Jacobi
// eigen solver), against golden report and plane files, and on its failure paths.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "analyses/analysis_guard.h"
#include "analyses/factorial_results.h"
#include "formats/pcs_file.h"
#include "platform/paths.h"
#include "factorial_engine_fixture.h"
#include "core/diagnostics.h"

namespace kolm::test {
namespace {

namespace fs = std::filesystem;

// Objects of the principal components case: ID, three QUANTITATIVE, one two-category, a weight.
const std::vector<std::vector<double>> PCA_ROWS = {
    {0, 2.0, 10.5, 3.1, 0, 1.0}, {0, 4.0, 9.0, 2.2, 1, 2.0}, {0, 6.5, 7.5, 4.0, 0, 1.0},
    {0, 3.0, 12.0, 1.5, 1, 1.0}, {0, 8.0, 4.5, 5.2, 0, 3.0}, {0, 5.5, 8.0, 2.9, 1, 1.0},
    {0, 7.0, 6.0, 3.3, 0, 2.0}, {0, 1.5, 11.0, 4.4, 1, 1.0}};
// One name for each row of PCA_ROWS. The last has eight characters, the longest that the fixture's
// 9-byte field holds with its end mark, and a space, which the plane file must turn into an
// underscore to keep its fields apart.
const std::vector<std::string> PCA_LABELS = {"Anna", "Bruno", "Carla", "Dario", "Elena",
                                             "Fabio", "Gina", "Ivo Neri"};

// Counts of the correspondence case: four active columns and one supplementary column.
const std::vector<std::vector<double>> CA_ROWS = {
    {12, 5, 3, 1, 4}, {4, 10, 6, 2, 7}, {2, 3, 14, 6, 2}, {1, 2, 5, 11, 9}, {7, 7, 2, 3, 1}, {3, 1, 8, 8, 5}};

// The tests rely on the column order set here: 0 is the name, 1 to 3 are the active measures, 4 is
// the supplementary Smoker and 5 the weight. Moving a column means changing the indices in
// PCA_ROWS, in pca_request() and in the direct formulas.
class PcaTest : public FactorialEngineTest {
 protected:
  // The name column of PCA_ROWS holds zeros as fillers, since the cache takes the text of an ID
  // variable from the labels instead.
  DataSet& add_pca() {
    return add_data_set("people",
                        {variable("Name", ID), variable("Height", QUANTITATIVE), variable("Score", QUANTITATIVE),
                         variable("Hours", QUANTITATIVE), variable("Smoker", CATEGORIAL, {"yes", "no"}),
                         variable("Wgt", QUANTITATIVE)},
                        PCA_ROWS, PCA_LABELS);
  }
  // Needs a current data set, so add_pca() or add_data_set() must come first: request() sizes the
  // roles by that set's variables. Tests change the returned copy to vary one setting at a time.
  FactorialRequest pca_request() {
    FactorialRequest r = request(true, {1, 2, 3}, {4});
    r.weight_var = 5;
    r.label_var = 0;
    return r;
  }
};

// A message as a report file holds it: its line breaks as '\n'.
std::string file_text(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  return text;
}

// Sign that aligns an independent eigenvector with the engine's: compares the largest component.
double align(double independent, long engine_thousandths) {
  // An eigenvector is fixed only up to its sign, so both solvers may be right and still disagree.
  // Signs are compared at the largest component, because a small one may be rounded to 0 in the
  // file and lose its sign. With -0.6 against 580 the signs differ and the factor is -1, which
  // turns the independent vector round.
  return (independent < 0) == (engine_thousandths < 0) ? 1.0 : -1.0;
}

// Recomputes the whole analysis from PCA_ROWS and compares it with the plane file. The file holds
// whole thousandths, hence the factor 1000 and the tolerance of 1.0, while the eigenvalues come
// unrounded through the port and are held to 1e-9.
TEST_F(PcaTest, CoordinatesAndContributionsMatchDirectFormulas) {
  add_pca();
  ASSERT_EQ(apply_factorial_request(pca_request()), STATUS_OK);
  FixedCounts port;
  // All three factors go to the plane, so that every coordinate, quality and contribution of the
  // analysis can be read back from the file.
  port.saved = 2, port.objects = 3, port.variables = 3, port.plane = 3;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK);

  // Weighted correlation matrix of the active columns and the supplementary indicator.
  const size_t n = 4, na = 3;
  double W = 0;
  std::vector<double> mean(n, 0), sd(n, 0);
  // Columns 0 to 2 are the measures in row[1] to row[3]. Column 3 is the indicator of the first
  // Smoker category: code 0 gives 1.0 and code 1 gives 0.0.
  auto value = [](const std::vector<double>& row, size_t j) { return j < na ? row[j + 1] : (row[4] == 0 ? 1.0 : 0.0); };
  // The total weight, 12 for these rows, must be complete before the means divide by it, and each
  // mean before the deviations from it are summed. The variance divides by W itself, not by W - 1.
  for (const auto& row : PCA_ROWS) W += row[5];
  for (size_t j = 0; j < n; ++j) {
    for (const auto& row : PCA_ROWS) mean[j] += row[5] * value(row, j) / W;
    for (const auto& row : PCA_ROWS) sd[j] += row[5] * std::pow(value(row, j) - mean[j], 2) / W;
    sd[j] = std::sqrt(sd[j]);
  }
  std::vector<std::vector<double>> z;
  for (const auto& row : PCA_ROWS) {
    std::vector<double> zr(n);
    for (size_t j = 0; j < n; ++j) zr[j] = (value(row, j) - mean[j]) / sd[j];
    z.push_back(zr);
  }
  // Only the three active columns enter the matrix that is diagonalised. The supplementary column
  // is standardised with them but must not shape the factors.
  std::vector<std::vector<double>> R(na, std::vector<double>(na, 0));
  for (size_t o = 0; o < z.size(); ++o)
    for (size_t j = 0; j < na; ++j)
      for (size_t k = 0; k < na; ++k) R[j][k] += PCA_ROWS[o][5] * z[o][j] * z[o][k] / W;
  std::vector<double> lambda;
  std::vector<std::vector<double>> v;
  jacobi(R, lambda, v);
  for (size_t k = 0; k < na; ++k) EXPECT_NEAR(port.eigenvalues[k], lambda[k], 1e-9);

  // Plane file: header, three percentages, 8 objects, 3 active columns, 1 supplementary column.
  const auto head = lines_of(read_file(output("people.vnt")));
  // 1 header line, 3 percentages, 8 objects and 4 columns make 16 lines. The objects start at
  // index 4, so index 11 is the eighth, Ivo Neri.
  ASSERT_GE(head.size(), 16u);
  EXPECT_EQ(head[0], "3 8 0 3 1 0");
  EXPECT_EQ(head[11].substr(0, 9), "Ivo_Neri ");
  // With the four leading lines skipped, rows 0 to 7 are objects, 8 to 10 active columns and 11
  // the supplementary one. In each row field 0 is passed over, then come three coordinates, three
  // qualities and three contributions, so factor k is read at 1 + k, 4 + k and 7 + k.
  const auto rows = plane_numbers(output("people.vnt"), 4);
  ASSERT_EQ(rows.size(), 12u);
  for (size_t k = 0; k < na; ++k) {
    size_t big = 0;
    for (size_t j = 0; j < na; ++j)
      if (std::fabs(v[j][k]) > std::fabs(v[big][k])) big = j;
    // One sign is chosen for the whole factor, from its column coordinates, and then used for
    // objects and columns alike. Choosing it row by row would hide an object whose sign is wrong.
    const double s = align(v[big][k], rows[8 + big][1 + k]);
    for (size_t o = 0; o < z.size(); ++o) {
      double f = 0, d = 0;
      // f is the object's projection on the factor and d its squared distance from the centre over
      // the active columns. Quality is f * f / d, and the contribution is the object's weighted
      // share of the factor's variance, w * f * f / (W * lambda).
      for (size_t j = 0; j < na; ++j) f += s * v[j][k] * z[o][j], d += z[o][j] * z[o][j];
      const double w = PCA_ROWS[o][5];
      EXPECT_NEAR(rows[o][1 + k], f * 1000, 1.0) << "object " << o << " factor " << k;
      EXPECT_NEAR(rows[o][4 + k], f * f / d * 1000, 1.0);
      EXPECT_NEAR(rows[o][7 + k], w * f * f / (W * lambda[k]) * 1000, 1.0);
    }
    // For standardised data, the eigenvector component times the root of the eigenvalue is the
    // correlation between the column and the factor.
    for (size_t j = 0; j < na; ++j) EXPECT_NEAR(rows[8 + j][1 + k], s * v[j][k] * std::sqrt(lambda[k]) * 1000, 1.0);
    double supp = 0;  // supplementary column: weighted covariance of its z with the factor
    for (size_t o = 0; o < z.size(); ++o) {
      double f = 0;
      for (size_t j = 0; j < na; ++j) f += s * v[j][k] * z[o][j];
      supp += PCA_ROWS[o][5] * z[o][3] * f;
    }
    // The factor has variance lambda, so dividing the weighted covariance by its root gives a
    // correlation, on the same scale as the active columns above.
    EXPECT_NEAR(rows[11][1 + k], supp / (std::sqrt(lambda[k]) * W) * 1000, 1.0);
    EXPECT_EQ(rows[11][7 + k], 0) << "a supplementary column contributes nothing";
  }
}

TEST_F(PcaTest, ReportAndPlaneMatchGoldenFiles) {
  add_pca();
  FactorialRequest r = pca_request();
  r.roles[4] = ROLE_ACTIVE;  // four factors, so that both tables need their second page
  ASSERT_EQ(apply_factorial_request(r), STATUS_OK);
  FixedCounts port;
  port.saved = 2, port.objects = 4, port.variables = 4, port.plane = 2;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK);
  // The 4 is the number of factors in this analysis; the correspondence test with three factors
  // expects 13 + 3 in the same place.
  EXPECT_EQ(port.shown_line, -(13 + 4));
  // The editor was shown the report so far, outside the output folder, in a read-only copy whose
  // name (the editor's title) says it is a copy that goes at exit.
  EXPECT_EQ(port.shown_report, scratch.file("ACOMP000 (copy, deleted at exit).TXT"));
  EXPECT_EQ(std::filesystem::status(port.shown_report).permissions(), std::filesystem::perms::owner_read);
  const std::string so_far = read_file(port.shown_report);
  ASSERT_FALSE(so_far.empty());
  // The copy must be an exact beginning of the final report: what the user saw before choosing the
  // counts is not rewritten afterwards, only continued.
  EXPECT_EQ(read_file(output("ACOMP000.TXT")).substr(0, so_far.size()), so_far);
  const std::string golden = std::string(KOLM_FIXTURES) + "/factorial/";
  // With KOLM_UPDATE_GOLDEN set, the golden files are written from this run just before they are
  // read, so the two comparisons below then prove nothing. Look at the changed files before
  // keeping them. The report goes in without its first line, which differs from run to run.
  if (std::getenv("KOLM_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden + "pca_report.txt", std::ios::binary) << report_body("ACOMP000.TXT");
    std::ofstream(golden + "pca_plane.vnt", std::ios::binary) << read_file(output("people.vnt"));
  }
  EXPECT_EQ(report_body("ACOMP000.TXT"), read_file(golden + "pca_report.txt"));
  EXPECT_EQ(read_file(output("people.vnt")), read_file(golden + "pca_plane.vnt"));
}

TEST_F(PcaTest, PlaneLinesKeepTheirFieldsWhateverTheObjectName) {
  std::vector<std::string> labels = PCA_LABELS;
  labels[1] = "";  // an object-name variable left empty in one record
  add_data_set("people",
               {variable("Name", ID), variable("Height", QUANTITATIVE), variable("Score", QUANTITATIVE),
                variable("Hours", QUANTITATIVE), variable("Smoker", CATEGORIAL, {"yes", "no"}),
                variable("Wgt", QUANTITATIVE)},
               PCA_ROWS, labels);
  ASSERT_EQ(apply_factorial_request(pca_request()), STATUS_OK);
  FixedCounts port;
  port.plane = 2;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK);
  const auto lines = lines_of(read_file(output("people.vnt")));
  // 1 header line, 2 percentages, 8 objects and 4 columns, so the element lines begin at index 3.
  ASSERT_EQ(lines.size(), 1u + 2u + 8u + 4u);
  for (size_t i = 3; i < lines.size(); ++i) {
    std::stringstream s(lines[i]);
    std::vector<std::string> fields;
    for (std::string f; s >> f;) fields.push_back(f);
    // Each line holds a name, one further field and three values for each of the two factors: 2 +
    // 3 * 2 = 8. Splitting at white space, as a reader of the file would, shows that a blank or
    // empty name has not shifted the numbers.
    EXPECT_EQ(fields.size(), 3u * 2u + 2u) << lines[i];
    EXPECT_EQ(fields[1], "0") << lines[i];
  }
  // Index 4 is the second object, whose empty name is written as an underscore; index 10 is the
  // eighth, whose inner space became one.
  EXPECT_EQ(lines[4].substr(0, 3), "_ 0");
  EXPECT_EQ(lines[10].substr(0, 11), "Ivo_Neri 0 ");
}

TEST_F(PcaTest, ActiveVariablesLineCountsOnlyTheActiveColumns) {
  add_pca();
  ASSERT_EQ(apply_factorial_request(pca_request()), STATUS_OK);  // the two-category Smoker is supplementary
  FixedCounts port;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK);
  const auto lines = lines_of(read_file(output("ACOMP000.TXT")));
  // The number must be 3: counting the supplementary Smoker column as well would give 4. The
  // search is for a whole line, so a longer line that merely contains this text does not pass.
  const std::string expected = std::string(message(594)) + format_message(message(595), 3);
  EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << read_file(output("ACOMP000.TXT"));
}

// A moves in step with B and runs from 1,000,000 to 1,000,002 (sd 0.71); C, around 5,000,000
// with decimals, correlates 0.8 with both, so the eigenvalues are (3 +- sqrt(9 - 4 x 0.72)) / 2
// and 0. The first object weighs nothing and lies far off: the sums must not be taken from it.
TEST_F(PcaTest, LargeMeansKeepTheirCorrelations) {
  const std::vector<std::vector<double>> rows = {
      {-1e9, 1e9, -1e9, 0.0},          {1000000.0, 0, 5000001.1, 1.0}, {1000000.5, 1, 5000000.1, 1.0},
      {1000001.0, 2, 5000002.1, 1.0}, {1000001.5, 3, 5000004.1, 1.0}, {1000002.0, 4, 5000003.1, 1.0}};
  add_data_set("large", {variable("A", QUANTITATIVE), variable("B", QUANTITATIVE), variable("C", QUANTITATIVE),
                         variable("Wgt", QUANTITATIVE)},
               rows);
  FactorialRequest r = request(true, {0, 1, 2});
  r.weight_var = 3;
  ASSERT_EQ(apply_factorial_request(r), STATUS_OK);
  FixedCounts port;
  port.variables = 2;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK);
  // The text after << is evaluated only when the check fails, that is when there is a box, so
  // boxes[0] is not read from an empty list.
  EXPECT_TRUE(ui->boxes.empty()) << "no column may be taken for constant: " << ui->boxes[0].text;

  // Two-pass weighted correlations, then the independent solver.
  const size_t n = 3;
  // The means are found first and the products are then summed around them, because raw products
  // near 5e12 times 5 would leave few digits for deviations of 1 or 2. For B and C the deviations
  // are -2, -1, 0, 1, 2 and -1, -2, 0, 2, 1: the covariance is 8 / 5 = 1.6, both variances are 2,
  // and r is 0.8.
  double W = 0;
  std::vector<double> mean(n, 0), sd(n, 0);
  for (const auto& row : rows) W += row[3];
  for (size_t j = 0; j < n; ++j) {
    for (const auto& row : rows) mean[j] += row[3] * row[j] / W;
    for (const auto& row : rows) sd[j] += row[3] * (row[j] - mean[j]) * (row[j] - mean[j]) / W;
    sd[j] = std::sqrt(sd[j]);
  }
  std::vector<std::vector<double>> R(n, std::vector<double>(n, 0));
  for (const auto& row : rows)
    for (size_t j = 0; j < n; ++j)
      for (size_t k = 0; k < n; ++k) R[j][k] += row[3] * (row[j] - mean[j]) * (row[k] - mean[k]) / (W * sd[j] * sd[k]);
  std::vector<double> lambda;
  std::vector<std::vector<double>> v;
  jacobi(R, lambda, v);
  // A check on the test data before the engine is judged by them: (3 + sqrt(6.12)) / 2 is about
  // 2.737. If someone edits the rows and loses the correlation of 0.8, the test stops here.
  ASSERT_NEAR(lambda[0], (3 + std::sqrt(9 - 4 * 0.72)) / 2, 1e-6) << "the data are built for r = 0.8";
  ASSERT_EQ(port.eigenvalues.size(), n);
  for (size_t k = 0; k < n; ++k) EXPECT_NEAR(port.eigenvalues[k], lambda[k], 1e-9) << k;
  // A and B are the same column once standardised, so the three columns span two directions, and
  // the factor with eigenvalue 0 must not be offered.
  EXPECT_EQ(port.available, 2);
}

TEST_F(PcaTest, OutputInTheScratchFolderKeepsTheAnalysisMatrixFile) {
  add_pca();
  FactorialRequest r = pca_request();
  r.output_dir = shell().scratch_dir;  // the second-page scratch file is named like the matrix file
  r.roles[4] = ROLE_ACTIVE;             // four factors, so that the tables need their second page
  ASSERT_EQ(apply_factorial_request(r), STATUS_OK);
  FixedCounts port;
  port.objects = 4, port.variables = 4, port.plane = 2;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK) << diagnostics().text();
  const std::string matrix = read_file(join_path(factorial().output_dir, "people.tmp"));
  const auto record = static_cast<size_t>(factorial().params.tmp_record_size);
  // The file must be exactly 12 bytes followed by one record for each of the eight objects. If the
  // scratch file of the second table page had used the same path, the size would not fit.
  EXPECT_EQ(matrix.size(), 12 + PCA_ROWS.size() * record);
  EXPECT_NE(read_file(join_path(factorial().output_dir, "ACOMP000.TXT")).find(" 4 factor"), std::string::npos);
}

TEST_F(PcaTest, NoActiveObjectLeftEndsTheRunWithItsOwnMessage) {
  struct Case {
    const char* what;
    double weight;
  };
  for (const Case& c : {Case{"every weight missing", -9999}, Case{"weights adding up to 0", 0.0}}) {
    SCOPED_TRACE(c.what);
    // Each case is a complete run of its own, so data sets, request and recorded boxes are all
    // cleared first. Otherwise the second case would count the box of the first.
    reset_data_sets();
    reset_factorial();
    ui->boxes.clear();
    std::vector<std::vector<double>> rows = PCA_ROWS;
    for (auto& row : rows) row[5] = c.weight;
    add_data_set("people",
                 {variable("Name", ID), variable("Height", QUANTITATIVE), variable("Score", QUANTITATIVE),
                  variable("Hours", QUANTITATIVE), variable("Smoker", CATEGORIAL, {"yes", "no"}),
                  variable("Wgt", QUANTITATIVE)},
                 rows, PCA_LABELS);
    ASSERT_EQ(apply_factorial_request(pca_request()), STATUS_OK);
    FixedCounts port;
    EXPECT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_FAIL);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_NE(ui->boxes[0].text.find(message(562)), std::string::npos) << ui->boxes[0].text;
    // FixedCounts sets available only when it is asked for the counts, so the 0 it started with
    // shows that the run ended earlier.
    EXPECT_EQ(port.available, 0) << "the factor counts are never asked";
    EXPECT_FALSE(fs::exists(output("people.PCS")));
  }
}

TEST_F(PcaTest, DroppedObjectsKeepTheirNumbersAndPcsHoldsTheUsedOnes) {
  std::vector<std::vector<double>> rows = PCA_ROWS;
  rows[2][2] = -9999;  // missing value in an active column
  rows[6][5] = -998;   // unreadable weight
  add_data_set("people", {variable("Name", ID), variable("Height", QUANTITATIVE), variable("Score", QUANTITATIVE),
                          variable("Hours", QUANTITATIVE), variable("Smoker", CATEGORIAL, {"yes", "no"}),
                          variable("Wgt", QUANTITATIVE)},
               rows, PCA_LABELS);
  // The first five objects are active and the last three supplementary. Object 3 drops out of the
  // first group and object 7 out of the second, which leaves the 4 active and 2 supplementary ones
  // expected in the report and in the .PCS head.
  FactorialRequest r = pca_request();
  // Without a name variable the objects are called U and their number in the data set. The names
  // below must skip U3 and U7: numbering only the used objects would give U1 to U6 and point the
  // reader to the wrong records.
  r.label_var = -1;
  r.n_active_objects = 5;
  r.n_supp_objects = 3;
  ASSERT_EQ(apply_factorial_request(r), STATUS_OK);
  FixedCounts port;
  port.saved = 2, port.plane = 2;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK);

  const std::string report = read_file(output("ACOMP000.TXT"));
  EXPECT_NE(report.find("used: 6 (active 4, supplementary 2)"), std::string::npos);
  EXPECT_NE(report.find(file_text(format_message(message(585), 1))), std::string::npos);
  EXPECT_NE(report.find(file_text(format_message(message(586), 1))), std::string::npos);
  std::vector<std::string> names;
  for (const std::string& line : lines_of(read_file(output("people.vnt")))) names.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(std::vector<std::string>(names.begin() + 3, names.begin() + 9),
            (std::vector<std::string>{"U1", "U2", "U4", "U5", "U6", "U8"}));

  // Reads the file from front to back in its stored order: the head, a few numbers, one record for
  // each used object, then the standard deviations. Each read starts where the last one ended, so
  // values that are not checked still have to be read.
  FilePtr pcs = open_file(output("people.PCS"), "rb");
  PcsHead head;
  ASSERT_TRUE(read_pcs_head(pcs.get(), head));
  EXPECT_EQ(head.matrix_path, output("people.tmp"));
  EXPECT_EQ(head.plane_path, output("people.vnt"));
  EXPECT_EQ(head.params.n_active_objects, 4);
  EXPECT_EQ(head.params.n_supp_objects, 2);
  EXPECT_EQ(head.params.n_factors_saved, 2);
  // 43 bytes, of which 8 go to each of the four columns. Smoker has two categories but gives a
  // single column, as the list of column names shows.
  EXPECT_EQ(head.params.tmp_record_size, 3 + 8 + 8 * 4);
  EXPECT_EQ(head.column_names, (std::vector<std::string>{"Height", "Score", "Hours", "Smoker"}));
  ByteReader in(pcs.get());
  in.f64();
  const int lo = in.i16();
  EXPECT_EQ(lo, 3);  // digits of 8 units + 1, at least 3
  in.i16(), in.i16();
  // The record length agrees with the reads in the loop below: lo + 1 = 4 bytes of label, 8 of
  // mass and 8 for each of the two saved factors make 28, which is also 3 + 16 + 9.
  EXPECT_EQ(in.i16(), lo + 8 * 2 + 9);
  double active_mass = 0;
  char label[8];
  for (int o = 0; o < 6; ++o) {
    in.bytes(label, static_cast<size_t>(lo) + 1);
    const double mass = in.f64();
    in.f64(), in.f64();
    // The active objects come first in the file. The four that are left weigh 1, 2, 1 and 3;
    // divided by their total of 7 they must add up to 1, so the dropped and the supplementary
    // objects may have no part in that total.
    if (o < 4) active_mass += mass;
    else EXPECT_EQ(mass, 0.0) << "a supplementary object has no mass";
  }
  EXPECT_NEAR(active_mass, 1.0, 1e-12);
  for (int j = 0; j < 4; ++j) EXPECT_GT(in.f64(), 0.0);  // standard deviations
  // Asked before the next read, which is meant to fail: running past the end there proves that the
  // file stops after the fourth deviation.
  EXPECT_TRUE(in.ok());
  std::uint8_t extra;
  EXPECT_FALSE(in.bytes(&extra, 1)) << "nothing after the standard deviations";
}

TEST_F(PcaTest, PreviewLeavesTheResultsUnchanged) {
  add_pca();
  ASSERT_EQ(apply_factorial_request(pca_request()), STATUS_OK);
  FixedCounts plain;
  plain.saved = 3, plain.objects = 3, plain.variables = 3, plain.plane = 3;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), plain), STATUS_OK);
  const std::string report = report_body("ACOMP000.TXT");
  const std::string plane = read_file(output("people.vnt"));
  const std::string pcs = read_file(output("people.PCS"));

  // Copies the counts of the first run, so the previews are the one difference between the two
  // runs. They are called while the port is answering, before the result files are written, which
  // is when a change to the run's state would still reach those files.
  FixedCounts previewed = plain;
  std::string quality;
  previewed.before_answer = [&](FactorialRun& run) {
    write_quality_preview(run, 1);
    quality = read_file(write_quality_preview(run, 3));
  };
  ASSERT_EQ(run_factorial(factorial(), run_environment(), previewed), STATUS_OK);
  // The second report takes the next number because ACOMP000 already exists, while the plane and
  // .PCS files are replaced under the same names and can be compared byte for byte.
  EXPECT_EQ(report_body("ACOMP001.TXT"), report);
  EXPECT_EQ(read_file(output("people.vnt")), plane);
  EXPECT_EQ(read_file(output("people.PCS")), pcs);
  // On every factor an active column is fully represented; the preview lists each column once.
  const auto lines = lines_of(quality);
  // The message may run over several lines while lines[0] is only the first, so the expected text
  // is cut to that length.
  EXPECT_EQ(lines[0], format_message(message(826), 3).substr(0, lines[0].size()));
  for (const char* name : {"Height", "Score", "Hours"}) {
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(name) != std::string::npos; });
    ASSERT_NE(it, lines.end());
    // Three active columns have three factors, so a preview over all three must end each column's
    // line at 100.0.
    EXPECT_EQ(it->substr(it->size() - 6), " 100.0");
  }
  EXPECT_NE(quality.find(message(825)), std::string::npos);
}

TEST_F(PcaTest, CoordinatesBeyondTheSixteenBitRangeAreClamped) {
  std::vector<std::vector<double>> rows = PCA_ROWS;
  // Together with the covariance option below this gives Height a coordinate of about 2.3e4, or
  // 2.3e7 in thousandths, far above 32767. On a correlation matrix the scale would cancel out and
  // nothing would need clamping.
  for (auto& row : rows) row[1] *= 10000.0;  // a covariance in the millions
  add_data_set("people", {variable("Name", ID), variable("Height", QUANTITATIVE), variable("Score", QUANTITATIVE),
                          variable("Hours", QUANTITATIVE), variable("Smoker", CATEGORIAL, {"yes", "no"}),
                          variable("Wgt", QUANTITATIVE)},
               rows, PCA_LABELS);
  FactorialRequest r = pca_request();
  r.covariance = true;
  ASSERT_EQ(apply_factorial_request(r), STATUS_OK);
  FixedCounts port;
  port.plane = 1, port.variables = 1;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK);
  const auto rows_out = plane_numbers(output("people.vnt"), 2);
  // Two leading lines are skipped, the header and one percentage, so row 8 is the first column,
  // Height. The sign of a factor is arbitrary, so either end of the range is accepted; the lower
  // end is -32767 and not -32768.
  EXPECT_EQ(std::abs(rows_out[8][1]), 32767) << "Height's coordinate is about 2.3e4 x 1000";
  // Covariances are not thousandths: the legend says so by leaving out "(*1000)".
  const std::string report = read_file(output("ACOMP000.TXT"));
  EXPECT_NE(report.find(file_text(format_message(message(558), "", "\n"))), std::string::npos);
  EXPECT_EQ(report.find("(*1000)"), std::string::npos);
}

class CaTest : public FactorialEngineTest {
 protected:
  // Gives the variables for CA_ROWS in column order. The tests use C1 to C4 as active columns; S1
  // is supplementary in some and left out in others.
  std::vector<Variable> count_vars() {
    return {variable("C1", COUNT), variable("C2", COUNT), variable("C3", COUNT), variable("C4", COUNT),
            variable("S1", COUNT)};
  }
};

TEST_F(CaTest, CountTableMatchesTheStandardisedResidualDecomposition) {
  add_data_set("shops", count_vars(), CA_ROWS);
  ASSERT_EQ(apply_factorial_request(request(false, {0, 1, 2, 3}, {4})), STATUS_OK);
  EXPECT_EQ(factorial().params.ca_mode, CA_MODE_COUNT);
  FixedCounts port;
  port.objects = 3, port.variables = 3, port.plane = 3;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK);

  const size_t I = CA_ROWS.size(), J = 4;
  double N = 0;
  std::vector<double> r(I, 0), c(J, 0);
  // The total and both margins are taken over the four active columns only. S1 is left out, since
  // counting it would change the row profiles and with them every factor. All three sums must be
  // complete before the residuals use them.
  for (size_t i = 0; i < I; ++i)
    for (size_t j = 0; j < J; ++j) N += CA_ROWS[i][j], r[i] += CA_ROWS[i][j], c[j] += CA_ROWS[i][j];
  std::vector<std::vector<double>> StS(J, std::vector<double>(J, 0));
  for (size_t i = 0; i < I; ++i)
    for (size_t j = 0; j < J; ++j)
      for (size_t k = 0; k < J; ++k) {
        // The standardised residual of a cell: its observed share less the share expected from the
        // margins, divided by the root of the expected one. Summing products of these over the
        // rows gives a matrix whose eigenvalues are those of the correspondence analysis.
        auto s = [&](size_t col) { return (CA_ROWS[i][col] / N - r[i] * c[col] / (N * N)) / std::sqrt(r[i] * c[col] / (N * N)); };
        StS[j][k] += s(j) * s(k);
      }
  std::vector<double> lambda;
  std::vector<std::vector<double>> v;
  jacobi(StS, lambda, v);
  // The engine reports the trivial eigenvalue 1 first. The residuals above have the margins taken
  // out, so for them it becomes 0 and sorts last. Engine value k + 1 therefore pairs with
  // lambda[k], and four columns leave three factors to offer.
  EXPECT_NEAR(port.eigenvalues[0], 1.0, 1e-9) << "the trivial eigenvalue";
  for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(port.eigenvalues[k + 1], lambda[k], 1e-9);
  EXPECT_EQ(port.available, 3);
  EXPECT_EQ(port.shown_line, -(13 + 3));

  // Percentages of the eigenvalue table add up to 100.
  const std::string report = read_file(output("ACORR000.TXT"));
  EXPECT_NE(report.find("|  3 |"), std::string::npos);
  EXPECT_NE(report.find("100.000 |"), std::string::npos);
  const auto head = lines_of(read_file(output("shops.vnt")));
  // The tolerance of 0.15 leaves 0.05 for the rounding of each of the three percentages.
  EXPECT_NEAR(std::stod(head[1]) + std::stod(head[2]) + std::stod(head[3]), 100.0, 0.15);

  const auto rows = plane_numbers(output("shops.vnt"), 4);
  ASSERT_EQ(rows.size(), I + J + 1);
  for (size_t k = 0; k < 3; ++k) {
    size_t big = 0;
    for (size_t j = 0; j < J; ++j)
      if (std::fabs(v[j][k]) > std::fabs(v[big][k])) big = j;
    const double s = align(v[big][k], rows[I + big][1 + k]);
    std::vector<double> G(J);
    for (size_t j = 0; j < J; ++j) {
      // The principal coordinate of a column: its eigenvector component times the root of the
      // eigenvalue, divided by the root of the column's mass. G must be filled for all columns
      // before the objects are placed from it.
      G[j] = s * v[j][k] * std::sqrt(lambda[k]) / std::sqrt(c[j] / N);
      EXPECT_NEAR(rows[I + j][1 + k], G[j] * 1000, 1.0) << "column " << j << " factor " << k;
    }
    double supp = 0, supp_total = 0;
    for (size_t i = 0; i < I; ++i) {
      double f = 0;
      // An object lies at the average of the column points weighted by its row profile, stretched
      // by 1 / sqrt(lambda). The first row adds up to 21, so its first column counts 12 / 21. S1
      // is then placed the same way from the objects, with its own counts as weights, which add up
      // to 28.
      for (size_t j = 0; j < J; ++j) f += CA_ROWS[i][j] / r[i] * G[j];
      f /= std::sqrt(lambda[k]);
      EXPECT_NEAR(rows[i][1 + k], f * 1000, 1.0) << "object " << i << " factor " << k;
      supp += CA_ROWS[i][4] * f;
      supp_total += CA_ROWS[i][4];
    }
    EXPECT_NEAR(rows[I + J][1 + k], supp / supp_total / std::sqrt(lambda[k]) * 1000, 1.0);
  }
  // The golden files work as in the principal components test: setting KOLM_UPDATE_GOLDEN rewrites
  // them from this run before the comparison.
  const std::string golden = std::string(KOLM_FIXTURES) + "/factorial/";
  if (std::getenv("KOLM_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(golden + "ca_report.txt", std::ios::binary) << report_body("ACORR000.TXT");
    std::ofstream(golden + "ca_plane.vnt", std::ios::binary) << read_file(output("shops.vnt"));
  }
  EXPECT_EQ(report_body("ACORR000.TXT"), read_file(golden + "ca_report.txt"));
  EXPECT_EQ(read_file(output("shops.vnt")), read_file(golden + "ca_plane.vnt"));
}

TEST_F(CaTest, CategorialTableGivesTheEigenvaluesOfItsIndicatorCounts) {
  const std::vector<std::vector<double>> codes = {{0, 1}, {2, 0}, {1, 1}, {0, 0}, {2, 1}, {1, 0}, {0, 1}, {2, 1}};
  std::vector<std::vector<double>> indicators;
  // Expands each pair of codes into five 0/1 columns, three for Area followed by two for Owner.
  // The codes {2, 0} become 0 0 1 1 0.
  for (const auto& row : codes) {
    std::vector<double> line(5, 0.0);
    line[static_cast<size_t>(row[0])] = 1;
    line[3 + static_cast<size_t>(row[1])] = 1;
    indicators.push_back(line);
  }
  add_data_set("cats", {variable("Area", CATEGORIAL, {"north", "centre", "south"}),
                        variable("Owner", CATEGORIAL, {"yes", "no"})},
               codes);
  ASSERT_EQ(apply_factorial_request(request(false, {0, 1})), STATUS_OK);
  EXPECT_EQ(factorial().params.ca_mode, CA_MODE_CATEGORIAL);
  EXPECT_EQ(factorial().params.n_active_cols, 5);
  // Two variables with 3 and 2 categories give 5 columns, with the categories of one variable side
  // by side. Column 3 is thus the first category of Owner.
  EXPECT_EQ(factorial().group_sizes[0], 3);
  EXPECT_EQ(column_name(3), "yes");
  FixedCounts categorial;
  categorial.plane = 2;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), categorial), STATUS_OK);

  reset_factorial();
  add_data_set("counts", {variable("north", COUNT), variable("centre", COUNT), variable("south", COUNT),
                          variable("yes", COUNT), variable("no", COUNT)},
               indicators);
  FactorialRequest r = request(false, {0, 1, 2, 3, 4});
  // Tells the engine that the five count columns form two variables, of three and two categories,
  // which it can work out by itself only in the categorial run.
  r.group_sizes = {3, 2};
  ASSERT_EQ(apply_factorial_request(r), STATUS_OK);
  EXPECT_EQ(factorial().params.n_active_groups, 2);
  FixedCounts counted;
  counted.plane = 2;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), counted), STATUS_OK);
  // The sizes must agree before the loop reads both lists with one index.
  ASSERT_EQ(categorial.eigenvalues.size(), counted.eigenvalues.size());
  for (size_t k = 0; k < counted.eigenvalues.size(); ++k)
    EXPECT_NEAR(categorial.eigenvalues[k], counted.eigenvalues[k], 1e-10);
  EXPECT_NEAR(categorial.eigenvalues[0], 1.0, 1e-10);
}

// A column without information must cost one message box, not the analysis. For principal
// components that is a constant column, for correspondences a column of zeros, and each kind has
// its own heading.
TEST_F(CaTest, EmptyColumnsAreReportedAndTheRunGoesOn) {
  struct Case {
    bool pca;
    int heading;
  };
  for (const Case& c : {Case{true, 588}, Case{false, 836}}) {
    SCOPED_TRACE(c.pca ? "principal components" : "correspondences");
    reset_data_sets();
    reset_factorial();
    ui->boxes.clear();
    std::vector<std::vector<double>> rows = CA_ROWS;
    for (auto& row : rows) row[2] = c.pca ? 0.1 : 0.0;  // 0.1 leaves rounding noise in the variance
    std::vector<Variable> vars = count_vars();
    if (c.pca)
      for (Variable& v : vars) v.kind = QUANTITATIVE;
    add_data_set("shops", vars, rows);
    ASSERT_EQ(apply_factorial_request(request(c.pca, {0, 1, 2, 3})), STATUS_OK);
    FixedCounts port;
    port.variables = 1;
    EXPECT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK);
    ASSERT_EQ(ui->boxes.size(), 1u);
    EXPECT_EQ(ui->boxes[0].text.find(message(c.heading)), 0u) << ui->boxes[0].text;
    // The box has to name the column at fault, C3, and no sound neighbour such as C2.
    EXPECT_NE(ui->boxes[0].text.find("C3"), std::string::npos);
    EXPECT_EQ(ui->boxes[0].text.find("C2"), std::string::npos);
  }
}

// Adds nothing to CaTest but a group name of its own for the failure tests, which use its count
// variables.
class FailureTest : public CaTest {};

// Every entry of a folder (hidden temporaries included) with its bytes.
std::map<std::string, std::string> folder_bytes(const TempDir& dir) {
  // The map sorts by file name, so two snapshots compare equal whatever order the system lists the
  // folder in.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    files[entry.path().filename().string()] = read_file(entry.path().string());
  return files;
}

// A write the system refuses part-way, as on a full disk: the file-size limit of this process is
// lowered while the results are written (and put back when the run is over).
class FileSizeLimit {
 public:
  FileSizeLimit() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error instead and the engine's own failure path can be tested.
    // The old handler is kept for the destructor.
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }
  void limit(rlim_t bytes) {
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft one again without special rights.
    rlimit small = saved_;
    small.rlim_cur = bytes;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }

 private:
  rlimit saved_{};
  void (*handler_)(int) = nullptr;
};

TEST_F(FailureTest, UnwritableResultFileFailsWithItsPathAndLeavesNoResult) {
  add_data_set("shops", count_vars(), CA_ROWS);
  ASSERT_EQ(apply_factorial_request(request(false, {0, 1, 2, 3})), STATUS_OK);
  fs::create_directory(output("shops.PCS"));  // a folder where the file should go
  FixedCounts port;
  // The status equals the number of the message for a file that cannot be written; message(62) is
  // checked with its path in a later test.
  EXPECT_EQ(run_factorial(factorial(), run_environment(), port), 62);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(output("shops.PCS")), std::string::npos);
  EXPECT_FALSE(fs::exists(output("shops.tmp")));
  EXPECT_FALSE(fs::exists(output("shops.vnt")));
}

TEST_F(FailureTest, ShortReadsEndTheRunWithoutResults) {
  struct Case {
    const char* what;
    bool short_cache;
    Status status;
    int message_number;
  };
  for (const Case& c : {Case{"cache", true, STATUS_FAIL, 280}, Case{"analysis matrix", false, 622, 622}}) {
    SCOPED_TRACE(c.what);
    reset_data_sets();
    reset_factorial();
    ui->boxes.clear();
    DataSet& ds = add_data_set("shops", count_vars(), CA_ROWS);
    // Leaves 4 of the 6 records in the cache while the data set still says 6, so reading runs out
    // of data part-way.
    if (c.short_cache) fs::resize_file(cache_path(ds), static_cast<std::uintmax_t>(ds.record_size) * 4);
    ASSERT_EQ(apply_factorial_request(request(false, {0, 1, 2, 3})), STATUS_OK);
    FixedCounts port;
    port.saved = 1, port.plane = 1;
    port.before_answer = [](FactorialRun& run) {
      // The buffer is flushed first: bytes still waiting in it would otherwise be written after
      // the cut and could lengthen the file again. The cut then leaves the header and 2 of the 6
      // records, so the failure comes when the matrix is read back.
      std::fflush(run.matrix.get());
      ASSERT_EQ(::ftruncate(fileno(run.matrix.get()), run.header_length + run.record_length * 2), 0);
    };
    EXPECT_EQ(run_factorial(factorial(), run_environment(), port), c.status);
    ASSERT_EQ(ui->boxes.size(), 1u);
    const std::string expected = c.message_number == 622 ? format_message(message(622), output("shops.tmp").c_str())
                                                         : std::string(message(280));
    EXPECT_NE(ui->boxes[0].text.find(expected), std::string::npos) << ui->boxes[0].text;
    EXPECT_FALSE(fs::exists(output("shops.PCS")));
  }
}

TEST_F(FailureTest, CancelledFactorChoiceKeepsTheReportOnly) {
  add_data_set("shops", count_vars(), CA_ROWS);
  ASSERT_EQ(apply_factorial_request(request(false, {0, 1, 2, 3})), STATUS_OK);
  // Result files of an earlier analysis: this run never reaches its own, so they stay as they are.
  std::ofstream(output("shops.vnt")) << "1 1 0 1 0 0\n";
  std::ofstream(output("shops.PCS")) << "earlier";
  FixedCounts port;
  port.cancel = true;
  // The port answers STATUS_CANCELLED but the run returns STATUS_FAIL. What tells a cancelled
  // choice from an error is that no message box appears.
  EXPECT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_FAIL);
  EXPECT_TRUE(ui->boxes.empty());
  // The user saw the report up to the eigenvalues (a copy in the scratch folder) and keeps it.
  EXPECT_EQ(port.shown_report, scratch.file("ACORR000 (copy, deleted at exit).TXT"));
  const std::string report = read_file(output("ACORR000.TXT"));
  // Nothing may be added to the report after the user cancels, so the file equals the copy that
  // was shown, byte for byte.
  EXPECT_EQ(report, read_file(port.shown_report));
  EXPECT_NE(report.find("|  1 |"), std::string::npos);  // the eigenvalue table
  EXPECT_EQ(read_file(output("shops.PCS")), "earlier");
  EXPECT_EQ(read_file(output("shops.vnt")), "1 1 0 1 0 0\n");
  EXPECT_EQ(folder_bytes(out).size(), 3u);  // no temporary left
}

TEST_F(FailureTest, ARunThatFailsLateLeavesTheEarlierResultsAsTheyWere) {
  add_data_set("shops", count_vars(), CA_ROWS);
  ASSERT_EQ(apply_factorial_request(request(false, {0, 1, 2, 3}, {4})), STATUS_OK);
  FixedCounts first;
  first.saved = 2, first.objects = 2, first.variables = 2, first.plane = 2;
  ASSERT_EQ(run_factorial(factorial(), run_environment(), first), STATUS_OK);
  // The snapshot takes in names and bytes, so it shows a changed file, a missing one and a
  // temporary left behind alike.
  const auto earlier = folder_bytes(out);
  ASSERT_EQ(earlier.size(), 4u);  // the report, .PCS, .tmp, .vnt

  struct Case {
    const char* what;
    bool too_many_factors;
    bool write_fails;
    Status status;
  };
  for (const Case& c : {Case{"factor counts beyond the analysis", true, false, STATUS_FAIL},
                        Case{"a write refused after the data pass", false, true, 62}}) {
    SCOPED_TRACE(c.what);
    ui->boxes.clear();
    // Three active columns instead of four: the results would differ from the earlier ones, so a
    // file that was replaced by mistake cannot go unnoticed.
    ASSERT_EQ(apply_factorial_request(request(false, {0, 1, 2}, {3})), STATUS_OK);  // other results
    // Made inside the loop, so the destructor puts the normal limit back at the end of each pass,
    // even if an assertion leaves the test early.
    FileSizeLimit limit;
    FixedCounts port;
    // Three active columns have at most two factors, so 9 saved factors must be refused.
    port.saved = c.too_many_factors ? 9 : 1, port.objects = 1, port.variables = 1, port.plane = 1;
    // The limit is lowered only when the port is asked, since the first data pass has to succeed.
    // From then on no file may grow past 64 bytes, too few for the results.
    if (c.write_fails) port.before_answer = [&](FactorialRun&) { limit.limit(64); };
    EXPECT_EQ(run_factorial(factorial(), run_environment(), port), c.status);
    EXPECT_EQ(ui->boxes.size(), 1u);
    // No new report is left either, unlike after a cancelled choice, where the user keeps it.
    EXPECT_EQ(folder_bytes(out), earlier);
  }
}

TEST_F(FailureTest, AResultFileThatIsAnInputOfTheDataSetIsRefused) {
  DataSet& ds = add_data_set("shops", count_vars(), CA_ROWS);
  out.write("shops.tmp", "the data file itself\n");  // the data were read from the matrix file's name
  ds.data_path = output("shops.tmp");
  ASSERT_EQ(apply_factorial_request(request(false, {0, 1, 2, 3})), STATUS_OK);
  FixedCounts port;
  EXPECT_EQ(run_factorial(factorial(), run_environment(), port), 62);
  ASSERT_EQ(ui->boxes.size(), 1u);
  EXPECT_NE(ui->boxes[0].text.find(format_message(message(62), output("shops.tmp").c_str())), std::string::npos);
  // The folder holds the input file and nothing else, so the refusal comes before a report is left
  // there, and the data are untouched.
  EXPECT_EQ(folder_bytes(out), (std::map<std::string, std::string>{{"shops.tmp", "the data file itself\n"}}));
}

// A negative count is refused before anything is written, with the variable and the record: in a
// COUNT column (objects named by an ID) and in the weight that fills a CATEGORIAL table (objects
// numbered). Should the load's statistics have missed it, the data pass still refuses it.
TEST_F(FailureTest, NegativeCountsAreRefusedBeforeAnyFileIsWritten) {
  struct Case {
    const char* what;
    bool categorial;
    bool stale_minimum;
    std::string variable, label;
    int record;
  };
  // Records count from 1, so rows[3] is reported as record 4. Objects go by their label where a
  // name variable is set, West, and by U and their number where none is, U2.
  const std::vector<Case> cases = {{"count column", false, false, "S1", "West", 4},
                                   {"count column, statistics missed it", false, true, "S1", "West", 4},
                                   {"weight of a categorial table", true, false, "Wgt", "U2", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_data_sets();
    reset_factorial();
    ui->boxes.clear();
    // Each case gets a fresh folder, so the file list at its end holds nothing from the case
    // before.
    TempDir folder;
    FactorialRequest r;
    if (c.categorial) {
      add_data_set("cats",
                   {variable("Area", CATEGORIAL, {"north", "south"}), variable("Owner", CATEGORIAL, {"yes", "no"}),
                    variable("Wgt", QUANTITATIVE)},
                   {{0, 1, 1.0}, {1, 0, -0.5}, {1, 1, 2.0}, {0, 0, 1.0}});
      r = request(false, {0, 1});
      r.weight_var = 2;
    } else {
      std::vector<std::vector<double>> rows;
      for (const auto& counts : CA_ROWS) {
        // The leading 0 fills the place of the Shop variable, whose text comes from the labels. It
        // moves the counts up by one, so S1 is at index 5 both in the rows and in the variables.
        rows.push_back({0});
        rows.back().insert(rows.back().end(), counts.begin(), counts.end());
      }
      rows[3][5] = -2;  // West's supplementary count
      std::vector<Variable> vars = count_vars();
      vars.insert(vars.begin(), variable("Shop", ID));
      DataSet& ds = add_data_set("shops", vars, rows, {"North", "South", "East", "West", "Mall", "Port"});
      // add_data_set() has just computed a minimum of -2 here. Setting it to 0 hides the negative
      // count from a check of the statistics, so that reading the records has to find it.
      if (c.stale_minimum) ds.vars[5].min = 0;
      r = request(false, {1, 2, 3, 4}, {5});
      r.label_var = 0;
    }
    r.output_dir = folder.path().string();
    // A report from before is put in place to show that a refused run neither changes it nor adds
    // one under the next number.
    folder.write("ACORR000.TXT", "an earlier report");
    ASSERT_EQ(apply_factorial_request(r), STATUS_OK);
    FixedCounts port;
    EXPECT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_FAIL);
    ASSERT_EQ(ui->boxes.size(), 1u);
    const std::string expected = format_message(message(568), c.variable.c_str(), c.record, c.label.c_str());
    EXPECT_NE(ui->boxes[0].text.find(expected), std::string::npos) << ui->boxes[0].text;
    EXPECT_EQ(port.available, 0) << "the factor counts are never asked";
    if (c.stale_minimum) continue;  // the files were open by then
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"ACORR000.TXT"});
    EXPECT_EQ(folder.read("ACORR000.TXT"), "an earlier report");
  }
}

TEST_F(FailureTest, RequestChecksCollectEveryFault) {
  add_data_set("shops", count_vars(), CA_ROWS);
  // The request has three separate faults: a COUNT variable in principal components, no output
  // folder, and 7 active objects where the data set has 6. One call must report them all, so that
  // the user can correct them together.
  FactorialRequest r = request(true, {0});  // COUNT is not offered to principal components
  r.output_dir.clear();
  r.n_active_objects = 7;
  EXPECT_EQ(apply_factorial_request(r), STATUS_FAIL);
  const std::string text = diagnostics().text();
  // The reason: principal components take no COUNT variable.
  EXPECT_NE(text.find(format_message(message(1053), "C1")), std::string::npos) << text;
  EXPECT_NE(text.find(message(532)), std::string::npos);
  EXPECT_NE(text.find(message(579)), std::string::npos);
  EXPECT_NE(text.find(std::string(message(618)) + message(621)), std::string::npos);

  // Clears the collected text before the second request, which is judged by its status alone.
  set_message("");
  FactorialRequest mixed = request(false, {0});
  mixed.group_sizes = {3};  // more columns than the table has
  EXPECT_EQ(apply_factorial_request(mixed), STATUS_FAIL);
}

}  // namespace
}  // namespace kolm::test

namespace kolm::test {
namespace {

TEST_F(PcaTest, WaitsWhileAClusteringRuns) {
  add_pca();
  ASSERT_EQ(apply_factorial_request(pca_request()), STATUS_OK);
  FixedCounts port;
  port.saved = 2, port.objects = 2, port.variables = 2, port.plane = 2;
  // Claiming the analysis by hand puts the program in the state of a running clustering without
  // having to run one.
  ASSERT_TRUE(claim_analysis(AnalysisKind::CLUSTERING));
  EXPECT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_FAIL);
  EXPECT_NE(diagnostics().text().find(message(865)), std::string::npos);
  EXPECT_TRUE(port.eigenvalues.empty());  // refused before anything ran
  release_analysis(AnalysisKind::CLUSTERING);
  // The same request and port now succeed, so the refusal neither used up the request nor left a
  // claim behind. The run must also give back its own claim at the end, or every later analysis
  // would be refused.
  EXPECT_EQ(run_factorial(factorial(), run_environment(), port), STATUS_OK);
  EXPECT_EQ(running_analysis(), AnalysisKind::NONE);
}

}  // namespace
}  // namespace kolm::test
