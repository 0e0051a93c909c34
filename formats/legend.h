#pragma once
// The legend that the editor reads next to a data view: the number of variables, then one line per
// variable ("long name" kind), a categorial one followed by its class count and one line per
// category ("code" "label").

#include <string>
#include <vector>

namespace kolm {

struct LegendVariable {
  std::string long_name;
  int kind = 0;
  int n_classes = 0;                 // categorial variables only
  std::vector<std::string> codes;    // categorial variables only, one per category
  std::vector<std::string> labels;
};

// Writes the legend; false when the file cannot be written completely.
bool write_legend(const std::string& path, const std::vector<LegendVariable>& variables);

}  // namespace kolm
