/*
 * Takes a load request through entry checks, description and data, in that order, with one DataSet
 * filled along the way. check_entries copies over only the entries it accepts; then either the
 * parameter file or the data file's own content supplies the description that the data readers
 * work from. The result starts as NotRead, so a step whose failure is already reported just
 * returns it. Fields measured while describing the content are passed on to read_data_file by
 * pointer.
 */
#include "datasets/load_data_set.h"

#include <cctype>
#include <cstdio>

#include "datasets/content_description.h"
#include "datasets/data_reader.h"
#include "datasets/dictionary_reader.h"
#include "datasets/input_file.h"
#include "datasets/param_file.h"
#include "datasets/report.h"
#include "datasets/stat_file.h"
#include "platform/ui_port.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "core/diagnostics.h"
#include "core/file_names.h"

namespace kolm {
namespace {

bool ends_with_nocase(const std::string& text, const std::string& tail) {
  // Without this test the unsigned subtraction below would wrap round for a text shorter than
  // tail.
  if (text.size() < tail.size()) return false;
  return same_text_nocase(text.substr(text.size() - tail.size()), tail);
}

constexpr int NEEDS_PARAMETERS_MESSAGE = 975;  // file

bool describes_itself(const std::string& data_path, const LoadRequest& request) {
  // A description already made for this very path settles the question before content_kind is
  // asked.
  if (request.description != nullptr && request.description->set.data_path == data_path) return true;
  return content_kind(data_path) != ContentKind::None;
}

// The description a self-describing data file gives; false when it cannot be made (reported).
bool take_content_description(DataSet& set, const LoadRequest& request, ContentDescription& made,
                              const MeasuredFields*& measured) {
  const ContentDescription* description = request.description;
  if (description == nullptr || description->set.data_path != set.data_path) {
    if (describe_data_file(set.data_path, made, request.progress) != STATUS_OK) return false;
    description = &made;
  }
  // The assignment below replaces the whole set, so the name and is_csv that check_entries stored
  // are kept aside and put back.
  const std::string name = set.name;
  const bool is_csv = set.is_csv;
  set = description->set;
  set.name = name;
  set.is_csv = is_csv;
  set.param_path.clear();
  set.cache_name.clear();
  if (description->kind == ContentKind::HeadedText && description->sample.measured_complete) {
    // Points into the request's description or into made, so whichever it is must stay alive until
    // read_data_file is done; made therefore belongs to the caller.
    measured = &description->sample.measured;
  }
  return true;
}

// Goes on to the other entries after one fails, so that a single attempt gathers the messages for
// all three.
bool check_entries(DataSet& set, const LoadRequest& request) {
  bool ok = true;
  if (request.data_path.empty()) {
    append_message(format_text("%s%s", message(525), message(67)));
    ok = false;
  } else if (const InputOpen check = check_input_file(request.data_path); check != InputOpen::Opened) {
    append_message(input_open_message(request.data_path, check));
    ok = false;
  } else {
    set.data_path = request.data_path;
    set.is_csv = ends_with_nocase(request.data_path, "CSV");
  }
  if (request.param_path.empty()) {
    // A file that describes itself needs no parameter file.
    if (set.data_path.empty() || !describes_itself(set.data_path, request)) {
      append_message(format_text("%s%s", message(526), message(67)));
      if (!set.data_path.empty()) append_message(format_message(message(NEEDS_PARAMETERS_MESSAGE), set.data_path.c_str()));
      ok = false;
    }
  } else if (const InputOpen check = check_input_file(request.param_path); check != InputOpen::Opened) {
    append_message(input_open_message(request.param_path, check));
    ok = false;
  } else {
    set.param_path = request.param_path;
  }
  if (request.name.empty()) {
    append_message(message(187));
    ok = false;
  } else if (find_data_set(request.name) >= 0) {
    append_message(format_message(message(185), request.name.c_str()));
    ok = false;
  } else if (request.name.size() > MAX_DATA_SET_NAME) {
    // The name labels files and pickers with room for 19 characters.
    append_message(format_text("%s %s (max. %d)\n", message(186), request.name.c_str(), MAX_DATA_SET_NAME));
    ok = false;
  } else if (!is_plain_name(request.name)) {
    append_message(refused_name_text(request.name));  // it names the cache and the result files
    ok = false;
  } else {
    set.name = request.name;
  }
  return ok;
}

}  // namespace

LoadResult load_data_set(DataSet& set, const LoadRequest& request) {
  LoadResult result;
  diagnostics().clear();
  // A second press of OK starts afresh: what an earlier, failed attempt read from another
  // description (units, delimiter, headings, widths) must not carry over.
  set = DataSet();
  if (!check_entries(set, request)) {
    report_failure(STATUS_FAIL);
    result.outcome = LoadOutcome::EntriesRefused;
    return result;
  }
  ContentDescription made;
  const MeasuredFields* measured = nullptr;
  if (set.param_path.empty()) {
    if (!take_content_description(set, request, made, measured)) return result;  // reported
  } else {
    // Negative is a failure, 1 a dictionary, anything else a parameter file.
    const int dictionary = is_dictionary(set.param_path);
    if (dictionary < 0) return result;  // reported
    set.from_dictionary = dictionary == 1;
    const int read = set.from_dictionary ? read_dictionary(set) : read_parameter_file(set);
    if (read == STATUS_NO_MEMORY) {
      report_failure(STATUS_FAIL);
      return result;
    }
    // A value in this range is the line of the first error: 12 gives DescriptionFaulty with
    // first_error_line 12.
    if (read >= 1 && read <= 29999) {
      result.outcome = LoadOutcome::DescriptionFaulty;
      result.first_error_line = read;
      return result;
    }
    if (read != STATUS_OK) return result;  // the reader could not open the file and said so
  }
  if (request.reading_data) request.reading_data(true);
  // A flag already set by the description stands; is_stat_file is asked only when it is false.
  set.from_stat_file = set.from_stat_file || is_stat_file(set.data_path);
  const int errors = set.from_stat_file ? read_stat_file(set, result.notices, request.progress)
                                        : read_data_file(set, request.progress, measured);
  // Told before the error count is tested, so that a failed read also ends the reading state.
  if (request.reading_data) request.reading_data(false);
  // Negative means the data were not read; zero or more is the number of errors and still counts
  // as Loaded, so 3 gives data_errors 3.
  if (errors < 0) return result;
  set.saved = true;
  result.outcome = LoadOutcome::Loaded;
  result.data_errors = errors;
  return result;
}

std::string offer_error_listing(const DataSet& set) {
  ui().beep();
  const std::string listing = error_listing_path();
  const std::string text = format_message(message(140), set.data_path.c_str(), listing.c_str());
  return ui().message_box(text, message(213), BOX_YES_NO | BOX_ICON_WARNING) == ANSWER_YES ? listing : std::string();
}

}  // namespace kolm
