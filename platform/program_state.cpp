#include "platform/program_state.h"

#include <cstdio>
#include <cstdlib>

namespace kolm {

ProgramState::~ProgramState() {
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
    void* object = slots_[static_cast<size_t>(it->index)].exchange(nullptr);
    it->destroy(object);
  }
}

int ProgramState::next_index() {
  static std::atomic<int> count{0};
  const int index = count.fetch_add(1);
  if (index >= MAX_PARTS) {
    std::fputs("internal error: too many parts of the program state\n", stderr);
    std::abort();
  }
  return index;
}

void* ProgramState::create(int index, void* (*make)(), void (*destroy)(void*), ResetFn reset) {
  std::lock_guard guard(lock_);
  std::atomic<void*>& slot = slots_[static_cast<size_t>(index)];
  // Another thread may have made it while this one waited.
  if (void* existing = slot.load(std::memory_order_acquire)) return existing;
  void* object = make();
  order_.push_back(Entry{index, destroy, reset});
  slot.store(object, std::memory_order_release);
  return object;
}

void ProgramState::reset() {
  std::vector<Entry> order;
  {
    std::lock_guard guard(lock_);
    order = order_;
  }
  // A part's reset may use other parts (closing a data set's files); none is created or
  // destroyed here, so the slots stay valid.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    it->reset(slots_[static_cast<size_t>(it->index)].load(std::memory_order_acquire));
  }
}

ProgramState& program_state() {
  static ProgramState state;
  return state;
}

void reset_program_state() { program_state().reset(); }

}  // namespace kolm
