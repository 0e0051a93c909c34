#pragma once
// What one clustering run holds from the reading of the .PCS file to the last class choice; shared
// by the engine stage and the writers of the outputs for a chosen number of classes.

#include <cstdint>
#include <string>
#include <vector>

#include "analyses/clustering.h"
#include "formats/pcs_file.h"
#include "formats/pcs_objects.h"
#include "platform/byte_io.h"
#include "platform/output_file.h"

namespace kolm {

// The report: counts its lines, so the editor can be opened at a section.
class ClusterReport {
 public:
  bool open(const std::string& path) { return file_.open(path); }
  void text(const std::string& text);
  // The text and a line break unless it already ends with one.
  void line(const std::string& text = "");
  int lines() const { return lines_; }
  OutputFile& file() { return file_; }

 private:
  OutputFile file_;
  int lines_ = 0;
};

struct ClusteringRun {
  const ClusteringRequest& request;
  ClusteringPort& port;
  ClusterReport report;

  PcsHead head;
  PcsSummary summary;
  PcsObjects objects;            // active then supplementary
  std::vector<double> spreads;   // principal components: standard deviation of every column
  int f = 0;                     // factors used
  std::int64_t active = 0;       // A
  std::int64_t supplementary = 0;  // S
  std::vector<double> g;         // grand centre
  int kept_filled = 0;           // partitions crossed (Q, or fewer when fewer runs were made)

  std::string levels_path;
  std::string tree_path;
  FilePtr levels;
  std::vector<int> level_classes;
  std::vector<double> level_shares;

  // The analysis' total inertia over all its factors, found on the first choice; negative when
  // its files do not give it.
  bool analysis_inertia_read = false;
  double analysis_inertia = -1;

  // Class choices.
  bool precision_set = false;
  int value_digits = 0;
  int value_decimals = 0;
  int profile_line = 0;  // 1-based report line where the last profile table starts
  std::vector<std::uint16_t> last_classes;  // the class of every object at the last choice written

  ClusteringRun(const ClusteringRequest& r, ClusteringPort& p) : request(r), port(p) {}
  std::int64_t objects_total() const { return active + supplementary; }
  const double* coords(std::int64_t o) const { return objects.coords.data() + o * f; }
};

// Writes every output for n classes (report sections, class list and its parameter file, profiles
// and their comma-separated copy, clustering plane file). n is within 2..largest level. A failure
// returns its status with the text in the diagnostics; an output that cannot be written is left
// out and the others are still written where the failure allows.
Status write_class_outputs(ClusteringRun& run, int n);

// The total inertia of the factorial analysis the run clusters: for principal components the
// trace of its matrix from the columns' standard deviations, for correspondences the trace of the
// matrix of row profiles less its trivial eigenvalue, from the analysis matrix file. Negative when
// that file cannot be read.
double analysis_total_inertia(const ClusteringRun& run);

// Pieces of the outputs, for the tests.
std::string asterisk_box(const std::string& text, bool centred);
std::string class_count_blocks(const std::vector<std::int32_t>& counts, const std::vector<double>& masses,
                               std::int64_t objects);
// Index 0..4 into "----", " -- ", " ~~~", " ++ ", "++++".
int profile_symbol(bool pca, double class_value, double overall, double spread);
const char* profile_symbol_text(int index);

}  // namespace kolm
