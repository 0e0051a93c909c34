#include "datasets/stat_file.h"

#include "core/diagnostics.h"

namespace kolm {

// Statistical files are not read yet: nothing is recognised as one.
bool is_stat_file(const std::string&) { return false; }

int describe_stat_file(DataSet&) { return 0; }

int read_stat_file(DataSet&, Progress*) { return -1; }

}  // namespace kolm
