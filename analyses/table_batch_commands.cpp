/*
 * Turns a request into a command line in a fixed order: data files, variables, then the tail both
 * commands share. Variable indices are 0-based in the requests, so a row_var of 0 is written as
 * "--row 1".
 */
#include "analyses/table_batch_commands.h"

#include "analyses/batch_command.h"

namespace kolm {
namespace {

std::string data_options(const DataSet& set) { return data_file_options(set); }

// A negative weight_var means no weight. with_condition comes from the request's selection, not
// from its text, so an empty condition is still written, and --ids-as-numbers appears just beside
// a condition.
std::string tail_options(int weight_var, const std::string& condition, bool with_condition, bool ids_as_numbers,
                         const std::string& report) {
  std::string line;
  if (weight_var >= 0) line += " --weight " + std::to_string(weight_var + 1);
  if (with_condition) {
    line += " --condition " + shell_word(condition);
    if (ids_as_numbers) line += " --ids-as-numbers";
  }
  return line + " --report " + shell_word(report);
}

}  // namespace

std::string crosstab_batch_command(const CrosstabRequest& r, bool ids_as_numbers, const std::string& report) {
  return "kolmbatch crosstab" + data_options(*r.data_set) + " --row " + std::to_string(r.row_var + 1) + " --col " +
         std::to_string(r.col_var + 1) +
         tail_options(r.weight_var, r.condition_text, r.selected != nullptr, ids_as_numbers, report);
}

std::string correlation_batch_command(const CorrelationRequest& r, bool ids_as_numbers, const std::string& report) {
  return "kolmbatch correl" + data_options(*r.data_set) + " --vars " + number_list(r.vars) +
         tail_options(r.weight_var, r.condition_text, r.selected != nullptr, ids_as_numbers, report);
}

}  // namespace kolm
