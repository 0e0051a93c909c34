#pragma once
// Opening the files a data set is read from. Only regular files are read: a FIFO would make the
// reader wait for a writer for ever, and a device such as /dev/zero never ends.

#include <cstdio>
#include <string>

namespace kolm {

enum class InputOpen { Opened, CannotOpen, NotRegular };

// Opens path for reading when it is a regular file; otherwise returns nullptr and says why in
// result. The open itself never waits, and the kind is taken from the opened descriptor, so the
// file cannot be swapped for another between the check and the reading.
std::FILE* open_input_file(const std::string& path, InputOpen& result);

// Whether path could be opened for reading now; result as above.
InputOpen check_input_file(const std::string& path);

// The text for a failed open: "cannot open" or "not a regular file", with the path.
std::string input_open_message(const std::string& path, InputOpen result);

}  // namespace kolm
