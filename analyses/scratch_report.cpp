/*
 * Picks the destination of a report from the form of the path given, writes the text there and
 * hands back the path used, on failure too. Scratch reports are written straight to a numbered
 * file, while the two other forms go through OutputFile and count as done once commit succeeds.
 */
#include "analyses/scratch_report.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/output_file.h"
#include "platform/private_file.h"

namespace kolm {

std::string next_numbered_path(const std::string& stem, const std::string& ext) {
  std::string path;
  for (int n = 0; n <= 999; ++n) {
    path = shell().scratch_dir + stem + format_text("%03d", n) + ext;
    std::error_code error;
    // The link itself is examined, not its target, so a dangling link also counts as a taken
    // number.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return path;
  }
  return path;  // every number taken: 999 is made again
}

std::string report_copy_so_far(OutputFile& report, const std::string& scratch_dir) {
  constexpr int COPY_MARK_MESSAGE = 924;
  return readable_copy(report, scratch_dir, message(COPY_MARK_MESSAGE));
}

// Breaks inside the text stay: "a\nb\r\n" gives "a\nb", and a text of breaks alone gives an empty
// one.
std::string report_line(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r')) --end;
  return text.substr(0, end);
}

Status write_report_file(const std::string& path, const std::string& stem, const std::string& ext,
                         const std::string& text, std::string& written) {
  const Status failed = static_cast<Status>(62);
  if (path.empty()) {
    written = next_numbered_path(stem, ext);
    // A scratch file is never opened through what is already there; 999 is replaced as a whole.
    FilePtr file = recreate_exclusive_file(written);
    // The flush brings out errors that buffering would hide, such as a full disk, before success
    // is returned.
    const bool ok = file && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                    std::fflush(file.get()) == 0;
    if (ok) return STATUS_OK;
  } else if (path.back() == '/') {
    // The next free number of that folder, taken only when the report lands there.
    OutputFile file;
    // The && order matters: a short write stops the chain before commit.
    const bool ok = file.open_numbered(path + stem, 3, ext) &&
                    std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() && file.commit();
    written = file.path();
    if (ok) return STATUS_OK;
  } else {
    written = path;
    OutputFile file;
    if (file.open(path) && std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() && file.commit())
      return STATUS_OK;
  }
  set_message(format_message(message(62), written.c_str()));
  return failed;
}

}  // namespace kolm
