// The merge job: its definition lists, the lines that name their entries and its release.

#include "utilities/merge_definitions.h"

#include <new>

#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/program_state.h"
#include "utilities/expression_tokens.h"

namespace kolm {
namespace {

// Keeps three definition lists whose entries are reused rather than erased, and translates the
// dialog's lines into entries and request columns. An entry counts as taken only once its key text
// is filled in, so taking two entries in a row without filling the first gives the same index
// twice. line_definition does the parsing for both releasing a line and building the columns; it
// judges only the form of a line, and the callers check the entry against the lists. Lines and
// columns hold indexes, which stay valid because nothing but the release of the whole job shortens
// a list.
bool free_entry(const FormulaDefinition& d) { return d.formula.empty(); }
bool free_entry(const IfValDefinition& d) { return d.text.empty(); }
bool free_entry(const RecodeDefinition& d) { return d.name.empty(); }

template <class Definition>
int take_entry(std::vector<Definition>& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (free_entry(list[i])) {
      list[i] = Definition{};
      return static_cast<int>(i);
    }
  }
  // Reserving only when the list is full makes it grow in steps. Growth moves the entries, so a
  // reference or pointer to a definition doesn't survive taking another one; its index does.
  if (list.size() == list.capacity()) list.reserve(list.size() + DEFINITION_LIST_STEP);
  list.emplace_back();
  return static_cast<int>(list.size()) - 1;
}

template <class Definition>
bool entry_in_use(const std::vector<Definition>& list, int entry) {
  // The negative test must come first: cast to size_t, -1 would become a huge index.
  return entry >= 0 && static_cast<size_t>(entry) < list.size() && !free_entry(list[static_cast<size_t>(entry)]);
}

}  // namespace

MergeJob& merge_job() { return program_state().part<MergeJob>(); }

void release_merge_job(MergeJob& job, bool drop_new) {
  // The open count drops only if the slot still holds a data set, so one closed in the meantime is
  // not counted twice.
  if (drop_new && job.result >= 0 && data_set_at(job.result) != nullptr) {
    free_data_set(job.result);
    --data_sets().n_open_data_sets;
  }
  // With no result left, a second call skips the block above.
  job.result = -1;
  job.named.clear();
  job.formulas.clear();
  job.formulas.shrink_to_fit();
  job.if_vals.clear();
  job.if_vals.shrink_to_fit();
  job.recodes.clear();
  job.recodes.shrink_to_fit();
  for (int& count : job.line_counts) count = 0;
}

int take_formula_entry(MergeJob& job) { return take_entry(job.formulas); }
int take_if_val_entry(MergeJob& job) { return take_entry(job.if_vals); }
int take_recode_entry(MergeJob& job) { return take_entry(job.recodes); }

bool line_definition(const std::string& line, char& kind, int& entry) {
  if (line.empty()) return false;
  const char first = line[0];
  // Any other first character makes a copy line, even if no valid reference follows; merge_columns
  // finds that out when it parses the reference. The three letters can't clash with references, as
  // nine data sets reach only from A to I.
  if (first != 'N' && first != 'L' && first != 'R') {
    kind = 'C';
    entry = -1;
    return true;
  }
  int number = 0;
  size_t i = 1;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    // Tested before multiplying, so the number can't overflow: 1000000 may still take one digit,
    // giving at most 10000009, and the next digit is refused.
    if (number > 1000000) return false;
    number = number * 10 + (line[i] - '0');
  }
  // i == 1 means that no digit followed the letter. "N3" and "N3 AGE" both give entry 2, while
  // "N0" and "N3x" are refused.
  if (i == 1 || number < 1 || (i < line.size() && line[i] != ' ')) return false;
  kind = first;
  entry = number - 1;
  return true;
}

void release_line_definition(MergeJob& job, const std::string& line) {
  char kind = 0;
  int entry = -1;
  // Copy lines come back with entry -1 and end here.
  if (!line_definition(line, kind, entry) || entry < 0) return;
  const size_t i = static_cast<size_t>(entry);
  if (kind == 'N' && i < job.formulas.size()) job.formulas[i] = FormulaDefinition{};
  if (kind == 'L' && i < job.if_vals.size()) job.if_vals[i] = IfValDefinition{};
  if (kind == 'R' && i < job.recodes.size()) job.recodes[i] = RecodeDefinition{};
}

bool merge_columns(const MergeJob& job, const std::vector<std::string>& lines, std::vector<MergeColumn>& columns) {
  const std::vector<const DataSet*> named = named_data_sets(job.named);
  columns.clear();
  for (const std::string& line : lines) {
    char kind = 0;
    int entry = -1;
    bool sound = line_definition(line, kind, entry);
    MergeColumn column;
    column.definition = entry;
    if (sound && kind == 'C') {
      column.source = ColumnSource::Copy;
      // Without a space, find gives npos and substr takes the whole line, so a bare "A3" works
      // too.
      sound = parse_variable_reference(line.substr(0, line.find(' ')), named, column.data_set, column.variable);
    } else if (sound && kind == 'N') {
      column.source = ColumnSource::Formula;
      sound = entry_in_use(job.formulas, entry);
    } else if (sound && kind == 'L') {
      column.source = ColumnSource::IfVal;
      sound = entry_in_use(job.if_vals, entry);
    } else if (sound) {
      column.source = ColumnSource::Recode;
      sound = entry_in_use(job.recodes, entry);
    }
    if (!sound) {
      set_message(message(74));
      return false;
    }
    columns.push_back(column);
  }
  return true;
}

std::vector<const DataSet*> named_data_sets(const std::vector<int>& slots) {
  std::vector<const DataSet*> named;
  for (int slot : slots) {
    if (const DataSet* set = data_set_at(slot)) named.push_back(set);
  }
  return named;
}

bool named_data_sets_sound(const std::vector<int>& slots, std::vector<const DataSet*>& named) {
  named.clear();
  if (slots.empty()) {
    set_message(format_message(message(78), message(341)));
    return false;
  }
  if (slots.size() > static_cast<size_t>(MAX_NAMED_DATA_SETS)) {
    set_message(format_message(message(75), message(341)));
    return false;
  }
  for (int slot : slots) {
    const DataSet* set = data_set_at(slot);
    if (set == nullptr) {
      set_message(message(74));
      return false;
    }
    // Comparing with the first set is enough to make all counts equal; the first itself has
    // nothing to be compared with.
    if (!named.empty() && set->n_units != named[0]->n_units) {
      set_message(format_message(message(258), set->name.c_str(), named[0]->name.c_str()));
      return false;
    }
    named.push_back(set);
  }
  return true;
}

ExprOutcome check_expression_text(const ExprContext& context, const std::string& text) {
  try {
    TokenTable table;
    table.tokens.reserve(TOKEN_CAPACITY);
    ExprOutcome outcome = tokenize_expression(context, text, table);
    // Each check runs only if the one before succeeded, so the outcome returned is that of the
    // first failure.
    if (outcome.ok()) outcome = check_expression_syntax(table);
    if (outcome.ok()) outcome = check_expression_nesting(table);
    return outcome;
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return ExprOutcome{STATUS_NO_MEMORY, -1, 0};
  }
}

}  // namespace kolm
