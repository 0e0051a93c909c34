// The clustering plane file NGnn.vnt: the factorial plane file with each object's class set to its
// cluster and one supplementary column line per cluster marking the cluster's centre.

#include <cmath>
#include <cstring>
#include <sstream>

#include "analyses/clustering_run.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "formats/cluster_levels_file.h"
#include "platform/input_file.h"
#include "platform/paths.h"

namespace kolm {

namespace {

// Rewrites the factorial plane file for one class level: the second field of each object line
// becomes the object's class, and a line per class centre is added at the end. The header steers
// the rest, giving the number of axes and four line counts, and the input is read once in that
// order. The ok flag carries a bad header or a short read to the end, where the output is
// committed only if every step held.
constexpr int PLANE_READ_LINE = 8192;

std::vector<std::string> blank_fields(const char* line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  std::string word;
  while (in >> word) fields.push_back(word);
  return fields;
}

// Returns false when the input ends before count lines. The buffer must hold PLANE_READ_LINE
// bytes.
bool copy_lines(std::FILE* in, std::FILE* out, long long count, char* buffer) {
  for (long long i = 0; i < count; ++i) {
    if (std::fgets(buffer, PLANE_READ_LINE, in) == nullptr) return false;
    std::fputs(buffer, out);
  }
  return true;
}

}  // namespace

Status write_clustering_plane(ClusteringRun& run, const ClusterLevel& level) {
  const std::string& source_path = run.head.plane_path;
  InputOpen opened = InputOpen::CannotOpen;
  FilePtr in = open_regular_input(source_path, opened);
  if (!in) return STATUS_OK;  // no factorial plane file (or no regular one): no clustering plane file, silently
  const std::string path = join_path(run.request.output_dir, format_text("NG%02d.vnt", level.n));
  OutputFile out;
  if (!out.open(path)) {
    append_message(format_message(message(62), path.c_str()));
    return 62;
  }
  std::vector<char> buffer(PLANE_READ_LINE);
  bool ok = std::fgets(buffer.data(), PLANE_READ_LINE, in.get()) != nullptr;
  const std::vector<std::string> head = ok ? blank_fields(buffer.data()) : std::vector<std::string>{};
  long long n = 0, groups[4] = {0, 0, 0, 0};
  ok = ok && head.size() >= 6;
  if (ok) {
    n = std::atoll(head[0].c_str());
    for (int g = 0; g < 4; ++g) groups[g] = std::atoll(head[static_cast<std::size_t>(g + 1)].c_str());
    ok = n >= 1 && n <= 6 && groups[0] >= 0 && groups[1] >= 0 && groups[2] >= 0 && groups[3] >= 0;
  }
  if (ok) {
    // Only the fourth count grows, because the centres are appended after the last lines it
    // covers: 3 such lines and 5 classes give 8.
    std::fprintf(out.get(), "%s %s %s %s %lld %s\n", head[0].c_str(), head[1].c_str(), head[2].c_str(),
                 head[3].c_str(), groups[3] + level.n, head[5].c_str());
    ok = copy_lines(in.get(), out.get(), n, buffer.data());
  }
  for (long long o = 0; ok && o < groups[0] + groups[1]; ++o) {
    if (std::fgets(buffer.data(), PLANE_READ_LINE, in.get()) == nullptr) {
      ok = false;
      break;
    }
    const std::vector<std::string> fields = blank_fields(buffer.data());
    const int cls = o < static_cast<long long>(level.classes.size()) ? level.classes[static_cast<std::size_t>(o)] : 0;
    std::fprintf(out.get(), "%s %d ", fields.empty() ? "_" : fields[0].c_str(), cls);
    // Fields 0 and 1 are already written; at most 3n more follow, so with n = 2 fields 2 to 7 are
    // copied.
    for (std::size_t i = 2; i < fields.size() && i < static_cast<std::size_t>(3 * n + 2); ++i)
      std::fprintf(out.get(), "%s ", fields[i].c_str());
    std::fputs("\n", out.get());
  }
  ok = ok && copy_lines(in.get(), out.get(), groups[2] + groups[3], buffer.data());
  for (int c = 0; ok && c < level.n; ++c) {
    std::fprintf(out.get(), "clas%02d %d", c + 1, c + 1);
    for (int k = 0; k < n; ++k) {
      // The plane may have more axes than the factors used for clustering; a centre gets 0 on
      // those. A coordinate of -0.5678 becomes -567.
      const double value = k < run.f ? level.centres[static_cast<std::size_t>(c) * run.f + k] * 1000 : 0.0;
      // Thousandths truncated towards 0, held within the 16-bit field the viewer reads.
      std::fprintf(out.get(), " %d", static_cast<int>(std::trunc(std::fmax(-32768.0, std::fmin(32767.0, value)))));
    }
    // With the 2n constants a centre line has 2 + 3n fields, the same layout as a full object
    // line.
    for (int k = 0; k < 2 * n; ++k) std::fputs(" 10", out.get());
    std::fputs("\n", out.get());
  }
  if (!ok || !out.commit()) {
    append_message(format_message(message(689), source_path.c_str()));
    return 689;
  }
  return STATUS_OK;
}

}  // namespace kolm
