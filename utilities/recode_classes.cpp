// The classes a recode tries on its source: the source's settings are saved, the tried ones put in
// and formed by the data set's own class forming, and the saved ones given back afterwards.

#include <cmath>
#include <cstdlib>
#include <new>

#include "core/diagnostics.h"
#include "core/fields.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/statistics.h"
#include "utilities/recode.h"
#include "utilities/variable_settings.h"

namespace kolm {
namespace {

// Puts trial class settings into a source variable, forms its classes with compute_classes and can
// give the former settings back. The caller brackets the trial: save_class_settings first, then
// form_source_classes, and restore_class_settings once the bounds have been read.
// form_source_classes sends typed bounds to free_thresholds and the other types to
// formed_thresholds, which only prepares the count and type. The two readers at the end turn typed
// text into a class count or into category names for a definition.
ClassOutcome refuse(const std::string& text) {
  set_message(text);
  return ClassOutcome::Refused;
}

// Free thresholds into the source: checked as typed ones are, then cut to the source's range.
ClassOutcome free_thresholds(Variable& source, const ClassRequest& request) {
  const std::vector<double>& t = request.free;
  if (t.empty()) return refuse(message(217));
  if (t.size() > static_cast<size_t>(MAX_FREE_THRESHOLDS)) {
    return refuse(format_message(message(1058), source.long_name.c_str(), MAX_FREE_THRESHOLDS));
  }
  // The maximum is cut to a whole number before the comparison: with a maximum of 64.7 the highest
  // bound accepted is 64, and 64.5 is refused.
  const double highest = std::trunc(source.max);
  for (size_t i = 0; i < t.size(); ++i) {
    // Written as a negated test so that a NaN, for which every comparison is false, is refused as
    // well. The order test below works the same way and also refuses two equal bounds.
    if (!(t[i] >= LOWEST_FREE_THRESHOLD && t[i] <= highest)) {
      return refuse(format_message(message(287), source.long_name.c_str(), format_text("%g", t[i]).c_str()));
    }
    if (i > 0 && !(t[i] > t[i - 1])) return refuse(format_message(message(288), source.long_name.c_str()));
  }
  bool formed = false;
  if (request.n_classes > 0) {
    formed = apply_thresholds(source, &t, request.n_classes);
  } else {
    // No count typed: nothing to warn about, so the bounds go in as the source's own.
    source.n_classes = static_cast<int>(t.size());
    if (!alloc_class_arrays(source)) return ClassOutcome::Refused;
    std::copy(t.begin(), t.end(), source.thresholds.begin());
    formed = apply_thresholds(source, nullptr, 0);
  }
  if (!formed) return ClassOutcome::Refused;
  source.threshold_default = false;
  source.threshold_type = THRESHOLD_EXPLICIT;
  return ClassOutcome::Formed;
}

// No bounds are worked out here; that is left to compute_classes, called by form_source_classes
// once this has succeeded.
ClassOutcome formed_thresholds(Variable& source, const ClassRequest& request) {
  if (request.n_classes == 0) return refuse(message(129));
  if (source.n_classes == request.n_classes) {
    source.classes_changed = false;
  } else {
    // A different count needs arrays of another size, and classes_changed tells the later pass so.
    // With an equal count the present arrays are kept.
    source.n_classes = request.n_classes;
    source.classes_default = false;
    source.classes_changed = true;
    if (!alloc_class_arrays(source)) return ClassOutcome::Refused;
  }
  source.threshold_type = request.threshold_type;
  source.threshold_default = false;
  return ClassOutcome::Formed;
}

}  // namespace

// The source is copied whole, as a trial alters several of its fields. Of the other variables only
// needs_classes is kept, the one field of theirs that form_source_classes sets itself.
SavedClassSettings save_class_settings(const DataSet& set, int variable) {
  SavedClassSettings saved;
  saved.variable = variable;
  saved.source = set.vars[static_cast<size_t>(variable)];
  saved.marked.resize(set.vars.size());
  for (size_t i = 0; i < set.vars.size(); ++i) saved.marked[i] = set.vars[i].needs_classes ? 1 : 0;
  return saved;
}

void restore_class_settings(DataSet& set, const SavedClassSettings& saved) {
  Variable& source = set.vars[static_cast<size_t>(saved.variable)];
  // Compared before the assignment below, which would make both counts equal. The flag is set
  // after it, because the assignment also brings back the saved classes_changed.
  const bool changed = source.n_classes != saved.source.n_classes;
  source = saved.source;
  if (changed) source.classes_changed = true;
  for (size_t i = 0; i < set.vars.size() && i < saved.marked.size(); ++i) set.vars[i].needs_classes = saved.marked[i] != 0;
}

bool put_definition_classes(Variable& source, const RecodeDefinition& definition) {
  const int n = static_cast<int>(definition.thresholds.size());
  // A definition without thresholds, such as one of groups, leaves the source's number of classes
  // alone.
  if (n > 0 && n != source.n_classes) {
    source.n_classes = n;
    if (!alloc_class_arrays(source)) return false;
  }
  // Keeps one place more than there are classes. The copy fills the first n, and the place after
  // them is not set here.
  if (source.thresholds.size() < static_cast<size_t>(n) + 1) source.thresholds.resize(static_cast<size_t>(n) + 1);
  std::copy(definition.thresholds.begin(), definition.thresholds.end(), source.thresholds.begin());
  source.threshold_type = definition.threshold_type;
  if (source.kind == QUANTITATIVE) source.weight = definition.weight;
  return true;
}

// The type and the range of the count are tested before anything is changed. A later refusal can
// leave the source with some of the new settings and all class marks cleared, so the caller has to
// restore in that case too.
ClassOutcome form_source_classes(DataSet& set, int variable, const ClassRequest& request) {
  try {
    Variable& source = set.vars[static_cast<size_t>(variable)];
    if (request.threshold_type != THRESHOLD_EXPLICIT && request.threshold_type != THRESHOLD_WIDTH &&
        request.threshold_type != THRESHOLD_FREQUENCY) {
      return refuse(message(127));
    }
    if (request.n_classes < 0 || request.n_classes > MAX_RECODE_CLASSES) return refuse(message(128));
    if (source.kind == QUANTITATIVE) source.weight = request.weight;
    // compute_classes works on the marked variables, so clearing every mark and then setting the
    // source's alone keeps the pass from forming the others.
    for (Variable& v : set.vars) v.needs_classes = false;
    const ClassOutcome set_up = request.threshold_type == THRESHOLD_EXPLICIT ? free_thresholds(source, request)
                                                                            : formed_thresholds(source, request);
    if (set_up != ClassOutcome::Formed) return set_up;
    source.needs_classes = true;
    if (compute_classes(set, true, false) == -1) return ClassOutcome::Shown;
    return ClassOutcome::Formed;
  } catch (const std::bad_alloc&) {
    return refuse(message(88));
  }
}

// count is set to 0 at once, so it holds 0 after a refusal as well as for a blank text; the return
// value tells the two apart.
bool read_class_count(const std::string& text, int& count) {
  count = 0;
  if (text.find_first_not_of(" \t") == std::string::npos) return true;
  std::string typed = text;
  const Status checked = check_number(typed, false, 1, MAX_RECODE_CLASSES);
  if (checked == 0) return true;
  if (checked != STATUS_OK) {
    set_message(message(128));
    return false;
  }
  count = std::atoi(typed.c_str());
  return true;
}

// Lines are gathered into local lists and reach the definition only through the final call, so a
// fault on any line leaves it as it was. The definition must already have its codes, since their
// number says how many lines are expected.
bool read_category_lines(const std::string& text, RecodeDefinition& definition, int& line) {
  line = 0;
  const auto refuse_line = [&line](int number, const std::string& why) {
    line = number;
    set_message(why);
    return false;
  };
  std::vector<std::string> codes, labels, fields;
  std::vector<int> numbers;  // the text line of each category
  size_t at = 0;
  int number = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string one = text.substr(at, end - at);
    at = end + 1;
    ++number;
    if (!one.empty() && one.back() == '\r') one.pop_back();
    if (one.find_first_not_of(" \t") == std::string::npos) continue;
    int status = 0;
    const int n = split_fields(one, MAX_FIELDS, ' ', status, fields);
    if (status == ODD_QUOTES_STATUS) return refuse_line(number, format_message(message(474), number));
    // The count is tested before the line is added, so the first line beyond the last category is
    // the one reported.
    if (n != 2 || codes.size() == definition.codes.size()) return refuse_line(number, format_message(message(86), number));
    codes.push_back(fields[0]);
    labels.push_back(fields[1]);
    numbers.push_back(number);
  }
  if (codes.size() != definition.codes.size()) return refuse_line(number + 1, format_message(message(86), number + 1));
  for (size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].size() > static_cast<size_t>(MAX_CODE)) {
      return refuse_line(numbers[i], format_message(message(375), MAX_CODE));
    }
    for (size_t k = 0; k < i; ++k) {
      if (same_text_nocase(codes[k], codes[i])) {
        return refuse_line(numbers[i], format_message(message(374), numbers[i], codes[i].c_str()));
      }
    }
  }
  return set_category_names(codes, labels, definition);
}

}  // namespace kolm
