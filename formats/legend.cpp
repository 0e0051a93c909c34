#include "formats/legend.h"

#include <cstdio>

#include "formats/variable_kinds.h"
#include "platform/private_file.h"

namespace kolm {

bool write_legend(const std::string& path, const std::vector<LegendVariable>& variables) {
  // The legend lives in the scratch folder: made new and private, never written through a link.
  std::FILE* file = recreate_exclusive_file(path).release();
  if (file == nullptr) return false;
  std::fprintf(file, "%d\n", static_cast<int>(variables.size()));
  for (const LegendVariable& v : variables) {
    std::fprintf(file, "\"%s\" %d", v.long_name.c_str(), v.kind);
    if (v.kind != CATEGORIAL) {
      std::fputc('\n', file);
      continue;
    }
    std::fprintf(file, " %d\n", v.n_classes);
    for (size_t c = 0; c < v.codes.size() && c < v.labels.size(); ++c)
      std::fprintf(file, "\"%s\" \"%s\"\n", v.codes[c].c_str(), v.labels[c].c_str());
  }
  const bool ok = std::ferror(file) == 0;
  return std::fclose(file) == 0 && ok;
}

}  // namespace kolm
