#pragma once
// The file-type choices of the file choosers, named in the interface language ("TXT files",
// "File TXT") and ending with every file.

#include <initializer_list>
#include <vector>

#include "platform/ui_port.h"

namespace kolm {

// One choice per extension (written without the dot, in any case), in the order given, then
// "All files".
std::vector<FileFilter> file_filters(std::initializer_list<const char*> extensions);

}  // namespace kolm
