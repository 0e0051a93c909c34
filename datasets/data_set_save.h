#pragma once
// Saving and closing open data sets: the engine side of the save dialog, of "save all", "close
// all", projects and the shut-down. A save writes the data file from the cache and the parameter
// file beside it; both land together or neither does, so a failed save leaves the earlier files
// as they were.

#include <string>

#include "core/progress.h"
#include "core/status.h"
#include "datasets/data_set.h"

namespace kolm {

struct SaveRequest {
  int slot = -1;                // the open data set to save
  std::string output_path;      // the data file; the parameter file goes beside it
  int delimiter = ' ';          // ' ', ',' or ';'
  bool headings = false;        // the data set takes both check boxes of the dialog
  bool quote_ids = false;
  std::string missing_code;     // the code written for missing values; empty keeps the data set's
  bool move_paths = false;      // data_path and param_path move to the new files (the short path)
  Progress* progress = nullptr;
};

// The parameter file of a data file: its name with ".TXT", or ".TXT1" when the data file's own
// extension is ".TXT" (case ignored), so that the two never coincide.
std::string parameter_path_for(const std::string& data_path);

// The delimiter list's entries in order (SPACE, COMMA, SEMICOLON) and the character of each.
int delimiter_of_choice(int index);
int choice_of_delimiter(int delimiter);
// "CSV" for a comma or a semicolon, "DAT" for blanks: the extension the dialog proposes.
const char* data_extension_for(int delimiter);

// The checks that the dialog and kolmbatch share, in the dialog's order: a data set chosen
// (message 184), an output file given ("Output file: " and message 67), a missing code that is a
// number (message 410). Empty when the request may run.
std::string save_request_faults(const SaveRequest& request);

// Writes the data file and the parameter file of the request; the data set is then saved. On
// failure nothing is replaced, the text is in message_buffer and STATUS_FAIL is returned (not
// reported: the caller shows it).
Status save_data_set(const SaveRequest& request);

// Writes the data file from the cache and its parameter file, which land together or not at all
// (a full disk on the second leaves both earlier files). On failure the text is in message_buffer
// and STATUS_FAIL is returned. Used by the save and by every command that writes a new data set.
Status write_data_set_files(DataSet& set, const std::string& cache, const std::string& data_path,
                            const std::string& param_path, int delimiter, Progress* progress = nullptr);

// Asks message 321 when path exists; false when the user declines. The file itself is left alone
// until a save replaces it whole.
bool confirm_overwrite(const std::string& path);
// The same for both files a save writes: the data file, then its parameter file.
bool confirm_save_outputs(const std::string& data_path);

// The data file the save commands propose in folder: name.extension, else name001.extension,
// name002... the first whose data file and parameter file both are free. A file whose name
// differs only in case counts as taken: on some systems it is the same file, and on the others
// the user would take one for the other.
std::string free_save_proposal(const std::string& folder, const std::string& name, const std::string& extension);

// Frees the open data set in slot with its scratch files and counts it out. The program's
// close_open_data_set (shell/data_set_closing.h) also clears what the analyses hold of it.
void close_data_set(int slot);

}  // namespace kolm
