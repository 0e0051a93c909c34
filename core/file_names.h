#pragma once
// Numbered names for reports and result files, and the paths stored at the head of the
// clustering input file.

#include <cstdio>
#include <string>

#include "core/status.h"

namespace kolm {

constexpr int MAX_NAME_DIGITS = 8;

// Whether a name (of a data set, an analysis ...) can begin a file name without leading out of
// its folder: not empty, no path separator ('/' or '\\'), no control character,
// no "..", and not made of dots alone.
bool is_plain_name(const std::string& name);
// The refusal of a name that is not plain, in the form of the other data-set name refusals:
// message 186, the name, and what it may not hold.
std::string refused_name_text(const std::string& name);

// Turns path into path + ("-" when n_digits is 2) + n_digits digits + "." + the first three
// characters of extension, taking the first number from 0 whose file does not exist (the last
// one tried when all exist). Returns the number used. n_digits is kept within 1..8.
int unique_file_name(std::string& path, int n_digits, const std::string& extension);

// Where a file named at the head of the .PCS file pcs_path is: the file of the same name in the
// .PCS file's own folder (they are written there together, and move together), else the stored
// path itself. Empty when neither opens.
std::string locate_pcs_member(const std::string& pcs_path, const std::string& stored_path);

// Reads one path from file (the .PCS file file_name): a 16-bit little-endian length that counts
// the terminating zero, then the path and its zero. On success the file's place
// (locate_pcs_member) goes to path_out and the result is STATUS_OK. When the length or the path
// cannot be read, message 622 with file_name is appended to error_text (result 622); when the
// file is found nowhere, message 61 with the stored path (result 61).
int read_pcs_path(std::FILE* file, const std::string& file_name, std::string& path_out,
                  std::string& error_text);

}  // namespace kolm
