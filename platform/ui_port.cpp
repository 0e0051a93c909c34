#include "platform/ui_port.h"

#include "platform/program_state.h"

#include <cstdio>
#include <cstdlib>

namespace kolm {
namespace {
struct PlatformState {
  Ui* current = nullptr;
};
// The Ui is installed once by the program (or the test's main): a reset of the program state keeps it.
PlatformState& platform_state() { return program_state().part<PlatformState>([](void*) {}); }
}  // namespace

Ui& ui() {
  Ui* current = platform_state().current;
  if (current == nullptr) {
    std::fputs("internal error: no user interface installed\n", stderr);
    std::abort();
  }
  return *current;
}

void set_ui(Ui* implementation) { platform_state().current = implementation; }

}  // namespace kolm
