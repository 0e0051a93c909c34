#pragma once
// Loading a data set: the engine side of the load dialog, as a plain request so that the dialog
// and the batch front run the same steps and produce the same messages and files.

#include <functional>
#include <string>
#include <vector>

#include "core/progress.h"
#include "datasets/data_set.h"

namespace kolm {

struct ContentDescription;

struct LoadRequest {
  std::string data_path;
  std::string param_path;  // empty: the data file describes itself (content_description.h)
  std::string name;
  // Told true just before the data are read and false right after (the dialog's "reading" label).
  std::function<void(bool)> reading_data{};
  // Told how far the reading is; may stop it (not owned).
  Progress* progress = nullptr;
  // Without a parameter file: the description made beforehand from the data file's content (the
  // load dialog's preview, perhaps changed by the user), used when it is of data_path; otherwise the
  // file is described afresh (not owned).
  const ContentDescription* description = nullptr;
};

enum class LoadOutcome {
  EntriesRefused,     // an entry is empty or unusable; texts in message_buffer, reported
  DescriptionFaulty,  // the description has errors; texts in message_buffer, not reported
  NotRead,            // the description or the data could not be read; reported
  Loaded,             // data_errors tells whether the error listing has entries
};

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::NotRead;
  int first_error_line = 0;  // DescriptionFaulty: the line to show first
  int data_errors = 0;       // Loaded: errors written to the error listing
  // Loaded from a statistical file described by itself: what the mapping changed or decided
  // (renamed variables, dates read as days ...), one line each.
  std::vector<std::string> notices;
};

// Fills data_set (a fresh slot) from the request: checks the three entries, reads the description
// (a dictionary when its first line begins with "[Dictionary]", else a parameter file; without a
// parameter file, the one the data file's content gives) and reads the data into the cache. On Loaded, saved is set; the caller counts the data set in.
LoadResult load_data_set(DataSet& data_set, const LoadRequest& request);

// The question asked after a load with faulty data: beep, then a yes/no box (message 140 with
// the data file and the listing). Returns the listing's path on "Yes" (the caller opens it in
// the editor), else an empty text.
std::string offer_error_listing(const DataSet& data_set);

}  // namespace kolm
