/*
 * Turns the levels of a clustering into the text of a tree file and parses such text back. Both
 * directions go label by label and then share by share, in the same order of levels. The numbers
 * of thinned-out labels are not stored, so they come back as 0.
 */
#include "formats/cluster_tree_file.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "core/number_text.h"

namespace kolm {

// With 50 levels every is 2: levels 0, 2 and 4 show their numbers, 1 and 3 a dash.
bool tree_level_labelled(int i, int count) {
  const int every = count < 40 ? 1 : count < 70 ? 2 : 3;
  return i % every == 0;
}

std::string cluster_tree_text(const std::vector<int>& level_classes, const std::vector<double>& shares) {
  const int count = static_cast<int>(level_classes.size());
  std::string text = "1 " + std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i)
    text += tree_level_labelled(i, count) ? std::to_string(level_classes[static_cast<size_t>(i)]) + " " : "- ";
  text += "\npart ";
  char number[64];
  for (double share : shares) {
    // Six decimals are kept, so a share read back may differ slightly from the one written.
    std::snprintf(number, sizeof number, "%f ", share);
    text += number;
  }
  text += "\n";
  return text;
}

bool parse_cluster_tree(const std::string& text, std::vector<int>& labels, std::vector<double>& shares) {
  std::istringstream in(text);
  std::string word;
  long count = 0;
  if (!(in >> word) || word != "1" || !(in >> count) || count < 0 || count > 65535) return false;
  labels.clear();
  shares.clear();
  for (long i = 0; i < count; ++i) {
    if (!(in >> word)) return false;
    if (word == "-") {
      labels.push_back(0);
      continue;
    }
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 10);
    // Text such as "12x" stops strtol early and is refused. A number too large for long is
    // clamped, which the range test catches.
    if (*end != '\0' || n < 1 || n > 65535) return false;
    labels.push_back(static_cast<int>(n));
  }
  if (!(in >> word) || word != "part") return false;
  for (long i = 0; i < count; ++i) {
    if (!(in >> word)) return false;
    double share = 0;
    if (!read_whole_real(word, share)) return false;
    shares.push_back(share);
  }
  return true;
}

}  // namespace kolm
