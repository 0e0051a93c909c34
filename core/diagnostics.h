#pragma once
// What a run has to say: the texts of its failures and warnings, joined as the error box shows
// them. Every thread starts with diagnostics of its own, and a run (a command, a kolmbatch verb,
// the clustering worker) may install its own for its duration, so the worker and the GUI thread
// never write into the same text.

#include <string>

namespace kolm {

class Diagnostics {
 public:
  // Both keep the text within MESSAGE_BUFFER_SIZE - 1 characters, cutting what would pass it.
  void set(const std::string& text);
  void append(const std::string& text);
  void clear() { text_.clear(); }
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }

 private:
  std::string text_;
};

// The diagnostics the calling thread's run writes into.
Diagnostics& diagnostics();

// Makes run the calling thread's diagnostics until the scope ends.
class DiagnosticsScope {
 public:
  explicit DiagnosticsScope(Diagnostics& run);
  ~DiagnosticsScope();
  DiagnosticsScope(const DiagnosticsScope&) = delete;
  DiagnosticsScope& operator=(const DiagnosticsScope&) = delete;

 private:
  Diagnostics* previous_;
};

}  // namespace kolm
