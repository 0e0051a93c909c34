#include "console_ui.h"

#include <algorithm>
#include <cstdio>

namespace kolm::batch {

std::string console_text(std::string text) {
  std::replace(text.begin(), text.end(), '\r', '\n');
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

int ConsoleUi::message_box(const std::string& text, const std::string& caption, unsigned style) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), console_text(text).c_str());
  if ((style & 0xF) == BOX_YES_NO) return ANSWER_YES;
  return ANSWER_OK;
}

}  // namespace kolm::batch
