#pragma once
// The text of a cross-tabulation report: the count section with its chi-square test and, with a
// weight, the weighted section with its own test.

#include <string>

#include "analyses/crosstab.h"

namespace kolm {

std::string crosstab_report_text(const CrosstabRequest& request, const CrosstabResult& result);

// Writes the report to request.report_path, or to the next free "CROSS%03d.TXT" of the scratch
// folder; result.report_path names it. On failure message 62 and status 62.
Status write_crosstab_report(const CrosstabRequest& request, CrosstabResult& result);

// The lines of one table (exposed for tests): the heading, and per printed row the asterisk line
// and the value, row-percentage and column-percentage lines, the totals row last.
std::string crosstab_table_text(const DataSet& set, const CrosstabRequest& request, const CrosstabTable& table,
                                bool weighted);

}  // namespace kolm
