#pragma once
// The kolmbatch merge script that makes the same data set as a merge of the main program: the
// main program writes it in the daily log after a merge, so the merge can be repeated without the
// windows and compared file by file.

#include <string>

#include "utilities/merge_job.h"

namespace kolm {

// The script (one statement a line, ending with a line end) of a request that run_merge carried
// out: DATASET for every named data set, NAME, then one statement per column in order. Formulas
// are written after the wildcard was replaced and on one line; recodes with their bounds or
// groups and the names of their categories. Empty when the merge cannot be written as a script:
// a named data set that was not read from files, or a text that a script line cannot hold (a
// double quote in a name or path, codes the script cannot give).
std::string merge_batch_script(const MergeRequest& request);

// "kolmbatch merge --script FILE" for a script saved as FILE.
std::string merge_batch_command(const std::string& script_file);

}  // namespace kolm
