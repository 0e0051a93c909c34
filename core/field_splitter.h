#pragma once
// Splitting data records into fields, with the shared tokenizer's rules, on a fast path for the
// plain lines that make up nearly every data file: a line without quotes, tabs, "#" or control
// line ends is split here without writing into it; any other line goes to split_fields_inplace.

#include <string_view>
#include <vector>

namespace kolm {

// Same result as split_fields_inplace(line, length, max_fields, delimiter, status, out) for
// delimiters other than the blank's "no delimiter" code.
int split_record(char* line, size_t length, int max_fields, int delimiter, std::vector<std::string_view>& out);

}  // namespace kolm
