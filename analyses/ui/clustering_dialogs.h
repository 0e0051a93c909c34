#pragma once
// The dialogs of the clustering: the set-up "NongerBox", the progress window "NGInfoBox" and the
// class-choice dialog "Nonger1Box"; and the bridge through which the run on its worker thread
// talks to them on the GUI thread.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "analyses/clustering.h"
#include "platform/dialog.h"

namespace kolm::nonger_box {

enum : int {
  PCS_LABEL = 900,
  PCS = 901,
  CHOOSE_PCS = 912,
  INFO = 917,
  RUNS_LABEL = 904,
  RUNS = 905,
  KEPT_LABEL = 906,
  KEPT = 907,
  CLASSES_LABEL = 908,
  CLASSES = 909,
  RANDOM_LABEL = 910,
  RANDOM = 911,
  OK_BUTTON = 4464,
  CANCEL_BUTTON = 4465,
  HELP_BUTTON = 916,
};

constexpr int HELP_TOPIC = 2026;
constexpr int CANCELLED = 5;  // the dialog's result when the user gives up

}  // namespace kolm::nonger_box

namespace kolm::nonger1_box {

enum : int {
  TEXT = 921,
  TREE = 925,
  CLASSES_LABEL = 927,
  CLASSES = 928,
  APPLY = 929,
  VIEWER = 924,
  REPORT = 926,
  FINISH = 930,
  ADD_CLASSES = 931,  // the classes as a variable of the analysed data set
  CANCEL_BUTTON = 923,
};

}  // namespace kolm::nonger1_box

namespace kolm::ng_info_box {

enum : int { LINE_1 = 935, LINE_2 = 936, LINE_3 = 937, CANCEL_BUTTON = 939 };

}  // namespace kolm::ng_info_box

namespace kolm {

// The set-up for command 15: DIALOG_OK with the checked request, or nonger_box::CANCELLED.
// The fields start from typed, which takes what was typed when the set-up is confirmed.
int run_nonger_box(ClusteringSetup& typed, ClusteringRequest& request);

// The progress window, modeless; on_cancel runs when the user presses Cancel or closes it.
std::shared_ptr<Dialog> open_ng_info_box(std::function<void()> on_cancel);

// The class-choice dialog's text before any choice, and after a choice of n classes succeeded.
std::string class_choice_text(const ClassChoiceState& state);
std::string class_written_text(int n);

// The tree display's argument vector: the program, the tree file of the scratch folder and the
// language.
std::vector<std::string> tree_display_arguments(const std::string& scratch_dir);
// Starts the tree display unless one runs already (it holds "Graphic_is_running" and follows the
// files of the new run); a missing program fails silently.
void start_tree_display(const std::string& scratch_dir);

// One clustering run seen from the GUI thread: the progress window, the class-choice dialog, and
// the worker thread's port. The run calls the port on its own thread; every call that shows
// something is handed to the GUI thread's event loop, and the class choice waits for the answer
// the dialog gives there.
class ClusteringSession : public ClusteringPort, public std::enable_shared_from_this<ClusteringSession> {
 public:
  // Called on the GUI thread when the run has ended and its thread has been joined.
  using EndHandler = std::function<void(const ClusteringResult&)>;

  ClusteringSession(ClusteringRequest request, EndHandler on_end);
  ~ClusteringSession() override;

  // GUI thread: opens the progress window and starts the worker from the event loop, so that
  // the window is up first. A thread that cannot be started ends the run with message 778.
  void start();
  // GUI thread: stops the run as Cancel would and waits for its thread (the program is closing).
  void abort();
  bool running() const { return worker_.joinable(); }
  std::shared_ptr<Dialog> progress_dialog() const { return progress_; }

  // ClusteringPort, called on the worker thread.
  void progress(ProgressLine line, const std::string& text) override;
  bool cancelled() override { return cancel_.load(); }
  void engine_done() override;
  ClassChoiceAnswer choose_classes(const ClassChoiceState& state) override;
  void finished(const ClusteringResult& result) override;

 private:
  void launch();
  void post(std::function<void(ClusteringSession&)> task);
  void answer(ClassChoiceAnswer answer);
  void show_progress_lines();
  void close_progress();
  void present_choice(const ClassChoiceState& state);
  bool choice_event(Dialog& dialog, const DialogEvent& event);
  void apply_choice(Dialog& dialog);
  void add_classes();
  void set_wait(bool on);
  void end_run(const ClusteringResult& result);

  ClusteringRequest request_;
  EndHandler on_end_;
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  bool aborted_ = false;  // GUI thread: the program is closing, nothing more is shown

  std::mutex mutex_;  // guards the fields below it
  std::condition_variable answered_;
  std::deque<ClassChoiceAnswer> answers_;
  std::string lines_[3];
  bool lines_posted_ = false;

  // GUI thread only.
  std::shared_ptr<Dialog> progress_;
  Dialog* choice_dialog_ = nullptr;
  bool choice_over_ = false;
  bool worker_busy_ = false;  // an answer was given and the run has not asked again yet
  bool wait_cursor_ = false;
  ClassChoiceState state_;
};

class MainWindow;
// Registers command 15 (the clustering) with the main window.
void install_clustering_commands(MainWindow& window);

// Process-wide state of the clustering dialogs: the set-up's .PCS path and the running session.
struct ClusteringUiState {
  ClusteringSetup typed;            // the set-up's fields as last confirmed, kept between runs
  std::string factorial_pcs_seen;   // the last factorial analysis's .PCS when the set-up last opened
  std::shared_ptr<ClusteringSession> session;
};
ClusteringUiState& clustering_ui();
// Stops a running clustering (as Cancel) and forgets the state.
void reset_clustering_ui();

}  // namespace kolm
