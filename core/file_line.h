#pragma once
// One line of a text file, as an error box quotes it: "the line reads ...".

#include <string>

namespace kolm {

// The text of line `line` (1 = first) of the file, without its line end, its control characters
// escaped and cut to a box's width; empty when the file cannot be read or is shorter.
std::string quoted_file_line(const std::string& path, int line);

}  // namespace kolm
