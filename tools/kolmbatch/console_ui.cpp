#include "console_ui.h"

#include <cstdio>

namespace kolm::batch {

int ConsoleUi::message_box(const std::string& text, const std::string& caption, unsigned style) {
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  if ((style & 0xF) == BOX_YES_NO) return ANSWER_YES;
  return ANSWER_OK;
}

}  // namespace kolm::batch
