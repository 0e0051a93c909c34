#pragma once
// What every verb needs before it runs: the program and scratch folders, the settings that
// change results (language, missing and invalid codes, default classes) and the message table.

#include <string>

namespace kolm::batch {

// False (with the reason on standard error) when the scratch folder is refused, the settings file
// is faulty or the message table cannot be loaded. The scratch folder is removed when the program
// ends.
bool prepare_engine(const std::string& argv0);

// The verb's exit status, or 1 (with the reason on standard error) when what it printed could not
// all be written to standard output.
int finish_output(int status);

// Reads a settings file into shell().settings with the main program's reader; a missing file
// leaves the defaults. False (with the faults on standard error) on a file the main program
// would refuse as well.
bool read_batch_settings(const std::string& path);

}  // namespace kolm::batch
