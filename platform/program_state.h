#pragma once
// The program's process-wide state: one object holding one part per subsystem (the settings and
// folders, the message table, the open data sets, the factorial set-up, the pane, the editor
// windows, the dialog host...). Each subsystem reaches its part through its own accessor
// (shell(), data_sets(), factorial() ...), so a floor never needs to know the parts above it, and
// reset_program_state() puts every part back to its defaults in one call.
//
// A part is created with its defaults on first use. Parts are reset and destroyed in the reverse
// order of their creation, so a part made later (a dialog's state) goes before the ones it may
// refer to (the data sets it shows).

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace kolm {

class ProgramState {
 public:
  using ResetFn = void (*)(void*);

  ProgramState() = default;
  ProgramState(const ProgramState&) = delete;
  ProgramState& operator=(const ProgramState&) = delete;
  ~ProgramState();

  // The part of type T; a reset assigns T{}.
  template <class T>
  T& part() {
    return part<T>([](void* p) { *static_cast<T*>(p) = T{}; });
  }

  // The part of type T, brought back to its defaults by reset (for parts that own files or
  // windows, or that keep what the process installed once).
  template <class T>
  T& part(ResetFn reset) {
    static const int index = next_index();
    void* object = slots_[static_cast<size_t>(index)].load(std::memory_order_acquire);
    if (object == nullptr) {
      object = create(index, [] { return static_cast<void*>(new T()); },
                      [](void* p) { delete static_cast<T*>(p); }, reset);
    }
    return *static_cast<T*>(object);
  }

  // Every part created so far back to its defaults, the latest first.
  void reset();

 private:
  static constexpr int MAX_PARTS = 64;
  struct Entry {
    int index;
    void (*destroy)(void*);
    ResetFn reset;
  };

  static int next_index();
  void* create(int index, void* (*make)(), void (*destroy)(void*), ResetFn reset);

  std::array<std::atomic<void*>, MAX_PARTS> slots_{};
  std::vector<Entry> order_;  // creation order
  std::mutex lock_;
};

ProgramState& program_state();
void reset_program_state();

}  // namespace kolm
