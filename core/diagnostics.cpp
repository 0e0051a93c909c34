#include "core/diagnostics.h"

#include "core/status.h"

namespace kolm {
namespace {

// The thread's own diagnostics and the run's that replaces them while a scope is open.
thread_local Diagnostics own;
thread_local Diagnostics* installed = nullptr;

}  // namespace

void Diagnostics::set(const std::string& text) {
  text_.clear();
  append(text);
}

void Diagnostics::append(const std::string& text) {
  const size_t limit = MESSAGE_BUFFER_SIZE - 1;
  const size_t room = limit > text_.size() ? limit - text_.size() : 0;
  text_.append(text, 0, room);
}

Diagnostics& diagnostics() { return installed != nullptr ? *installed : own; }

DiagnosticsScope::DiagnosticsScope(Diagnostics& run) : previous_(installed) { installed = &run; }

DiagnosticsScope::~DiagnosticsScope() { installed = previous_; }

}  // namespace kolm
