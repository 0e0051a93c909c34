// The clustering run between its worker thread and the GUI thread. The worker never waits for the
// GUI thread except for the class choice: progress lines, the end of the engine stage and the end
// of the run are queued to the GUI thread's event loop, so closing the program can always stop
// and join the worker.

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

#include <system_error>

#include "analyses/analysis_guard.h"
#include "analyses/ui/clustering_dialogs.h"
#include "core/string_table.h"

namespace kolm {

using namespace ng_info_box;

ClusteringSession::ClusteringSession(ClusteringRequest request, EndHandler on_end)
    : request_(std::move(request)), on_end_(std::move(on_end)) {}

ClusteringSession::~ClusteringSession() {
  if (worker_.joinable()) abort();
  if (progress_) progress_->end(DIALOG_CANCEL);
}

void ClusteringSession::post(std::function<void(ClusteringSession&)> task) {
  std::shared_ptr<ClusteringSession> self = shared_from_this();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [self, task = std::move(task)] { task(*self); }, Qt::QueuedConnection);
}

void ClusteringSession::start() {
  std::weak_ptr<ClusteringSession> weak = weak_from_this();
  progress_ = open_ng_info_box([weak] {
    if (std::shared_ptr<ClusteringSession> self = weak.lock()) self->cancel_ = true;
  });
  post([](ClusteringSession& s) { s.launch(); });
}

void ClusteringSession::launch() {
  if (aborted_) return;
  try {
    // The thread refers to the session by address: the GUI thread keeps the session until it has
    // joined the thread (end_run or abort).
    worker_ = std::thread([this] { run_clustering(request_, *this, true); });
  } catch (const std::system_error&) {
    release_analysis(AnalysisKind::CLUSTERING);
    close_progress();
    ClusteringResult result;
    result.message = message(778);
    result.output_dir = request_.output_dir;
    if (on_end_) on_end_(result);
  }
}

void ClusteringSession::abort() {
  aborted_ = true;
  cancel_ = true;
  ClassChoiceAnswer stop;
  stop.kind = ClassChoiceAnswer::CANCEL;
  answer(stop);
  if (worker_.joinable()) worker_.join();
}

void ClusteringSession::answer(ClassChoiceAnswer given) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(std::move(given));
  }
  answered_.notify_one();
}

// ---- called on the worker thread

void ClusteringSession::progress(ProgressLine line, const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_[static_cast<int>(line)] = text;
    if (lines_posted_) return;  // the GUI thread shows the newest texts when it gets there
    lines_posted_ = true;
  }
  post([](ClusteringSession& s) { s.show_progress_lines(); });
}

void ClusteringSession::engine_done() {
  post([](ClusteringSession& s) { s.close_progress(); });
}

ClassChoiceAnswer ClusteringSession::choose_classes(const ClassChoiceState& state) {
  post([state](ClusteringSession& s) { s.present_choice(state); });
  std::unique_lock<std::mutex> lock(mutex_);
  answered_.wait(lock, [this] { return !answers_.empty(); });
  ClassChoiceAnswer given = std::move(answers_.front());
  answers_.pop_front();
  return given;
}

void ClusteringSession::finished(const ClusteringResult& result) {
  post([result](ClusteringSession& s) { s.end_run(result); });
}

// ---- GUI thread

void ClusteringSession::show_progress_lines() {
  std::string lines[3];
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int i = 0; i < 3; ++i) lines[i] = lines_[i];
    lines_posted_ = false;
  }
  if (!progress_) return;
  const int ids[3] = {LINE_1, LINE_2, LINE_3};
  for (int i = 0; i < 3; ++i) progress_->set_text(ids[i], lines[i]);
}

void ClusteringSession::close_progress() {
  if (progress_) progress_->end(DIALOG_CANCEL);
  progress_.reset();
}

void ClusteringSession::end_run(const ClusteringResult& result) {
  if (worker_.joinable()) worker_.join();  // the run has returned or is about to
  close_progress();
  if (!aborted_ && on_end_) on_end_(result);
}

}  // namespace kolm
