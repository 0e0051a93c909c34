/*
 * Picks message 858 for NotRegular and message 61 for every other result, then formats the path
 * into it.
 */
#include "datasets/input_file.h"

#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {
constexpr int NOT_REGULAR_MESSAGE = 858;
}

std::string input_open_message(const std::string& path, InputOpen result) {
  return format_message(message(result == InputOpen::NotRegular ? NOT_REGULAR_MESSAGE : 61), path.c_str());
}

}  // namespace kolm
