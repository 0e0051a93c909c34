/*
 * Tests an output path against the inputs in turn and stops at the first match, so the message
 * names one input only.
 */
#include "datasets/input_guard.h"

#include "platform/output_file.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {

bool output_over_input(const std::string& output, std::initializer_list<const std::string*> inputs) {
  for (const std::string* input : inputs) {
    if (input == nullptr || !same_file(output, *input)) continue;
    set_message(format_message(message(62), output.c_str()) + message(202) + " " + *input + "\n");
    return true;
  }
  return false;
}

}  // namespace kolm
