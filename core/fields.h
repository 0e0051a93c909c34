#pragma once
// The line tokenizer shared by the settings file, the message file, parameter files and data
// files, and the number checker used on every numeric field and dialog entry.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.h"

namespace kolm {

constexpr int NO_DELIMITER = 257;       // only blanks separate fields, quotes group
constexpr int ODD_QUOTES_STATUS = 30;   // the line holds an odd number of double quotes
constexpr int MAX_LINE = 8192;          // longest line read by read_text_line, line end included

// The message file's quoting, older than the package's rule: a tab is a blank also inside quotes,
// '#' ends the text also inside quotes, and "" is two quotes (an empty text closed, another opened).
enum class QuoteRule { Doubled, Plain };

// Splits line in place (tabs outside quotes become blanks, "" inside quotes one quote: the rule of
// core/quoted_text.h) and stores views into it in out; no allocation once out has grown. Returns the number of fields; sets status to ODD_QUOTES_STATUS on odd quotes.
int split_fields_inplace(char* line, size_t length, int max_fields, int delimiter, int& status,
                         std::vector<std::string_view>& out, QuoteRule rule = QuoteRule::Doubled);

// The same on a copy of line, into the caller's fields.
int split_fields(const std::string& line, int max_fields, int delimiter, int& status,
                 std::vector<std::string>& fields);

// Spreadsheet variant: quotes stay in the fields, tabs are kept, the lone-blank field at the line
// end counts for every delimiter but blank; with hash_is_text "#" is text and the result is -1
// for a line that held one. The fields go to the caller's fields.
int split_fields_keep_quotes(const std::string& line, int max_fields, int delimiter, int& status,
                             bool hash_is_text, std::vector<std::string>& fields);

// Reads one line of at most MAX_LINE - 1 characters (a longer line is returned in pieces),
// without its line end ("\n", "\r\n" or "\r\n" cut at the piece end). False at end of file.
bool read_text_line(std::FILE* file, std::string& line);

// Returns STATUS_OK, STATUS_BAD_NUMBER, or 0 for a blank text. Trims text in place.
// real: digits, '.', '+', '-', 'E', 'e' allowed, else digits and signs. With min or max not 0 the
// converted value must lie in [min, max].
Status check_number(std::string& text, bool real, double min, double max);

// Removes blanks at both ends; with blanks_to_underscores every inner blank becomes '_'.
std::string& trim_text(std::string& text, bool blanks_to_underscores);

}  // namespace kolm
