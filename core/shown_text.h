#pragma once
// Texts that come from input (data values, names, paths, lines of a file) as a terminal shows
// them: control characters escaped, so that a value holding an escape sequence cannot recolour
// the terminal, move its cursor or set its title.

#include <string>
#include <string_view>

namespace kolm {

// Tabs and, with keep_line_breaks (a message, a listing), line breaks stay; every other control
// character (C0, DEL, the C1 range written in UTF-8) becomes \xHH, each byte of a C1 character
// escaped; bytes that are not UTF-8 are escaped too. Other text is unchanged. A single value
// (a name, a code, a path) is shown without keep_line_breaks, so it stays on its line.
std::string escape_controls(std::string_view text, bool keep_line_breaks = true);

}  // namespace kolm
