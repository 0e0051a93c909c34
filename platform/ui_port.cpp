#include "platform/ui_port.h"

#include <cstdio>
#include <cstdlib>

namespace kolm {
namespace {
struct PlatformState {
  Ui* current = nullptr;
};
PlatformState& platform_state() {
  static PlatformState state;
  return state;
}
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
