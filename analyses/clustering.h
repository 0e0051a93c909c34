#pragma once
// The non-hierarchical clustering: k-means runs from random starts on the object coordinates a
// factorial analysis left in its .PCS file, the crossing of the best runs into stable groups, and
// a Ward hierarchy of those groups consolidated by k-means at every level. Each level is stored
// in the levels file, so that the user can then pick one or more numbers of classes and get the
// report sections, class lists, profiles and plane file for each.
//
// run_clustering runs on whatever thread calls it (the program puts it on a std::thread) and
// talks to the outside only through its ClusteringPort: progress lines, the cancel check, the
// class-choice question and the end outcome. It reads no state that another thread writes while
// it runs: everything it needs is copied into the request, and its failures go to the calling
// thread's diagnostics.

#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "analyses/clustering_membership.h"
#include "core/status.h"
#include "formats/pcs_file.h"

namespace kolm {

// Limits of the run parameters.
constexpr int CLUSTER_MAX_RUNS = 200;
constexpr int CLUSTER_MAX_KEPT = 3;
constexpr int CLUSTER_MIN_CLASSES = 2;
constexpr int CLUSTER_MAX_CLASSES = 100;

// What the set-up dialog (or kolmbatch) gathers, as typed: checked by build_clustering_request.
struct ClusteringSetup {
  std::string pcs_path;
  std::string runs;     // P
  std::string kept;     // Q
  std::string classes;  // k
  int random_start = 0;  // 0: seed 1, same result every time; 1: seed from the clock
};

// A checked request: everything the run needs, copied so that the worker reads no shared state.
struct ClusteringRequest {
  std::string pcs_path;
  std::string output_dir;   // folder of the .PCS file, with its trailing separator
  std::string scratch_dir;  // the levels file and the tree file go here (trailing separator)
  std::string matrix_path;  // the analysis matrix file named at the head of the .PCS file
  std::string plane_path;   // the factorial plane file named there
  int runs = 1;             // P, 1..200
  int kept = 1;             // Q, 1..3
  int classes = 2;          // k, 2..100
  int random_start = 0;
  // Seed for random start 1; negative: the seconds of the clock when the report is created.
  int clock_seconds = -1;
};

// Every check of the set-up, all run: the texts of the failing ones are collected in the calling
// thread's diagnostics (set, not appended) and STATUS_FAIL is returned; on STATUS_OK request is
// filled (scratch_dir from the argument) and the .PCS head has been read and its two paths found
// readable.
Status build_clustering_request(const ClusteringSetup& setup, const std::string& scratch_dir,
                                ClusteringRequest& request);

// The information box about a .PCS file: caption and text. STATUS_OK, or a failure with its text
// in the diagnostics (message 61 when it cannot be opened, 622 when its head is short).
struct PcsInformation {
  std::string caption;
  std::string text;
  PcsHead head;
};
Status read_pcs_information(const std::string& pcs_path, PcsInformation& info);

// Lines of the progress window.
enum ProgressLine : int { PROGRESS_LINE_1 = 0, PROGRESS_LINE_2 = 1, PROGRESS_LINE_3 = 2 };

// What the class-choice dialog is told each time the run asks it.
struct ClassChoiceState {
  int runs = 0;             // P
  int kept = 0;             // Q
  int largest = 0;          // classes of the first stored level: the largest number allowed
  bool single_group = false;  // the runs agree on one stable group: no number can be chosen
  // The choices answered so far: the last one (0 before any) and how it went.
  int last_classes = 0;
  Status last_status = STATUS_OK;
  std::string last_message;   // the failure text of the last choice (empty on success)
  bool any_written = false;   // some choice has written its outputs
  std::string report_path;    // readable now (flushed before each question)
  int report_line = 0;        // editor line argument: the start of the last profile table
  std::string plane_path;     // NGnn.vnt of the last successful choice
  // The objects and their classes of the last successful choice, for making them a variable of
  // the analysed data set.
  std::shared_ptr<const ObjectClasses> membership;
};

struct ClassChoiceAnswer {
  enum Kind { CHOOSE, FINISH, CANCEL } kind = FINISH;
  std::vector<int> classes;  // CHOOSE: numbers of classes, each written in turn
};

// The end of a run.
struct ClusteringResult {
  Status status = STATUS_FAIL;  // STATUS_OK only when no step failed and Cancel was not used
  bool cancelled = false;
  bool report_box = false;      // the report could not be created: a warning box, not an error
  std::string message;          // the failure text (empty on success or cancel)
  std::string report_path;
  std::string output_dir;
  std::vector<int> level_classes;     // number of classes of each stored level, in order
  std::vector<double> level_shares;   // between-class inertia / total inertia of each level
  std::vector<int> written;           // numbers of classes whose outputs were written
  std::vector<std::shared_ptr<const ObjectClasses>> memberships;  // the classes of each, in order
};

// How the run talks to its caller. Every call comes from the run's thread and blocks it.
class ClusteringPort {
 public:
  virtual ~ClusteringPort() = default;
  virtual void progress(ProgressLine line, const std::string& text) = 0;
  // Asked after every k-means step; true stops the run at once (as a cancel).
  virtual bool cancelled() = 0;
  // The engine stage is over: the progress window goes away.
  virtual void engine_done() {}
  // The class choice. Asked first when the hierarchy is stored, then again after the outputs of
  // every CHOOSE answer are written (state tells how they went), until FINISH or CANCEL.
  // CANCEL before any successful choice counts as a cancel of the clustering.
  virtual ClassChoiceAnswer choose_classes(const ClassChoiceState& state) = 0;
  // The run is over; the files are closed. Not called by the engine for a refused start.
  virtual void finished(const ClusteringResult&) {}
};

// Runs the clustering of request. A second clustering or a factorial analysis running at the same
// time is refused (analyses/analysis_guard.h): busy_claimed says the caller already took the
// CLUSTERING claim on its own thread before starting this one; either way the run gives it back
// when it ends.
ClusteringResult run_clustering(const ClusteringRequest& request, ClusteringPort& port,
                                bool busy_claimed = false);

// Where a run leaves the levels file and the tree file (in the scratch folder).
std::string cluster_levels_path(const std::string& scratch_dir);
std::string cluster_tree_path(const std::string& scratch_dir);

// Lines the end of a successful run leaves: in the daily log (one text) and in the output pane
// (one line each).
std::string clustering_log_text(const ClusteringResult& result);
std::vector<std::string> clustering_pane_lines(const ClusteringResult& result);

// The kolmbatch command that replays the run with the numbers of classes chosen.
std::string clustering_batch_command(const ClusteringRequest& request, const std::vector<int>& chosen);

}  // namespace kolm
