#pragma once
// The kolmbatch command line that replays a factorial analysis of the main program: the main
// program writes it in the daily log, so that any run can be repeated without the windows and
// compared file by file.

#include <string>

#include "analyses/factorial_params.h"

namespace kolm {

struct DataSet;

// "kolmbatch pca|ca --param ... --data ... --name ... --out ... --active ..." for the set-up held
// in state on ds (roles as the set-up left them in the variables), before the run; the factor
// counts are added by factors_option once the user has chosen them. Words that a POSIX shell would
// split or expand are put in single quotes.
std::string factorial_batch_command(const FactorialState& state, const DataSet& ds);
std::string factors_option(const FactorialParams& params);

// 1-based numbers in ascending order as kolmbatch lists them: "2-5,8".
std::string number_list(const std::vector<int>& zero_based);
std::string shell_word(const std::string& text);
// " --param FILE --data FILE" for a data set read from files; " --data FILE" alone for a data file
// that describes itself (no parameter file).
std::string data_file_options(const DataSet& set);

}  // namespace kolm
