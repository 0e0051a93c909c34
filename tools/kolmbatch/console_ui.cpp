/*
 * Turns messages into printable lines for standard error and answers message boxes at once, so a
 * box does not wait for a user.
 */
#include "console_ui.h"

#include <algorithm>
#include <cstdio>

#include "core/shown_text.h"


namespace kolm::batch {

std::string console_text(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return escape_controls(text);  // messages quote values, names and paths from the input
}

int ConsoleUi::message_box(const std::string& text, const std::string& caption, unsigned style) {
  std::fprintf(stderr, "%s: %s\n", console_text(caption).c_str(), console_text(text).c_str());
  // The low four bits of style select the buttons, so the other bits are masked off.
  if ((style & 0xF) == BOX_YES_NO) return ANSWER_YES;
  return ANSWER_OK;
}

}  // namespace kolm::batch
