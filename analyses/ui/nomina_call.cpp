// The short-names library's call: loaded from the program folder for one call, given plain views
// of the analysed variables and the factorial state's name and group buffers, and released.

#include <algorithm>
#include <vector>

#include "analyses/factorial_params.h"
#include "analyses/ui/afatt_dlg_box.h"
#include "datasets/data_set.h"
#include "platform/paths.h"
#include "platform/shared_library.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "shortnames/nomina_call.h"

namespace kolm {
namespace {

constexpr int SCRATCH_A_SIZE = SHORT_NAME_SIZE;
constexpr int SCRATCH_B_SIZE = MESSAGE_BUFFER_SIZE;

// Views of the data set that the library reads; they point into the DataSet, which outlives the call.
struct NominaViews {
  std::vector<std::vector<const char*>> labels;
  std::vector<NominaVariable> vars;
  NominaDataSet data_set{};
};

void build_views(const DataSet& ds, NominaViews& views) {
  views.labels.resize(ds.vars.size());
  views.vars.reserve(ds.vars.size());
  for (size_t i = 0; i < ds.vars.size(); ++i) {
    const Variable& v = ds.vars[i];
    for (const std::string& label : v.category_labels) views.labels[i].push_back(label.c_str());
    // The library reads n_classes labels: never claim more than the variable holds.
    const int n_classes = std::min<int>(v.n_classes, static_cast<int>(v.category_labels.size()));
    views.vars.push_back({v.long_name.c_str(), v.short_name.c_str(), views.labels[i].data(),
                          static_cast<int16_t>(v.kind == CATEGORIAL ? n_classes : v.n_classes),
                          static_cast<int16_t>(v.role)});
  }
  views.data_set = {static_cast<int32_t>(views.vars.size()), views.vars.data()};
}

NominaParams nomina_params(const FactorialParams& p, const NominaDataSet* data_set) {
  NominaParams np{};
  np.data_set = data_set;
  np.n_active_vars = p.n_active_vars;
  np.n_supp_vars = p.n_supp_vars;
  np.n_active_cols = p.n_active_cols;
  np.n_supp_cols = p.n_supp_cols;
  np.n_cols_total = p.n_cols_total;
  np.n_active_groups = p.n_active_groups;
  np.n_supp_groups = p.n_supp_groups;
  np.ca_mode = p.ca_mode;
  return np;
}

// Groups the library returned for a table of counts must cover every column, active ones first.
bool groups_fit(const NominaParams& np, const std::vector<std::int16_t>& sizes) {
  const int n_groups = np.n_active_groups + np.n_supp_groups;
  if (np.n_active_groups < 1 || np.n_supp_groups < 0 || n_groups > static_cast<int>(sizes.size())) return false;
  long sum = 0;
  for (int g = 0; g < n_groups; ++g) {
    if (sizes[static_cast<size_t>(g)] < 1) return false;
    sum += sizes[static_cast<size_t>(g)];
  }
  return sum == np.n_cols_total;
}

Status call_library(CallNominaFunction call) {
  FactorialState& s = factorial();
  FactorialParams& p = s.params;
  NominaViews views;
  build_views(*p.data_set, views);
  NominaParams np = nomina_params(p, &views.data_set);

  const ShellState& sh = shell();
  const int16_t settings[4] = {static_cast<int16_t>(sh.settings.default_n_classes),
                               static_cast<int16_t>(sh.settings.default_threshold_type),
                               static_cast<int16_t>(sh.long_name_limit), static_cast<int16_t>(SHORT_NAME_SIZE)};
  std::vector<const char*> messages(NOMINA_MESSAGE_COUNT);
  for (int n = 0; n < NOMINA_MESSAGE_COUNT; ++n) messages[static_cast<size_t>(n)] = message(n);
  const int16_t command_state = static_cast<int16_t>(sh.command_state);

  // The library writes at most one group per column; a table of categories has one per variable.
  const size_t capacity = static_cast<size_t>(std::max<int>({p.n_cols_total, p.n_vars_total, 1}));
  if (s.group_sizes.size() < capacity) s.group_sizes.resize(capacity, 0);
  s.column_names.resize(static_cast<size_t>(p.n_cols_total), ColumnName{});
  std::vector<char*> names;
  names.reserve(s.column_names.size());
  for (ColumnName& name : s.column_names) names.push_back(name.data());
  std::vector<char> scratch_a(SCRATCH_A_SIZE, '\0');
  std::vector<char> scratch_b(SCRATCH_B_SIZE, '\0');

  const Status status = call(nullptr, &np, settings, messages.data(), sh.help_path.c_str(),
                             static_cast<int16_t>(sh.settings.help_kind), &command_state, s.group_sizes.data(),
                             names.data(), scratch_a.data(), scratch_b.data());
  if (status != STATUS_OK) return status;
  if (p.ca_mode == CA_MODE_COUNT) {
    // Groups that do not add up to the table would make the engine read past its columns.
    if (!groups_fit(np, s.group_sizes)) return STATUS_FAIL;
    p.n_active_groups = np.n_active_groups;
    p.n_supp_groups = np.n_supp_groups;
  }
  return STATUS_OK;
}

}  // namespace

Status call_short_names_library() {
  const FactorialState& s = factorial();
  if (s.params.data_set == nullptr) return STATUS_FAIL;
  const std::string path = program_file_name(shell().program_dir + "NOMINA.DLL");
  SharedLibrary library;
  if (!library.load(path)) {
    set_message(format_message(message(838), path.c_str()));
    report_error(838);
    return 838;
  }
  const auto call = library.find_function<CallNominaFunction>("__CallNomina");
  if (call == nullptr) {
    set_message(message(839));
    report_error(839);
    return 839;
  }
  const Status status = call_library(call);
  library.release();
  return status;
}

}  // namespace kolm
