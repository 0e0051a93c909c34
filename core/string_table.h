#pragma once
// The message table: every user-visible text of the main program, addressed by number, in the
// current language. Loaded from KOLMSTR.BIN in the program folder.

#include <cstdint>
#include <string>
#include <vector>

#include "core/status.h"

namespace kolm {

constexpr int MESSAGE_COUNT = 1097;  // the program uses message numbers 0 to 1096

// Loads the table for shell().settings.language from program_dir + "KOLMSTR.BIN" and sets
// help_path. A file whose texts carry other printf placeholders than the program passes is refused
// like a damaged one. On failure shows a box captioned "KOLMEN initialization error!" and returns
// STATUS_FAIL.
Status load_string_table();
void free_string_table();
bool string_table_loaded();

// Message N of the loaded table; an empty text when N is out of range or no table is loaded.
const char* message(int n);

}  // namespace kolm
