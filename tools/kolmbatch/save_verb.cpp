// kolmbatch save: loads a data set as the load dialog does and saves it as the save dialog does,
// a data file and the parameter file beside it, or an SPSS or Stata file.

#include <cstdio>
#include <filesystem>

#include "console_ui.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/shown_text.h"
#include "core/string_table.h"
#include "datasets/data_set_save.h"
#include "datasets/load_data_set.h"
#include "datasets/stat_file_writer.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

// SPACE, COMMA or SEMICOLON (case ignored); -1 for any other word.
int delimiter_named(const std::string& word) {
  const char* names[] = {"SPACE", "COMMA", "SEMICOLON"};
  for (int i = 0; i < 3; ++i) {
    if (same_text_nocase(word, names[i])) return delimiter_of_choice(i);
  }
  return -1;
}

int save_slot(int slot, const LoadRequest& load, const SaveRequest& save) {
  DataSet& set = *data_set_at(slot);
  const LoadResult result = load_data_set(set, load);
  if (result.outcome == LoadOutcome::DescriptionFaulty) {
    append_message(format_message(message(136), load.param_path.c_str()));
    return buffer_failure();
  }
  if (result.outcome != LoadOutcome::Loaded) return 1;  // already shown on standard error
  ++data_sets().n_open_data_sets;
  show_load_notices(result);
  if (result.data_errors > 0) show_data_errors(set);
  if (save_data_set(save) != STATUS_OK) return buffer_failure();
  std::printf("%s\n", console_text(format_message(message(332), save.output_path.c_str())).c_str());
  return 0;
}

}  // namespace

int run_save(const Arguments& arguments, Progress* progress) {
  Arguments pairs;
  SaveRequest save;
  bool replace = false;
  for (const std::string& a : arguments) {
    if (a == "--replace") replace = true;
    else if (a == "--headings") save.headings = true;
    else if (a == "--quote-ids") save.quote_ids = true;
    else pairs.push_back(a);
  }
  std::vector<std::string> values;
  if (!parse_options(pairs, {"--param", "--data", "--to", "--delimiter", "--missing"}, values)) return 1;
  save.missing_code = values[4];
  save.output_path = values[2];
  save.delimiter = values[3].empty() ? ' ' : delimiter_named(values[3]);
  save.progress = progress;
  if (save.delimiter < 0) {
    std::fprintf(stderr, "kolmbatch: --delimiter takes SPACE, COMMA or SEMICOLON, not %s\n", escape_controls(values[3], false).c_str());
    return 1;
  }
  if (save.output_path.empty()) {
    std::fprintf(stderr, "kolmbatch: --to names the data file to write\n");
    return 1;
  }
  LoadRequest load{values[1], values[0], std::string()};
  load.progress = progress;
  if (!load.data_path.empty()) load.name = std::filesystem::path(load.data_path).stem().string();
  // Saving over the data set's own files is allowed (the cache holds the values), but, as for
  // every verb, an existing file is replaced only when asked.
  // An SPSS or Stata file (.sav, .zsav, .dta) carries its description: no parameter file beside it.
  std::vector<std::string> outputs{save.output_path};
  if (!is_stat_output(save.output_path)) outputs.push_back(parameter_path_for(save.output_path));
  if (!outputs_may_be_written(outputs, {}, replace)) return 1;
  if (!new_data_set_slot()) {
    set_message(message(88));
    return buffer_failure();
  }
  save.slot = data_sets().current_data_set;
  const int status = save_slot(save.slot, load, save);
  reset_data_sets();  // also removes the cache and its views from the scratch folder
  return status;
}

}  // namespace kolm::batch
