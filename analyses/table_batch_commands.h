#pragma once
// The kolmbatch command lines that replay a cross-tabulation or a correlation run of the main
// program, for the daily log.

#include <string>

#include "analyses/correlation.h"
#include "analyses/crosstab.h"

namespace kolm {

// "kolmbatch crosstab --param ... --data ... --row N --col N [--weight N] [--condition TEXT]
// [--ids-as-numbers] --report FILE" (numbers 1-based).
std::string crosstab_batch_command(const CrosstabRequest& request, bool ids_as_numbers, const std::string& report);
std::string correlation_batch_command(const CorrelationRequest& request, bool ids_as_numbers, const std::string& report);

}  // namespace kolm
