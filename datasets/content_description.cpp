/*
 * Recognises data files that describe themselves, fills a DataSet from their content and writes
 * that description back as parameter text. Both the kind test and the describing step ask for a
 * statistical file first, so a file that passes both tests counts as statistical. For writing, the
 * parameter writer's text is fetched whole, then copied line by line with further statements put
 * in before the delimiter line.
 */
#include "datasets/content_description.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/shell_state.h"
#include "core/status.h"
#include "core/string_table.h"
#include "datasets/param_file.h"
#include "datasets/report.h"
#include "datasets/stat_file.h"
#include "platform/output_file.h"

namespace kolm {
namespace {

constexpr int DESCRIBED_FROM_MESSAGE = 980;  // file

// The parameter writer's text, to be completed with what only these files need.
std::string parameter_text(const DataSet& set) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> scratch(std::tmpfile(), &std::fclose);
  if (!scratch) return std::string();
  write_parameter_text(set, scratch.get(), set.delimiter);
  std::string text;
  if (std::fflush(scratch.get()) != 0) return text;
  // The stream stands at its end after the writing, and C wants a flush or a repositioning before
  // a stream just written is read.
  std::rewind(scratch.get());
  char block[8192];
  for (size_t n; (n = std::fread(block, 1, sizeof block, scratch.get())) > 0;) text.append(block, n);
  return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

ContentKind content_kind(const std::string& path) {
  if (is_stat_file(path)) return ContentKind::Statistical;
  if (is_headed_text(path)) return ContentKind::HeadedText;
  return ContentKind::None;
}

int describe_data_file(const std::string& path, ContentDescription& description, Progress* progress) {
  description = ContentDescription();
  description.set.data_path = path;
  if (is_stat_file(path)) {
    description.kind = ContentKind::Statistical;
    // Every status but STATUS_OK becomes STATUS_FAIL here.
    return describe_stat_file(description.set) == STATUS_OK ? STATUS_OK : STATUS_FAIL;
  }
  // Any other file is taken for a headed text, so that the reason it is not one can be told.
  description.kind = ContentKind::HeadedText;
  return describe_headed_text(description.set, description.sample, progress);
}

void write_description_text(const DataSet& set, std::FILE* out) {
  const std::string text = parameter_text(set);
  std::fprintf(out, "# %s\n", format_message(message(DESCRIBED_FROM_MESSAGE), set.data_path.c_str()).c_str());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // Each line keeps its newline: "A\nB" gives "A\n" from 0 to 2, then "B" from 2 to 3.
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    at = end;
    // With position 0, rfind can match only at the line's start. A text without such a line gets
    // none of the statements below.
    if (line.rfind("FIELD_DELIMITER", 0) != 0) {
      std::fputs(line.c_str(), out);
      continue;
    }
    // Statements the writer of our own files never needs, before the delimiter they qualify.
    if (set.decimal_comma) std::fputs("DECIMAL_COMMA YES\n", out);
    if (set.labels_in_data) std::fputs("LABELS_IN_DATA YES\n", out);
    for (const std::string& missing : set.missing_texts) std::fprintf(out, "MISSING_TEXT %s\n", quoted(missing).c_str());
    // The keyword's 15 characters exceed the padding of 11, so just the two blanks separate it
    // from TABULATOR.
    if (set.delimiter == '\t') std::fprintf(out, "%-11s  TABULATOR\n", "FIELD_DELIMITER");
    else std::fputs(line.c_str(), out);
  }
}

bool write_description_file(const DataSet& set, const std::string& path) {
  OutputFile file;
  bool ok = file.open(path);
  if (ok) {
    write_description_text(set, file.get());
    // A failed open and a failed commit both end in message 62.
    ok = file.commit();
  }
  if (!ok) {
    set_message(format_message(message(62), path.c_str()));
    report_failure(STATUS_FAIL);
  }
  return ok;
}

}  // namespace kolm
