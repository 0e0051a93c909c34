/*
 * Checks a request for a factorial analysis against its data set and turns it into the
 * process-wide FactorialState. set_factorial_layout writes the variables' roles into the data set,
 * counts columns from those roles and stores the parameters; apply_factorial_request then adds
 * names and groups and copies the names back. Column order is not stored: counting, proposing
 * names and copying them back derive it again from the roles, so the roles must not change between
 * these steps. Failed checks append messages, while the object-range and factor-count checks
 * return their text to the caller.
 */
#include "analyses/factorial_params.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "datasets/data_set.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "platform/program_state.h"

namespace kolm {

namespace {

FactorialState& state_instance() { return program_state().part<FactorialState>(); }

// Appends message n, ending it with a line break when its text has none.
void add_message(const std::string& text) {
  append_message(text);
  if (text.empty() || text.back() != '\n') append_message("\n");
}

// text[end] is the first byte that would be dropped. If it is a UTF-8 continuation byte, the cut
// moves back to the character's lead byte, which is then dropped too. With 11 ASCII bytes, a
// two-byte character and a limit of 12, end goes from 12 to 11 and the result has 11 bytes.
std::string cut_text(const std::string& text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  std::size_t end = max_bytes;
  // Keep a multi-byte character whole or drop it.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Principal components take a two-class categorial variable as a single column beside the
// quantitative ones; correspondences take counts or categories with no limit on the classes here.
bool eligible(const Variable& v, bool is_pca) {
  if (is_pca) return v.kind == QUANTITATIVE || (v.kind == CATEGORIAL && v.n_classes == 2);
  return v.kind == COUNT || v.kind == CATEGORIAL;
}

// The variables of the analysis in column order: active ones, then supplementary ones.
std::vector<int> analysis_variables(const DataSet& ds) {
  std::vector<int> out;
  // The outer loop over the roles puts the active columns first, and within a role the data set's
  // own order is kept. The result depends on Variable::role, so check_roles has to run before it.
  for (int role : {ROLE_ACTIVE, ROLE_SUPPLEMENTARY})
    for (int i = 0; i < ds.n_vars; ++i)
      if (ds.vars[static_cast<size_t>(i)].role == role) out.push_back(i);
  return out;
}

// Checks the variables of the request and sets their roles; false with messages appended.
bool check_roles(const FactorialRequest& r, DataSet& ds, int& ca_mode) {
  bool ok = true;
  // The loop below indexes r.roles by variable, so a wrong length ends the check at once instead
  // of adding to the messages.
  if (r.roles.size() != static_cast<size_t>(ds.n_vars)) {
    add_message(format_message(message(267), std::to_string(r.roles.size()).c_str()));
    return false;
  }
  bool has_count = false, has_categorial = false;
  int n_active = 0;
  for (int i = 0; i < ds.n_vars; ++i) {
    Variable& v = ds.vars[static_cast<size_t>(i)];
    const int role = r.roles[static_cast<size_t>(i)];
    const bool used = role == ROLE_ACTIVE || role == ROLE_SUPPLEMENTARY;
    // The weight variable can't be a column as well, even when its kind would fit the analysis.
    if (used && (!eligible(v, r.is_pca) || i == r.weight_var)) {
      // Say why: the kind this analysis does not take, or the weight.
      const int why = i == r.weight_var ? 1055 : (r.is_pca ? 1053 : 1054);
      add_message(format_message(message(why), v.long_name.c_str()));
      ok = false;
      continue;
    }
    // A variable left out stays available if it could still be chosen; the weight variable and
    // unsuitable kinds get ROLE_NONE.
    v.role = used ? role : (eligible(v, r.is_pca) && i != r.weight_var ? ROLE_AVAILABLE : ROLE_NONE);
    if (!used) continue;
    if (role == ROLE_ACTIVE) ++n_active;
    (v.kind == COUNT ? has_count : has_categorial) = true;
  }
  if (n_active == 0) {
    add_message(message(532));
    ok = false;
  }
  ca_mode = CA_MODE_UNDECIDED;
  if (!r.is_pca) {
    // The two flags cover active and supplementary variables alike, so counts on one side and
    // categories on the other are also refused. The mode set below matters only if the check
    // passes, since the caller stops otherwise.
    if (has_count && has_categorial) {
      add_message(message(580));
      ok = false;
    }
    ca_mode = has_count ? CA_MODE_COUNT : CA_MODE_CATEGORIAL;
  }
  return ok;
}

// An index of -1 means that no variable was chosen and passes. The range is tested before the
// variable is looked up, and messages show the number counted from 1.
bool check_weight_and_label(const FactorialRequest& r, const DataSet& ds) {
  bool ok = true;
  if (r.weight_var != -1) {
    const bool in_range = r.weight_var >= 0 && r.weight_var < ds.n_vars;
    if (!in_range) {
      add_message(format_message(message(267), std::to_string(r.weight_var + 1).c_str()));
      ok = false;
    } else if (!ds.vars[static_cast<size_t>(r.weight_var)].is_numeric()) {
      add_message(format_message(message(1056), ds.vars[static_cast<size_t>(r.weight_var)].long_name.c_str()));
      ok = false;
    }
  }
  if (r.label_var != -1) {
    const bool in_range = r.label_var >= 0 && r.label_var < ds.n_vars;
    if (!in_range) {
      add_message(format_message(message(267), std::to_string(r.label_var + 1).c_str()));
      ok = false;
    } else if (ds.vars[static_cast<size_t>(r.label_var)].kind != ID) {
      add_message(format_message(message(1057), ds.vars[static_cast<size_t>(r.label_var)].long_name.c_str()));
      ok = false;
    }
  }
  return ok;
}

bool check_folder_and_objects(const FactorialRequest& r, const DataSet& ds) {
  bool ok = true;
  std::error_code ec;
  if (r.output_dir.empty()) {
    add_message(message(579));
    ok = false;
  } else if (r.output_dir.size() > 259 || !std::filesystem::is_directory(r.output_dir, ec)) {
    // The error_code form of is_directory returns false for a path that can't be examined, so it
    // ends as a message instead of an exception.
    add_message(format_message(message(578), r.output_dir.c_str()));
    ok = false;
  }
  std::string faults = active_objects_fault(r.n_active_objects, ds.n_units);
  // The supplementary range is what the active objects leave over, so it is tested only once the
  // active count is known to be valid.
  if (faults.empty()) faults = supplementary_objects_fault(r.n_active_objects, r.n_supp_objects, ds.n_units);
  if (!faults.empty()) {
    add_message(faults);
    ok = false;
  }
  return ok;
}

// Counts variables and columns into p; false when the columns pass the 16-bit fields.
bool count_columns(FactorialParams& p, const DataSet& ds, std::vector<std::int16_t>& groups) {
  // The sums are kept in wider types until the limit is checked, because the parameters hold them
  // in 16 bits. Active categorial variables of 3 and 4 classes and a supplementary one of 2 give
  // cols 7 and 2 and groups 3, 4, 2; in the other modes a variable is one column and groups stays
  // empty.
  long cols[2] = {0, 0};
  int vars[2] = {0, 0};
  groups.clear();
  for (int i : analysis_variables(ds)) {
    const Variable& v = ds.vars[static_cast<size_t>(i)];
    const int side = v.role == ROLE_ACTIVE ? 0 : 1;
    ++vars[side];
    const int n = p.ca_mode == CA_MODE_CATEGORIAL ? v.n_classes : 1;
    cols[side] += n;
    if (p.ca_mode == CA_MODE_CATEGORIAL) groups.push_back(static_cast<std::int16_t>(n));
  }
  if (cols[0] + cols[1] > MAX_COLUMNS) {
    add_message(format_message(message(267), std::to_string(cols[0] + cols[1]).c_str()));
    return false;
  }
  p.n_active_vars = static_cast<std::int16_t>(vars[0]);
  p.n_supp_vars = static_cast<std::int16_t>(vars[1]);
  p.n_vars_total = static_cast<std::int16_t>(vars[0] + vars[1]);
  p.n_active_cols = static_cast<std::int16_t>(cols[0]);
  p.n_supp_cols = static_cast<std::int16_t>(cols[1]);
  p.n_cols_total = static_cast<std::int16_t>(cols[0] + cols[1]);
  // In a table of categories a variable forms one group, so the group counts equal the variable
  // counts. For a table of counts, set_count_groups replaces the zeros set here.
  p.n_active_groups = p.ca_mode == CA_MODE_CATEGORIAL ? p.n_active_vars : 0;
  p.n_supp_groups = p.ca_mode == CA_MODE_CATEGORIAL ? p.n_supp_vars : 0;
  return true;
}

// Groups of a table of counts: the request's sizes must cover the active columns and then the
// supplementary ones exactly, with no group spanning both.
bool set_count_groups(const FactorialRequest& r) {
  // Reads the column counts from the stored parameters, so it can run only after
  // set_factorial_layout.
  FactorialState& s = factorial();
  FactorialParams& p = s.params;
  std::vector<std::int16_t> sizes = r.group_sizes;
  if (sizes.empty()) {
    sizes.push_back(p.n_active_cols);
    if (p.n_supp_cols > 0) sizes.push_back(p.n_supp_cols);
  }
  long sum = 0;
  // Stays -1 until the running sum meets the number of active columns. With 5 active and 3
  // supplementary columns, sizes 2, 3, 3 give sums 2, 5, 8, hence two active groups and one
  // supplementary. Sizes 4, 4 pass from 4 to 8 without meeting 5, so a group would span both sides
  // and the request is refused.
  int n_active_groups = -1;
  for (size_t g = 0; g < sizes.size(); ++g) {
    if (sizes[g] < 1) return false;
    sum += sizes[g];
    if (sum == p.n_active_cols) n_active_groups = static_cast<int>(g) + 1;
  }
  if (sum != p.n_cols_total || n_active_groups < 0) return false;
  // Sizes of at least 1 that add up to n_cols_total can't outnumber the columns, so the copy fits
  // the array; the unused entries stay 0.
  s.group_sizes.assign(static_cast<size_t>(p.n_cols_total), 0);
  std::copy(sizes.begin(), sizes.end(), s.group_sizes.begin());
  p.n_active_groups = static_cast<std::int16_t>(n_active_groups);
  p.n_supp_groups = static_cast<std::int16_t>(static_cast<int>(sizes.size()) - n_active_groups);
  return true;
}

}  // namespace

FactorialState& factorial() { return state_instance(); }

void reset_factorial() { state_instance() = FactorialState{}; }

std::string column_name(int i) { return column_name(factorial(), i); }

// A name ends at its first zero byte or at the end of the buffer, whichever comes first.
std::string column_name(const FactorialState& setup, int i) {
  const auto& names = setup.column_names;
  if (i < 0 || static_cast<size_t>(i) >= names.size()) return {};
  const ColumnName& n = names[static_cast<size_t>(i)];
  size_t len = 0;
  while (len < n.size() && n[len] != '\0') ++len;
  return std::string(n.data(), len);
}

// An index without a buffer is ignored silently, so the layout must have sized column_names first.
// The buffer is zeroed before the copy so that a shorter name leaves no tail of the old one, and
// the cut keeps one byte for the terminator.
void set_column_name(int i, const std::string& text) {
  auto& names = factorial().column_names;
  if (i < 0 || static_cast<size_t>(i) >= names.size()) return;
  ColumnName& n = names[static_cast<size_t>(i)];
  n.fill('\0');
  const std::string cut = cut_text(text, SHORT_NAME_SIZE - 1);
  std::copy(cut.begin(), cut.end(), n.begin());
}

Status set_factorial_layout(const FactorialRequest& request) {
  FactorialState& s = factorial();
  DataSet* ds = data_set_at(request.data_set_slot);
  if (ds == nullptr) {
    add_message(message(184));
    return STATUS_FAIL;
  }
  int ca_mode = CA_MODE_UNDECIDED;
  bool ok = check_weight_and_label(request, *ds);
  // The check stands to the left of && so that it runs even after an earlier failure and the user
  // gets the messages of every check together.
  ok = check_roles(request, *ds, ca_mode) && ok;
  ok = check_folder_and_objects(request, *ds) && ok;
  if (!ok) return STATUS_FAIL;

  // The parameters are built in a local copy and reach the shared state only after the column
  // count has passed and both arrays are allocated.
  FactorialParams p;
  p.data_set = ds;
  p.is_pca = request.is_pca ? 1 : 0;
  p.covariance = request.is_pca && request.covariance ? 1 : 0;
  p.ca_mode = static_cast<std::int16_t>(ca_mode);
  // A table of counts takes no weight variable (the set-up disables the weight list for it).
  p.weight_var = static_cast<std::int16_t>(ca_mode == CA_MODE_COUNT ? -1 : request.weight_var);
  p.label_var = static_cast<std::int16_t>(request.label_var);
  p.n_active_objects = request.n_active_objects;
  p.n_supp_objects = request.n_supp_objects;
  std::vector<std::int16_t> groups;
  if (!count_columns(p, *ds, groups)) return STATUS_FAIL;
  try {
    s.column_names.assign(static_cast<size_t>(p.n_cols_total), ColumnName{});
    s.group_sizes.assign(static_cast<size_t>(p.n_cols_total), 0);
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  // Only a table of categories has sizes to copy here; in the other modes the array stays zero.
  std::copy(groups.begin(), groups.end(), s.group_sizes.begin());
  s.params = p;
  s.data_set_slot = request.data_set_slot;
  s.output_dir = request.output_dir;
  // Removes repeated trailing separators but keeps the last character, so a root folder "/" does
  // not become an empty path.
  while (s.output_dir.size() > 1 && (s.output_dir.back() == '/' || s.output_dir.back() == '\\'))
    s.output_dir.pop_back();
  return STATUS_OK;
}

std::string proposed_column_name(int column) {
  const FactorialParams& p = factorial().params;
  if (p.data_set == nullptr) return {};
  // c is the first column of the variable at hand. With variables of 3 and 4 classes, column 5
  // lies in the second, where c is 3 and k is 2, so its third label is proposed. A class without a
  // label gives an empty name.
  int c = 0;
  for (int i : analysis_variables(*p.data_set)) {
    const Variable& v = p.data_set->vars[static_cast<size_t>(i)];
    if (p.ca_mode == CA_MODE_CATEGORIAL) {
      if (column < c + v.n_classes) {
        const size_t k = static_cast<size_t>(column - c);
        return k < v.category_labels.size() ? cut_text(v.category_labels[k], SHORT_NAME_SIZE - 1)
                                            : std::string();
      }
      c += v.n_classes;
    } else {
      if (column == c) return cut_text(v.short_name.empty() ? v.long_name : v.short_name, SHORT_NAME_SIZE - 1);
      ++c;
    }
  }
  return {};
}

// The layout comes first because it sizes the name buffers and sets the roles from which the
// proposals are derived.
Status apply_factorial_request(const FactorialRequest& request) {
  const Status st = set_factorial_layout(request);
  if (st != STATUS_OK) return st;
  FactorialState& s = factorial();
  const int n = s.params.n_cols_total;
  if (!request.column_names.empty() && request.column_names.size() != static_cast<size_t>(n)) {
    add_message(format_message(message(267), std::to_string(request.column_names.size()).c_str()));
    return STATUS_FAIL;
  }
  for (int c = 0; c < n; ++c)
    set_column_name(c, request.column_names.empty() ? proposed_column_name(c)
                                                    : request.column_names[static_cast<size_t>(c)]);
  if (s.params.ca_mode == CA_MODE_COUNT && !set_count_groups(request)) {
    add_message(format_message(message(267), "--groups"));
    return STATUS_FAIL;
  }
  // Comes last, so a request refused for its names or groups leaves the names in the data set
  // untouched.
  copy_back_column_names();
  return STATUS_OK;
}

void copy_back_column_names() {
  FactorialState& s = factorial();
  DataSet* ds = s.params.data_set;
  if (ds == nullptr) return;
  int c = 0;
  bool changed = false;
  for (int i : analysis_variables(*ds)) {
    Variable& v = ds->vars[static_cast<size_t>(i)];
    if (s.params.ca_mode == CA_MODE_CATEGORIAL) {
      // c advances with every class, including one that has no label to update; otherwise the
      // names of the following variables would shift.
      for (int k = 0; k < v.n_classes; ++k, ++c) {
        const std::string name = column_name(c);
        if (static_cast<size_t>(k) < v.category_labels.size() &&
            !same_text_nocase(v.category_labels[static_cast<size_t>(k)], name)) {
          v.category_labels[static_cast<size_t>(k)] = name;
          changed = true;
        }
      }
    } else {
      const std::string name = column_name(c++);
      if (v.short_name.empty() || !same_text_nocase(v.short_name, name)) {
        v.short_name = name;
        v.short_name_changed = true;
        changed = true;
      }
    }
  }
  // The data set is marked as unsaved only when a name really changed, so running an analysis with
  // the same names leaves these flags alone.
  if (changed) {
    ds->saved = false;
    ds->names_changed = true;
  }
}

std::string active_objects_fault(long long active, std::int32_t n_units) {
  if (active < 1 || active > n_units) return std::string(message(618)) + message(621);
  return {};
}

// Expects an active count that has already passed: with 100 units and 80 active, 0 to 20 is
// accepted, but an active count above n_units would make even 0 fail.
std::string supplementary_objects_fault(long long active, long long supplementary, std::int32_t n_units) {
  if (supplementary < 0 || supplementary > n_units - active) return std::string(message(619)) + message(621);
  return {};
}

std::string factor_count_faults(const FactorCounts& counts, int available) {
  std::string faults;
  const auto add = [&faults](const std::string& line) { faults += line + (line.empty() || line.back() != '\n' ? "\n" : ""); };
  if (counts.saved < 0 || counts.saved > available) add(format_message(message(607), available));
  // The tables are limited by MAX_FACTORS as well, while the saved coordinates may use every
  // available factor. The -1 of an unreadable count fails the same tests for negative values.
  const int shown = std::min(MAX_FACTORS, available);
  const struct {
    int value;
    int name;
  } tables[] = {{counts.objects, 615}, {counts.variables, 616}, {counts.plane, 617}};
  for (const auto& table : tables)
    if (table.value < 0 || table.value > shown) add(format_message(message(608), message(table.name), shown));
  return faults;
}

}  // namespace kolm
