/*
 * Looks for negative counts in two passes, the cheap one first. The candidate variables are chosen
 * from the table's mode and thinned by the minima already held in the data set, so a table without
 * a negative minimum costs no file access. If some remain, the cache is read record by record in
 * order, and the first negative value that is not a code ends the run with its message.
 */
#include "analyses/negative_counts.h"

#include <vector>

#include "analyses/factorial_engine.h"
#include "analyses/factorial_params.h"
#include "datasets/cache_layout.h"
#include "datasets/data_set.h"
#include "core/shell_state.h"
#include "core/string_table.h"

namespace kolm {
namespace {

// The variables whose values are counts of the table.
std::vector<int> count_variables(const FactorialParams& p, const DataSet& ds) {
  std::vector<int> found;
  // A categorial table has its weight as sole candidate; without one the list stays empty and the
  // check passes.
  if (p.ca_mode == CA_MODE_CATEGORIAL) {
    if (p.weight_var >= 0) found.push_back(p.weight_var);
    return found;
  }
  for (int i = 0; i < ds.n_vars; ++i) {
    const Variable& v = ds.vars[static_cast<size_t>(i)];
    if ((v.role == ROLE_ACTIVE || v.role == ROLE_SUPPLEMENTARY) && v.kind == COUNT) found.push_back(i);
  }
  return found;
}

// Missing and invalid codes may themselves be negative, so they are told apart from counts by
// exact equality, in both their real and whole-number forms.
bool is_code(double value) {
  const Settings& s = shell().settings;
  return value == s.missing_value_code || value == s.invalid_value_code ||
         value == static_cast<double>(s.missing_value_int) || value == static_cast<double>(s.invalid_value_int);
}

std::string record_label(const FactorialParams& p, const DataSet& ds, const unsigned char* record,
                         std::int64_t k) {
  if (p.label_var < 0) return unit_label(static_cast<std::int32_t>(k), ds.n_units);
  // The label is read up to its terminating zero, so the record must hold one.
  const auto* text = reinterpret_cast<const char*>(record + ds.value_offsets[static_cast<size_t>(p.label_var)]);
  return std::string(text);
}

}  // namespace

std::string negative_count_message(const DataSet& ds, int var, std::int64_t record, const std::string& label) {
  return format_message(message(568), ds.vars[static_cast<size_t>(var)].long_name.c_str(),
                        static_cast<int>(record + 1), label.c_str());
}

Status refuse_negative_counts(const FactorialParams& p, const DataSet& ds) {
  if (p.is_pca) return STATUS_OK;
  std::vector<int> counts = count_variables(p, ds);
  // The statistics of the load hold each variable's smallest valid value: the cache is read, to
  // name the record, only when one of them is negative.
  std::erase_if(counts, [&](int i) {
    const Variable& v = ds.vars[static_cast<size_t>(i)];
    return !(v.min < 0 && v.min <= v.max);
  });
  if (counts.empty()) return STATUS_OK;
  const std::string path = cache_path(ds);
  CacheReader cache;
  if (!cache.open(path, ds.record_size)) {
    set_message(format_message(message(61), path.c_str()));
    return STATUS_FAIL;
  }
  // Widened before the addition so that the sum cannot overflow an int; records past it are not
  // checked.
  const std::int64_t requested = static_cast<std::int64_t>(p.n_active_objects) + p.n_supp_objects;
  for (std::int64_t k = 0; k < requested; ++k) {
    const unsigned char* record = cache.next();
    if (record == nullptr) {
      set_message(message(280));
      return STATUS_FAIL;
    }
    for (int i : counts) {
      const double value = record_value(ds, record, i);
      if (value < 0 && !is_code(value)) {
        set_message(negative_count_message(ds, i, k, record_label(p, ds, record, k)));
        return STATUS_FAIL;
      }
    }
  }
  return STATUS_OK;
}

}  // namespace kolm
