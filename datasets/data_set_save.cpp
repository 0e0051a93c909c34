/*
 * Saves an open data set from its column cache, as delimited text with a parameter file beside it
 * or as a single statistical file, and offers the path, overwrite and closing helpers around that.
 * save_data_set checks the request, puts its options into the data set, and passes it to
 * save_stat_file or write_data_set_files according to the output path. Both write through
 * OutputFile and commit only after the writing succeeded. Failures leave their text in the message
 * buffer and return STATUS_FAIL.
 */
#include "datasets/data_set_save.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/diagnostics.h"
#include "core/fields.h"
#include "core/number_text.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "datasets/data_text_writer.h"
#include "datasets/input_guard.h"
#include "datasets/param_file.h"
#include "datasets/stat_file_writer.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "platform/ui_port.h"

namespace kolm {
namespace {

// Indexed by the delimiter list's position; choice_of_delimiter is the inverse and must keep the
// same order.
constexpr int DELIMITERS[] = {' ', ',', ';'};

// The extension's place in the last component of path, or npos.
size_t extension_at(const std::string& path) {
  // A dot before the last separator belongs to a folder: "out.d/data" has no extension, while
  // "out.d/data.csv" has one at its second dot.
  const size_t dot = path.rfind('.');
  const size_t separator = path.find_last_of("/\\");
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return std::string::npos;
  return dot;
}

// Both bounds are exclusive, so the cast to a 32-bit integer in save_data_set cannot overflow.
// value may have been set even when false is returned.
bool missing_code_value(std::string text, double& value) {
  if (check_number(text, true, 0, 0) != STATUS_OK) return false;
  value = read_real(text);
  // The code is written as a whole number in the data and the description.
  return value > -2147483648.0 && value < 2147483648.0;
}

// An SPSS or Stata file carries its own description: it is written alone.
Status save_stat_file(DataSet& set, const std::string& cache, const SaveRequest& request) {
  OutputFile file;
  if (!file.open(request.output_path)) {
    set_message(format_message(message(62), request.output_path.c_str()));
    return STATUS_FAIL;
  }
  if (!write_stat_file(set, cache, file.get(), request.output_path, request.progress)) return STATUS_FAIL;
  if (!file.commit()) {
    set_message(format_message(message(62), request.output_path.c_str()));
    return STATUS_FAIL;
  }
  if (request.move_paths) {
    set.data_path = request.output_path;
    set.param_path.clear();
  }
  set.saved = true;
  set.names_changed = false;
  return STATUS_OK;
}

}  // namespace

// "a.csv" and "a" both give "a.TXT"; "a.txt" gives "a.TXT1".
std::string parameter_path_for(const std::string& data_path) {
  const size_t dot = extension_at(data_path);
  const std::string stem = dot == std::string::npos ? data_path : data_path.substr(0, dot);
  if (dot != std::string::npos && same_text_nocase(data_path.substr(dot), ".TXT")) return stem + ".TXT1";
  return stem + ".TXT";
}

int delimiter_of_choice(int index) { return index >= 0 && index < 3 ? DELIMITERS[index] : ' '; }

// Any delimiter other than a comma or semicolon, a tab or 0 included, becomes the blank's entry.
int choice_of_delimiter(int delimiter) {
  if (delimiter == ',') return 1;
  if (delimiter == ';') return 2;
  return 0;
}

const char* data_extension_for(int delimiter) { return delimiter == ',' || delimiter == ';' ? "CSV" : "DAT"; }

// Stops at the first fault found. The parsed code is dropped here; save_data_set parses it again
// once the request has passed.
std::string save_request_faults(const SaveRequest& request) {
  if (data_set_at(request.slot) == nullptr) return message(184);
  if (request.output_path.empty()) return format_text("Output file: %s", message(67));
  double value = 0;
  if (!request.missing_code.empty() && !missing_code_value(request.missing_code, value)) return message(410);
  return std::string();
}

Status write_data_set_files(DataSet& set, const std::string& cache, const std::string& data_path,
                            const std::string& param_path, int delimiter, Progress* progress) {
  if (output_over_input(data_path, {&cache}) || output_over_input(param_path, {&cache})) return STATUS_FAIL;
  OutputFile data_file;
  OutputFile param_file;
  if (!data_file.open(data_path)) {
    set_message(format_message(message(62), data_path.c_str()));
    return STATUS_FAIL;
  }
  if (!param_file.open(param_path)) {
    set_message(format_message(message(62), param_path.c_str()));
    return STATUS_FAIL;
  }
  if (!write_data_lines(set, cache, data_file.get(), delimiter, progress)) {
    // write_data_lines sets its own text when the cache fails, the user stops or a value clashes
    // with the missing code, but none when writing to the file fails. The general message fills
    // that gap, which relies on diagnostics having been cleared before the call, as save_data_set
    // does.
    if (diagnostics().empty()) set_message(format_message(message(62), data_path.c_str()));
    return STATUS_FAIL;
  }
  // Comes after the data lines because write_data_lines may widen int_digits and display_width to
  // fit the missing code; the description is written from the variables as that left them.
  write_parameter_text(set, param_file.get(), delimiter);
  std::string failed;
  if (!commit_outputs({&data_file, &param_file}, failed)) {
    set_message(format_message(message(62), failed.c_str()));
    return STATUS_FAIL;
  }
  return STATUS_OK;
}

Status save_data_set(const SaveRequest& request) {
  // Old entries would make write_data_set_files take a failed write for one already explained.
  diagnostics().clear();
  const std::string faults = save_request_faults(request);
  if (!faults.empty()) {
    set_message(faults);
    return STATUS_FAIL;
  }
  DataSet& set = *data_set_at(request.slot);
  const std::string cache = cache_path(set);
  const std::string param = parameter_path_for(request.output_path);
  // The cache holds the values, so a data set may be saved over its own files; never over its cache.
  if (output_over_input(request.output_path, {&cache}) || output_over_input(param, {&cache})) return STATUS_FAIL;
  // A code the writing refuses (a valid value would load back as it) does not stay with the set.
  const double kept_value = set.missing_value;
  const std::int32_t kept_code = set.missing_code;
  if (!request.missing_code.empty()) {
    double value = 0;
    // The result needs no test, since save_request_faults has refused a code that does not parse
    // or is out of range. The cast below drops any fraction.
    missing_code_value(request.missing_code, value);
    set.missing_value = value;
    set.missing_code = static_cast<std::int32_t>(value);
  }
  // Set before the writing, because write_data_lines reads both flags from the data set, not from
  // the request.
  set.headings = request.headings;
  set.quote_ids = request.quote_ids;
  if (is_stat_output(request.output_path)) return save_stat_file(set, cache, request);
  if (write_data_set_files(set, cache, request.output_path, param, request.delimiter, request.progress) != STATUS_OK) {
    set.missing_value = kept_value;
    set.missing_code = kept_code;
    return STATUS_FAIL;
  }
  // Without move_paths the data set still counts as saved but keeps pointing at its earlier files.
  if (request.move_paths) {
    set.data_path = request.output_path;
    set.param_path = param;
  }
  set.saved = true;
  set.names_changed = false;
  return STATUS_OK;
}

bool confirm_overwrite(const std::string& path) {
  if (!file_exists(path)) return true;
  return ui().message_box(format_message(message(321), path.c_str()), "", BOX_YES_NO | BOX_ICON_WARNING) ==
         ANSWER_YES;
}

bool confirm_save_outputs(const std::string& data_path) {
  // Declining the first question ends the check, so the second is not asked.
  return confirm_overwrite(data_path) && confirm_overwrite(parameter_path_for(data_path));
}

// A number is passed over when either file is taken: if the folder holds only "data.TXT", the
// proposal for "data" and "DAT" is "data001.DAT", as "data.DAT" would need that parameter file. A
// folder that cannot be opened yields no names, so the plain name is proposed.
std::string free_save_proposal(const std::string& folder, const std::string& name, const std::string& extension) {
  std::vector<std::string> taken;  // the folder's names, read once
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    taken.push_back(entry.path().filename().string());
  }
  const auto free = [&taken](const std::string& file) {
    return std::none_of(taken.begin(), taken.end(), [&file](const std::string& t) { return same_text_nocase(t, file); });
  };
  std::string proposal;
  for (int n = 0; n <= 999; ++n) {
    const std::string stem = n == 0 ? name : name + format_text("%03d", n);
    proposal = join_path(folder, stem + "." + extension);
    if (free(file_name_of(proposal)) && free(file_name_of(parameter_path_for(proposal)))) break;
  }
  return proposal;  // every number taken: the last one, which the save then asks about
}

void close_data_set(int slot) {
  DataSetsState& state = data_sets();
  // Keeps the count right when the slot is already empty or out of range.
  if (data_set_at(slot) == nullptr) return;
  free_data_set(slot);
  --state.n_open_data_sets;
  // Only closing the current data set clears the choice; no other open one is made current in its
  // place.
  if (state.current_data_set == slot) state.current_data_set = -1;
}

}  // namespace kolm
