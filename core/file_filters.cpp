/*
 * Pairs each extension's label from the message table with its file pattern for a chooser.
 */
#include "core/file_filters.h"

#include <cctype>
#include <string>

#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {

std::vector<FileFilter> file_filters(std::initializer_list<const char*> extensions) {
  std::vector<FileFilter> filters;
  filters.reserve(extensions.size() + 1);
  for (const char* extension : extensions) {
    std::string upper = extension;
    // toupper is undefined for negative values, which a plain char holding a non-ASCII byte may
    // have, hence the cast.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    filters.push_back({format_message(message(938), upper.c_str()), std::string("*.") + extension});
  }
  filters.push_back({message(939), "*.*"});
  return filters;
}

}  // namespace kolm
