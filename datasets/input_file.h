#pragma once
// Opening the files a data set is read from: only regular files (platform/input_file.h), and the
// message that says why another was not read.

#include <string>

#include "platform/input_file.h"

namespace kolm {

// The text for a failed open: "cannot open" or "not a regular file", with the path.
std::string input_open_message(const std::string& path, InputOpen result);

}  // namespace kolm
