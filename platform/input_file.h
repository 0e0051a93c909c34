#pragma once
// Opening the files a program reads. Only regular files are read: a FIFO would make the reader
// wait for a writer for ever, a device such as /dev/zero never ends, and a folder has no bytes.

#include <cstdio>
#include <string>

#include "platform/byte_io.h"

namespace kolm {

enum class InputOpen { Opened, CannotOpen, NotRegular };

// Opens path for reading when it is a regular file; otherwise returns nullptr and says why in
// result. The open itself never waits, and the kind is taken from the opened descriptor, so the
// file cannot be swapped for another between the check and the reading.
std::FILE* open_input_file(const std::string& path, InputOpen& result);

// Whether path could be opened for reading now; result as above.
InputOpen check_input_file(const std::string& path);

// open_input_file with the large buffer of open_file, for sequential reading.
FilePtr open_regular_input(const std::string& path, InputOpen& result);

}  // namespace kolm
