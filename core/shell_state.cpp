/*
 * Hands out the one ShellState kept in the program state, passes message texts on to the
 * diagnostics, and formats printf-style texts, both public formatters going through vformat.
 */
#include "core/shell_state.h"

#include <cstdarg>

#include "core/diagnostics.h"
#include "platform/program_state.h"

namespace kolm {
namespace {
ShellState& state_instance() { return program_state().part<ShellState>(); }

std::string vformat(const char* format, va_list args) {
  // The measuring call uses up its argument list, so it gets a copy and args stays fresh for the
  // writing call.
  va_list copy;
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed <= 0) return std::string();
  // One byte more for the terminator, dropped again below: "%d" with -998 needs 4 and gets 5.
  std::string out(static_cast<size_t>(needed) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(needed));
  return out;
}
}  // namespace

ShellState& shell() { return state_instance(); }

void reset_shell() { state_instance() = ShellState(); }

void append_message(const std::string& text) { diagnostics().append(text); }

void set_message(const std::string& text) { diagnostics().set(text); }

std::string format_text(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = vformat(format, args);
  va_end(args);
  return out;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string format_message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = vformat(format, args);
  va_end(args);
  return out;
}
#pragma GCC diagnostic pop

}  // namespace kolm
