#pragma once
// Numbered report files: a table or matrix goes to the first free "<stem>NNN<ext>" of the scratch
// folder (000 to 999, 999 made again when all exist), or to a file the caller names, written
// whole through a temporary.

#include <string>

#include "core/status.h"
#include "platform/output_file.h"

namespace kolm {

// scratch_dir + stem + the first number from 000 whose file does not exist + ext.
std::string next_numbered_path(const std::string& stem, const std::string& ext);

// Writes text to path, or, when path is empty, to next_numbered_path(stem, ext), or, when path
// ends in '/', to the first free stem + NNN + ext of that folder, claimed as the file lands (two
// runs never share a number); written gets the file's path. On failure: message 62 with the path in diagnostics and status 62.
Status write_report_file(const std::string& path, const std::string& stem, const std::string& ext,
                         const std::string& text, std::string& written);

// What a report holds so far, for the editor while the run waits for the user's choice: a
// read-only copy in the scratch folder named like the report with message 924 ("(copy, deleted at
// exit)") before its extension, so that nobody takes it for the report and types notes into it.
std::string report_copy_so_far(OutputFile& report, const std::string& scratch_dir);

// A message as one report line: its text without the line breaks it ends with.
std::string report_line(const std::string& text);

}  // namespace kolm
