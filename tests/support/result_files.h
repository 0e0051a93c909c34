#pragma once
// Comparison of the binary result files of a factorial analysis (the .PCS file and the analysis
// matrix file) field by field: texts, counts and paths must be equal, doubles may differ by a
// relative tolerance, so the same run on another compiler or processor still matches.

#include <string>

namespace kolm::test {

struct BinaryDifference {
  bool same = true;
  std::string where;  // the first field that differs, for the failure message
};

// `placeholder` stands in the expected file for `out_dir` in the actual paths it stores.
BinaryDifference compare_pcs_files(const std::string& expected, const std::string& actual,
                                   const std::string& out_dir, const std::string& placeholder,
                                   double tolerance);
// The matrix file's layout follows from its .PCS file (the group sizes of a table of counts).
BinaryDifference compare_matrix_files(const std::string& expected, const std::string& actual,
                                      const std::string& pcs_path, double tolerance);

}  // namespace kolm::test
