#pragma once
// The legend the main program writes next to a data view: the number of variables, then one line per
// variable ("long name" kind); a CATEGORIAL variable's line adds its class count and is followed by one
// line per category ("code" "label").

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace didovida {

inline constexpr int KIND_CATEGORIAL = 4;
// Sanity limits: a legend past them is damaged, not large.
inline constexpr int MAX_LEGEND_VARIABLES = 100000;
inline constexpr int MAX_LEGEND_CATEGORIES = 100000;

struct LegendVariable {
  std::string name;
  int kind = 0;
  int n_classes = 0;  // CATEGORIAL variables only
  std::vector<std::pair<std::string, std::string>> categories;  // code, label
};

struct Legend {
  std::vector<LegendVariable> variables;
};

// "data.bin.dat" -> "data.bin.leg": the last three characters replaced by "leg".
std::string legend_path_for(const std::string& data_path);

// Reads a legend; on failure returns false with a one-line reason (and the line number) in error.
bool read_legend(const std::string& path, Legend& legend, std::string& error);
bool parse_legend(std::string_view text, Legend& legend, std::string& error);

// The label of a category code of a CATEGORIAL variable (codes compared without regard to case,
// blanks around the cell ignored); nullptr when the variable has no such code.
const std::string* category_label(const LegendVariable& variable, std::string_view code);

}  // namespace didovida
