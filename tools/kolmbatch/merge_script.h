#pragma once
// The merge script of kolmbatch: one statement a line that builds the same merge as the dialog.
//
//   DATASET PARAMFILE DATAFILE          loads a data set; the first is A, the second B, ...
//   NAME newname                        the new data set's name
//   COPY A3 [B1 ...]                    copies of variables of the data sets
//   FORMULA QUANTITATIVE|COUNT DECIMALS "long name" = formula [FOR A2,A5,...]
//   IFVAL "long name"                   then IF ... VAL / ELSE VAL lines, optional
//                                       CATEGORY code "name" lines, and END
//   RECODE A4 "long name" CLASSES n EQUAL_WIDTH|EQUAL_FREQUENCY [WEIGHT A7] [NAMES "n1" ...]
//   RECODE A4 "long name" THRESHOLDS t1 t2 ... [NAMES "n1" ...]
//   RECODE A6 "long name" GROUPS 1,2 / 3 / 4,5 [NAMES "n1" ...]
//   SAVE PARAMFILE DATAFILE             writes the new data set
//
// Blank lines and lines starting with '#' are skipped. Reading the script checks its form only;
// the references, formulas and conditions are checked against the loaded data sets when the
// merge request is built.

#include <string>
#include <vector>

#include "utilities/merge_job.h"

namespace kolm::batch {

enum class StatementKind { Copy, Formula, IfVal, RecodeClasses, RecodeThresholds, RecodeGroups };

struct ScriptStatement {
  StatementKind kind = StatementKind::Copy;
  int line = 0;                         // in the script, from 1
  std::vector<std::string> references;  // COPY: the variables; FOR: the targets; RECODE: the source
  std::string name;
  // FORMULA
  int var_kind = QUANTITATIVE;
  int decimals = 0;
  std::string formula;
  // IFVAL: the lines as typed, from script line `line` + 1 on, and the named categories
  std::string text;
  std::vector<std::string> category_codes, category_names;
  // RECODE
  int n_classes = 0;
  int threshold_type = THRESHOLD_WIDTH;
  std::string weight;  // a reference, or empty
  std::vector<std::string> thresholds;  // as written: checked against the source when it is known
  std::vector<std::vector<std::string>> groups;  // category codes
  std::vector<std::string> names;                // NAMES
};

struct MergeScript {
  std::vector<std::pair<std::string, std::string>> data_sets;  // parameter file, data file
  std::string name;
  std::vector<ScriptStatement> statements;
  std::string save_param, save_data;
};

// Reads the script text. False with "line N: ..." in error.
bool read_merge_script(const std::string& text, MergeScript& script, std::string& error);

// The merge request of the script, for the loaded data sets (named[0] is A, ...). Recodes form
// their classes from the data sets' statistics. False with "line N: " and the message in error.
// column_lines, when given, receives the script line of each column of the request.
bool build_merge_request(const MergeScript& script, const std::vector<DataSet*>& named, MergeRequest& request,
                         std::string& error, std::vector<int>* column_lines = nullptr);

// The script line of a fault the merge itself found in column failed_column (and, for an
// IF ... VAL variable, its line failed_line), or 0 when the result names no column.
int merge_fault_line(const MergeRequest& request, const MergeResult& result, const std::vector<int>& column_lines);

}  // namespace kolm::batch
