#pragma once
// Splitting data records into fields.
//
// Comma and semicolon: every delimiter ends a field, so an empty field (two delimiters in a row,
// or blanks only between them) is a field of its own and reads as a missing value; a field may be
// quoted, and "" inside quotes is one quote character. Blanks before a field are skipped, blanks
// after it kept; a tab counts as a blank; "#" outside quotes ends the record (the quoting rule of
// core/quoted_text.h). A line with nothing but blanks has no field.
//
// Tab (the parameter file's TABULATOR): as comma and semicolon, the tab being the delimiter and
// the only character that separates; blanks around a field are treated as with a comma.
//
// Blank (also the parameter file's TAB): the shared tokenizer's rules, a run of blanks being one
// separator.

#include <string_view>
#include <vector>

namespace kolm {

// Splits line (which may be changed in place: tabs, doubled quotes) into at most max_fields
// views into it. Returns the number of fields.
int split_record(char* line, size_t length, int max_fields, int delimiter, std::vector<std::string_view>& out);

}  // namespace kolm
