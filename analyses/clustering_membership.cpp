/*
 * Turns the classes of a clustering into a categorial variable of a data set, either the one that
 * was analysed or a new one. case_classes first matches objects to cases, by number or by label,
 * and gives one category per case; a mismatch rejects the data set. membership_variable then
 * describes the column, and add_categorial_column writes a new cache file with the column added
 * before it touches the data set in memory. Stored categories start at 0 while the classes of the
 * objects start at 1, and cases without a class keep the missing value from the settings.
 */
#include "analyses/clustering_membership.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/diagnostics.h"
#include "core/file_names.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/cache_layout.h"
#include "platform/paths.h"
#include "platform/private_file.h"

namespace kolm {
namespace {

// Returns false so that a caller can set the message and reject the data set in one return
// statement.
bool not_the_analysed(const DataSet& set) {
  set_message(format_message(message(1014), set.name.c_str()));
  return false;
}

// "U" and the 1-based record number, as the factorial analysis names objects without a label
// variable; 0 when label is not of that form.
std::int64_t unit_number(const char* label) {
  if (label[0] != 'U' || label[1] == '\0') return 0;
  std::int64_t number = 0;
  for (const char* c = label + 1; *c != '\0'; ++c) {
    // The limit is tested before the multiplication, so the number stays near ten billion at most,
    // well within 64 bits. "U12" gives 12; "U" alone or "U1x" gives 0.
    if (*c < '0' || *c > '9' || number > 1000000000) return 0;
    number = number * 10 + (*c - '0');
  }
  return number;
}

// Objects named by unit numbers: the number is the case.
bool classes_by_number(const DataSet& set, const ObjectClasses& objects, std::vector<std::int32_t>& out) {
  std::int64_t previous = 0;
  for (std::int64_t o = 0; o < objects.count(); ++o) {
    const std::int64_t number = unit_number(objects.label(o));
    // Objects come in case order; a number out of order or past the cases is another data set's.
    if (number <= previous || number > set.n_units) return not_the_analysed(set);
    previous = number;
    const int c = objects.classes[static_cast<size_t>(o)];
    // A class below 1 leaves the case at the missing value that case_classes filled in.
    if (c >= 1) out[static_cast<size_t>(number - 1)] = c - 1;
  }
  return true;
}

// The analysis keeps at most label_size - 1 characters of a label: a label that fills them may be
// the start of a longer one.
bool same_label(const char* id, size_t id_capacity, const ObjectClasses& objects, std::int64_t o) {
  const char* label = objects.label(o);
  const size_t length = strnlen(label, static_cast<size_t>(objects.label_size));
  const size_t id_length = strnlen(id, id_capacity);
  const bool cut = length + 1 >= static_cast<size_t>(objects.label_size);
  // With a label_size of 9, a label of 8 characters also matches a longer value that begins with
  // it, while one of 5 characters needs a value of exactly 5.
  if (cut ? id_length < length : id_length != length) return false;
  return std::memcmp(id, label, length) == 0;
}

// Objects named by the label variable: each is the next case (in order) whose label, cut as the
// analysis cut it, is the object's.
bool classes_by_label(const DataSet& set, const ObjectClasses& objects, std::vector<std::int32_t>& out) {
  const int v = objects.label_var;
  if (v < 0 || v >= set.n_vars) return not_the_analysed(set);
  const size_t width = static_cast<size_t>(cache_value_size(set.vars[static_cast<size_t>(v)]));
  // The comparison gets width - 1 as the capacity, so at least one character must remain.
  if (width < 2) return not_the_analysed(set);
  const std::string path = cache_path(set);
  CacheReader reader;
  if (!reader.open(path, set.record_size)) {
    set_message(format_message(message(61), path.c_str()));
    return false;
  }
  const size_t offset = static_cast<size_t>(set.value_offsets[static_cast<size_t>(v)]);
  std::int64_t o = 0;
  // Both sides only move forward: with cases A, B, A, C and objects A, C, the first case takes A
  // and the fourth takes C. Every case must read its record, matched or not, to keep the reader in
  // step with u. Reading stops once all objects are placed.
  for (std::int32_t u = 0; u < set.n_units && o < objects.count(); ++u) {
    const unsigned char* record = reader.next();
    if (record == nullptr) {
      set_message(message(280));
      return false;
    }
    if (!same_label(reinterpret_cast<const char*>(record + offset), width - 1, objects, o)) continue;
    const int c = objects.classes[static_cast<size_t>(o)];
    if (c >= 1) out[static_cast<size_t>(u)] = c - 1;
    ++o;
  }
  // Objects left over mean that the cases ran out before all labels were found.
  return o == objects.count() || not_the_analysed(set);
}

}  // namespace

// Sizes the vector to one entry per case before the matching, which writes by index. On failure
// some classes may already be filled in, so the caller must discard the vector.
bool case_classes(const DataSet& set, const ObjectClasses& objects, std::vector<std::int32_t>& categories) {
  try {
    categories.assign(static_cast<size_t>(std::max(set.n_units, 0)), shell().settings.missing_value_int);
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return false;
  }
  if (objects.count() > set.n_units) return not_the_analysed(set);
  return objects.label_var < 0 ? classes_by_number(set, objects, categories)
                               : classes_by_label(set, objects, categories);
}

// Needs at least one class, because the width comes from the last code, the longest one: 12
// classes give width 2 and the format "%2d ". The codes shown are 1 to n, for stored values 0 to n
// - 1.
Variable membership_variable(const DataSet& set, const ObjectClasses& objects) {
  Variable v;
  v.kind = CATEGORIAL;
  v.long_name = format_message(message(1011), objects.n, objects.source.c_str());
  for (int c = 1; c <= objects.n; ++c) {
    v.category_codes.push_back(std::to_string(c));
    v.category_labels.push_back(format_message(message(1012), c));
  }
  v.n_classes = objects.n;
  v.width = v.display_width = static_cast<int>(v.category_codes.back().size());
  v.value_format = format_text("%%%ds ", v.display_width);
  // NGCLAS03, then NGCLAS03_2, ... when a choice is added twice.
  const std::string stem = format_text("NGCLAS%02d", objects.n);
  const auto taken = [&](const std::string& name) {
    return std::any_of(set.vars.begin(), set.vars.end(), [&](const Variable& x) { return same_text_nocase(x.short_name, name); });
  };
  v.short_name = stem;
  for (int k = 2; taken(v.short_name) && k < 100; ++k) v.short_name = stem + "_" + std::to_string(k);
  return v;
}

Status add_categorial_column(DataSet& set, Variable variable, const std::vector<std::int32_t>& categories) {
  // One category per case is required, since the loop below indexes categories by case number.
  if (categories.size() != static_cast<size_t>(set.n_units) || variable.kind != CATEGORIAL) {
    set_message(message(88));
    return STATUS_FAIL;
  }
  const Settings& s = shell().settings;
  const int old_size = set.record_size;
  // A data set without a cache, such as one just made by membership_data_set, gets records built
  // from zeros plus the new column.
  const bool had_cache = !set.cache_name.empty() && old_size > 0;
  DataSet grown;  // the layout with the new column, made before anything changes
  try {
    grown.vars = set.vars;
    // A copy, not a move: the long name and class count of variable are read again at the end,
    // after grown.vars has been moved away.
    grown.vars.push_back(variable);
    grown.n_vars = static_cast<int>(grown.vars.size());
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  if (!compute_value_offsets(grown)) {
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  const size_t new_size = static_cast<size_t>(grown.record_size);
  // The new variable was appended last, so its offset is the last one.
  const size_t at = static_cast<size_t>(grown.value_offsets.back());
  // A new cache beside the old one, so a failure leaves the data set as it was.
  std::string path = shell().scratch_dir + (set.name.empty() ? std::string("classes") : set.name);
  unique_file_name(path, 2, "bin");
  FilePtr out = recreate_exclusive_file(path);
  if (!out) {
    set_message(format_message(message(62), path.c_str()));
    return static_cast<Status>(62);
  }
  // Closes the file before deleting it, because removing an open file is not portable. Every
  // failure after the file exists leaves through here, and the data set is still unchanged.
  const auto give_up = [&](Status status) {
    out.reset();
    std::remove(path.c_str());
    return status;
  };
  CacheReader reader;
  if (had_cache && !reader.open(cache_path(set), old_size)) {
    set_message(format_message(message(61), cache_path(set).c_str()));
    return give_up(static_cast<Status>(61));
  }
  std::vector<unsigned char> record(new_size, 0);
  Variable& v = grown.vars.back();
  if (!alloc_class_arrays(v)) return give_up(STATUS_NO_MEMORY);
  v.n_valid = v.n_missing = v.n_invalid = 0;
  for (std::int32_t u = 0; u < set.n_units; ++u) {
    if (had_cache) {
      const unsigned char* old = reader.next();
      if (old == nullptr) {
        set_message(message(280));
        return give_up(STATUS_FAIL);
      }
      // The old columns keep their places: the new one is laid after them.
      std::memcpy(record.data(), old, static_cast<size_t>(old_size));
    }
    const std::int32_t c = categories[static_cast<size_t>(u)];
    put_le32(record.data() + at, c);
    // The missing value is tested first, so it counts as missing even if it falls within the class
    // range.
    if (c == s.missing_value_int) ++v.n_missing;
    else if (c >= 0 && c < v.n_classes) ++v.n_valid, ++v.class_counts[static_cast<size_t>(c)];
    else ++v.n_invalid;
    if (std::fwrite(record.data(), new_size, 1, out.get()) != 1) {
      set_message(format_message(message(62), path.c_str()));
      return give_up(static_cast<Status>(62));
    }
  }
  // Buffered data may reach the disk only now, so a full disk can show up here after every fwrite
  // succeeded. It must be known before the old cache is deleted.
  if (std::fflush(out.get()) != 0) {
    set_message(format_message(message(62), path.c_str()));
    return give_up(static_cast<Status>(62));
  }
  out.reset();
  reader.close();
  // The old path is built from the set, so the file has to go before cache_name changes, and after
  // the reader has closed it.
  if (had_cache) std::remove(cache_path(set).c_str());
  // cache_name is kept relative to the scratch directory, so that prefix is cut off.
  set.cache_name = path.substr(shell().scratch_dir.size());
  set.vars = std::move(grown.vars);
  set.n_vars = grown.n_vars;
  set.value_offsets = std::move(grown.value_offsets);
  set.record_size = grown.record_size;
  set.max_name_len = std::max(set.max_name_len, static_cast<int>(variable.long_name.size()));
  set.max_categories = std::max(set.max_categories, variable.n_classes);
  set.saved = false;
  return STATUS_OK;
}

// Tries the open data set named like the analysis file first ("survey.pcs" looks for "survey"),
// then the other open ones, and takes the first whose cases match. Rejected sets are passed as
// const and stay unchanged. The two names are filled in before the column is written, so they are
// set even when that fails.
Status add_classes_to_analysed_data_set(const std::string& pcs_path, const ObjectClasses& objects,
                                        std::string& set_name, std::string& variable_name) {
  const std::string file = file_name_of(pcs_path);
  const std::string stem = file.substr(0, file.rfind('.'));
  std::vector<int> slots;
  const int named = find_data_set(stem);
  if (named >= 0) slots.push_back(named);
  for (int slot = 0; slot < static_cast<int>(data_sets().open_data_sets.size()); ++slot)
    if (slot != named && data_set_at(slot) != nullptr) slots.push_back(slot);
  for (int slot : slots) {
    DataSet& set = *data_set_at(slot);
    std::vector<std::int32_t> categories;
    if (!case_classes(set, objects, categories)) continue;
    Variable variable = membership_variable(set, objects);
    variable_name = variable.short_name;
    set_name = set.name;
    // Sets tried before this one may have left messages about the mismatch; clearing comes before
    // the column is added, so a failure there is still reported.
    diagnostics().clear();
    return add_categorial_column(set, std::move(variable), categories);
  }
  set_message(message(1015));
  return STATUS_FAIL;
}

// Matches the cases before taking a slot, so a mismatch leaves nothing to undo. Returns the slot
// of the new data set, which stays current, or -1.
int membership_data_set(const DataSet& analysed, const ObjectClasses& objects, const std::string& name) {
  std::vector<std::int32_t> categories;
  if (!case_classes(analysed, objects, categories)) return -1;
  DataSetsState& state = data_sets();
  const int previous = state.current_data_set;
  if (!new_data_set_slot()) {
    set_message(message(88));
    return -1;
  }
  const int slot = state.current_data_set;
  ++state.n_open_data_sets;
  DataSet& made = *data_set_at(slot);
  made.name = name;
  made.missing_value = shell().settings.missing_value_code;
  made.missing_code = shell().settings.missing_value_int;
  made.delimiter = ' ';
  // Has to be set before the column is added, which checks the number of categories against it.
  made.n_units = analysed.n_units;
  // Variable names are checked against the new set, not the analysed one. On failure the slot, the
  // open count and the current data set are all put back.
  if (add_categorial_column(made, membership_variable(made, objects), categories) != STATUS_OK) {
    free_data_set(slot);
    --state.n_open_data_sets;
    state.current_data_set = previous;
    return -1;
  }
  return slot;
}

}  // namespace kolm
