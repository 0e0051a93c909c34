// The set-up checks of a clustering and the information box about a .PCS file.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "analyses/clustering.h"
#include "core/diagnostics.h"
#include "core/fields.h"
#include "core/file_names.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/input_file.h"
#include "platform/byte_io.h"
#include "platform/paths.h"

namespace kolm {

namespace {

// One number field: empty gives empty_message, anything but a whole number in low..high gives
// range_text; the value on success.
bool check_field(std::string text, int low, int high, int empty_message, const std::string& range_text,
                 std::string& faults, int& value) {
  // The empty case is settled before the range test, so a blank field adds just its own message
  // and not the range text too.
  const Status st = check_number(text, false, low, high);
  if (st == 0 || text.empty()) {
    faults += message(empty_message);
    return false;
  }
  if (st != STATUS_OK) {
    faults += range_text;
    return false;
  }
  // The caller's value is written only here, after the text has passed, so a refused field leaves
  // the number it had before.
  value = std::atoi(text.c_str());
  return true;
}

}  // namespace

// Faults are gathered rather than returned at the first one: a blank path and a blank class count
// give both messages in one text. The request is filled as the checks go, so after STATUS_FAIL it
// may be partly set.
Status build_clustering_request(const ClusteringSetup& setup, const std::string& scratch_dir,
                                ClusteringRequest& request) {
  std::string faults;
  request.scratch_dir = scratch_dir;
  request.random_start = setup.random_start != 0 ? 1 : 0;
  if (setup.pcs_path.empty()) {
    faults += std::string(message(633)) + message(67);
  } else {
    InputOpen opened = InputOpen::CannotOpen;
    FilePtr file = open_regular_input(setup.pcs_path, opened);
    if (!file) {
      faults += input_open_message(setup.pcs_path, opened);
    } else {
      request.pcs_path = setup.pcs_path;
      request.output_dir = folder_of(setup.pcs_path);
      std::string text;
      // Both calls read on from where the file stands, so their order matters: the matrix path
      // comes first, then the plane path. If the first fails, the second is not tried.
      if (read_pcs_path(file.get(), setup.pcs_path, request.matrix_path, text) == STATUS_OK)
        read_pcs_path(file.get(), setup.pcs_path, request.plane_path, text);
      faults += text;
      // A file of an analysis that saved no factor is refused here, while the set-up is still open,
      // rather than by the run after it closed.
      PcsHead head;
      // The two path reads have moved the file position, and the head is read from the start.
      std::rewind(file.get());
      // A file whose paths already gave a fault is not examined further, so it does not collect a
      // second message. Both counts must be at least 1: 3 saved factors with 0 active objects are
      // refused just as 0 factors are.
      if (text.empty() && read_pcs_head(file.get(), head) &&
          (head.params.n_factors_saved < 1 || head.params.n_active_objects < 1))
        faults += format_message(message(868), setup.pcs_path.c_str());
    }
  }
  // The three results are ignored on purpose: each refused field has put its text in faults, which
  // decides the outcome below.
  check_field(setup.classes, CLUSTER_MIN_CLASSES, CLUSTER_MAX_CLASSES, 755,
              format_message(message(754), CLUSTER_MAX_CLASSES), faults, request.classes);
  check_field(setup.runs, 1, CLUSTER_MAX_RUNS, 757, message(756), faults, request.runs);
  check_field(setup.kept, 1, CLUSTER_MAX_KEPT, 759, message(758), faults, request.kept);
  // Set on success as well, where the empty text replaces whatever message stood there before.
  set_message(faults);
  return faults.empty() ? STATUS_OK : STATUS_FAIL;
}

namespace {

const char* variables_kind(const FactorialParams& p) {
  if (p.is_pca) return "QUANTITATIVE";
  return p.ca_mode == CA_MODE_COUNT ? "COUNT" : "CATEGORIAL";
}

// Names first..first+count-1, ten to a line, each line starting with two blanks.
void list_names(const std::vector<std::string>& names, int first, int count, std::string& text) {
  // With 12 names the line breaks before the eleventh (i = 10). A count of 0 leaves just the two
  // closing line ends.
  for (int i = 0; i < count; ++i) {
    if (i % 10 == 0) text += i == 0 ? "  " : "\n  ";
    // A position past the end of the names prints as a blank cell, so the columns after it keep
    // their places.
    const std::size_t at = static_cast<std::size_t>(first + i);
    text += format_text("%-12s ", at < names.size() ? names[at].c_str() : "");
  }
  text += "\n\n";
}

}  // namespace

// The caption and text are written only after the head has been read, so a failure leaves them as
// they were.
Status read_pcs_information(const std::string& pcs_path, PcsInformation& info) {
  InputOpen opened = InputOpen::CannotOpen;
  FilePtr file = open_regular_input(pcs_path, opened);
  if (!file) {
    set_message(input_open_message(pcs_path, opened));
    return STATUS_FAIL;
  }
  if (!read_pcs_head(file.get(), info.head)) {
    set_message(format_message(message(622), pcs_path.c_str()));
    return STATUS_FAIL;
  }
  const FactorialParams& p = info.head.params;
  // Here a variable and its matrix columns are counted separately, so the lines below give both
  // numbers; the other kinds give the number of variables alone.
  const bool categorial = !p.is_pca && p.ca_mode == CA_MODE_CATEGORIAL;
  info.caption = format_message(message(791), pcs_path.c_str());
  std::string& t = info.text;
  t = format_text("File < %s >:\n\n", pcs_path.c_str());
  const std::string categories = categorial ? format_message(message(832), p.n_cols_total) : "";
  t += format_message(message(781), p.is_pca ? "ACOMP" : "ACORR", p.n_vars_total, variables_kind(p),
                      categories.c_str());
  t += "\n";
  if (categorial)
    t += format_message(message(831), p.n_active_vars, message(783), p.n_active_cols);
  else
    t += format_message(message(782), p.n_active_vars, message(783));
  t += "\n";
  list_names(info.head.column_names, 0, p.n_active_cols, t);
  if (p.n_supp_vars > 0) {
    if (categorial)
      t += format_message(message(831), p.n_supp_vars, message(785), p.n_supp_cols);
    else
      t += format_message(message(784), p.n_supp_vars, message(785));
    t += "\n";
    // Supplementary names follow the active ones in the same list: with 5 active and 3
    // supplementary columns they are entries 5 to 7.
    list_names(info.head.column_names, p.n_active_cols, p.n_supp_cols, t);
  }
  t += "\n";
  t += format_message(message(786), p.n_active_objects);
  t += format_message(message(787), p.n_supp_objects);
  t += format_message(message(788), p.n_factors_saved);
  t += "\n";
  t += format_message(message(789), info.head.matrix_path.c_str());
  t += format_message(message(790), info.head.plane_path.c_str());
  std::replace(t.begin(), t.end(), '\r', '\n');  // the table's line breaks, as the rest of the text
  return STATUS_OK;
}

}  // namespace kolm
