#pragma once
// The one quoting rule of the package's text files: parameter files, project files, class lists,
// delimited data files and the comment lines at their head.
//
// Writing: a text that would not read back as one field as it stands is written between double
// quotes, each double quote inside it doubled:
//     Agrees with "more parks"   ->  "Agrees with ""more parks"""
//     Rooms # incl. kitchen      ->  "Rooms # incl. kitchen"
//     (empty)                    ->  ""
// A line end cannot stand inside a line: quote_text writes it as a blank.
//
// Reading (split_fields_inplace for parameter, project and settings files and blank-separated
// data; split_record for comma and semicolon data): a field that opens with a double quote runs to
// the quote that closes it; inside it "" is one double quote, and everything else (blanks, tabs,
// delimiters, '#') is text. Outside quotes '#' starts a comment that runs to the line end and a
// tab is a blank.
//
// Files written before this rule read as they did: their writers put a text between quotes as it
// was, so a file that loaded never held "" or '#' inside a quoted text.

#include <string>
#include <string_view>

namespace kolm {

// text between double quotes, its double quotes doubled (and line ends made blanks).
std::string quote_text(std::string_view text);

// True when text would not read back as one field written bare in a line separated by delimiter
// (' ' for parameter and project files): empty, or holding a tab, a double quote, '#', a line end
// or the delimiter; with blanks separating, a blank anywhere, else a blank in front.
bool needs_quotes(std::string_view text, int delimiter);

// quote_text(text) when needs_quotes(text, delimiter), else text as it is.
std::string quote_if_needed(std::string_view text, int delimiter);

// The text one field written by quote_text stands for: the outer quotes removed and every ""
// made one quote. A field that does not open with a quote is returned as it is.
std::string unquote_text(std::string_view field);

// Where the comment of line starts: its first '#' outside quotes, or npos.
size_t comment_start(std::string_view line);

// text as comment lines: every line (split at "\n", "\r\n" or "\r") that holds something and
// does not already open with '#' (after blanks) gets "# " before it; each line ends with "\n".
// Empty for an empty text.
std::string comment_lines(std::string_view text);

}  // namespace kolm
