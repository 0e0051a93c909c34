// kolmbatch pca / ca: loads a data set, builds the factorial request that the set-up dialog
// builds (roles, weight, object names, objects, output folder, the proposed short names) and runs
// the same analysis, answering the factor counts from --factors.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "analyses/factorial_engine.h"
#include "analyses/factorial_params.h"
#include "datasets/load_data_set.h"
#include "core/errors.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "console_ui.h"
#include "verbs.h"
#include "core/diagnostics.h"

namespace kolm::batch {
namespace {

constexpr long LARGEST_INT32 = 2147483647;

// A whole number from low to high; false on anything else. Every number is checked against the
// field it goes to, so that 4294967297 objects are refused rather than cut to 32 bits (1).
bool parse_int(const std::string& text, long low, long high, long& value) {
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && at == end && value >= low && value <= high;
}

// "1-10,12" into numbers from low to high; false on anything else.
bool parse_list(const std::string& text, long low, long high, std::vector<long>& out) {
  out.clear();
  if (text.empty()) return true;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, comma - start);
    const size_t dash = item.find('-', 1);
    long first = 0, last = 0;
    if (dash == std::string::npos) {
      if (!parse_int(item, low, high, first)) return false;
      last = first;
    } else if (!parse_int(item.substr(0, dash), low, high, first) ||
               !parse_int(item.substr(dash + 1), low, high, last) || last < first) {
      return false;
    }
    if (last - first > 100000) return false;
    for (long v = first; v <= last; ++v) out.push_back(v);
    start = comma + 1;
  }
  return true;
}

// "--objects 4294967297: one or two numbers from 0 to 2147483647"
std::string refused(const char* option, const std::string& text, const char* what, long low, long high) {
  return std::string(option) + " " + text + ": " + what + " from " + std::to_string(low) + " to " +
         std::to_string(high);
}

int fail(const std::string& text) {
  std::fprintf(stderr, "kolmbatch: %s\n", console_text(text).c_str());
  return 1;
}

int failure_from_buffer() { return fail(console_text(diagnostics().text())); }

// Answers the factor counts from --factors (default 0 and three factors, within what exists).
class BatchFactorCounts : public FactorCountPort {
 public:
  explicit BatchFactorCounts(std::vector<long> counts) : counts_(std::move(counts)) {}
  void show_report(const std::string&, int) override {}
  Status choose_factor_counts(FactorialRun& run) override {
    const int available = run.factors_available();
    if (counts_.empty()) counts_ = {0, std::min(3, available), std::min(3, available), std::min(3, available)};
    // A number beyond any column count is as invalid as a negative one.
    const auto count = [this](size_t i) { return counts_[i] < 0 || counts_[i] > MAX_COLUMNS ? -1 : static_cast<int>(counts_[i]); };
    const FactorCounts chosen{count(0), count(1), count(2), count(3)};
    set_message(factor_count_faults(chosen, available));
    // A failure, not a cancel: the run reports it and keeps none of its files.
    if (!diagnostics().empty()) return STATUS_FAIL;
    FactorialParams& p = run.params();
    p.n_factors_saved = static_cast<std::int16_t>(counts_[0]);
    p.n_factors_objects = static_cast<std::int16_t>(counts_[1]);
    p.n_factors_variables = static_cast<std::int16_t>(counts_[2]);
    p.n_factors_plane = static_cast<std::int16_t>(counts_[3]);
    return STATUS_OK;
  }

 private:
  std::vector<long> counts_;
};

struct FactorialOptions {
  std::string param, data, out, active, supp, weight, label, objects, factors, groups, name;
  bool covariance = false;
  bool replace = false;
};

bool read_options(const Arguments& arguments, bool pca, FactorialOptions& o) {
  Arguments pairs;
  for (const std::string& a : arguments) {
    if (pca && a == "--covariance")
      o.covariance = true;
    else if (a == "--replace")
      o.replace = true;
    else
      pairs.push_back(a);
  }
  std::vector<std::string> keys = {"--param", "--data", "--out", "--active", "--supp",
                                   "--weight", "--label", "--objects", "--factors", "--name"};
  if (!pca) keys.push_back("--groups");
  std::vector<std::string> v;
  if (!parse_options(pairs, keys, v)) return false;
  o.param = v[0], o.data = v[1], o.out = v[2], o.active = v[3], o.supp = v[4];
  o.weight = v[5], o.label = v[6], o.objects = v[7], o.factors = v[8], o.name = v[9];
  if (!pca) o.groups = v[10];
  return true;
}

// Fills the request from the options; an empty string on success, else the reason.
std::string build_request(const FactorialOptions& o, const DataSet& ds, bool pca, FactorialRequest& r) {
  r.is_pca = pca;
  r.covariance = o.covariance;
  r.output_dir = o.out;
  r.roles.assign(static_cast<size_t>(ds.n_vars), ROLE_NONE);
  for (auto [option, text, role] : {std::tuple{"--active", &o.active, ROLE_ACTIVE},
                                    std::tuple{"--supp", &o.supp, ROLE_SUPPLEMENTARY}}) {
    std::vector<long> numbers;
    if (!parse_list(*text, 1, ds.n_vars, numbers)) return refused(option, *text, "variable numbers", 1, ds.n_vars);
    for (long n : numbers) r.roles[static_cast<size_t>(n - 1)] = role;
  }
  for (auto [option, text, target] : {std::tuple{"--weight", &o.weight, &r.weight_var},
                                      std::tuple{"--label", &o.label, &r.label_var}}) {
    long n = 0;
    if (text->empty()) continue;
    if (!parse_int(*text, 1, ds.n_vars, n)) return refused(option, *text, "a variable number", 1, ds.n_vars);
    *target = static_cast<int>(n - 1);
  }
  // Whether the objects exist is the request's own check; here only that the numbers fit.
  std::vector<long> objects;
  if (!parse_list(o.objects, 0, LARGEST_INT32, objects) || objects.size() > 2)
    return refused("--objects", o.objects, "one or two numbers", 0, LARGEST_INT32);
  r.n_active_objects = objects.empty() ? ds.n_units : static_cast<std::int32_t>(objects[0]);
  r.n_supp_objects = objects.size() > 1 ? static_cast<std::int32_t>(objects[1]) : 0;
  std::vector<long> groups;
  if (!parse_list(o.groups, 1, MAX_COLUMNS, groups)) return refused("--groups", o.groups, "column counts", 1, MAX_COLUMNS);
  for (long g : groups) r.group_sizes.push_back(static_cast<std::int16_t>(g));
  return {};
}

int run_factorial_verb(const Arguments& arguments, bool pca, Progress* progress) {
  FactorialOptions o;
  if (!read_options(arguments, pca, o)) return 1;
  if (o.data.empty() || o.out.empty() || o.active.empty()) return fail("--data, --out and --active are required");
  std::vector<long> counts;
  if (!parse_list(o.factors, 0, MAX_COLUMNS, counts) || (!counts.empty() && counts.size() != 4))
    return fail(refused("--factors", o.factors, "four numbers SAVED,OBJECTS,VARIABLES,PLANE", 0, MAX_COLUMNS));
  // The result set the run writes (its report takes a free numbered name).
  const std::string name = o.name.empty() ? std::filesystem::path(o.data).stem().string() : o.name;
  std::vector<std::string> results;
  for (const char* extension : {".PCS", ".tmp", ".vnt"})
    results.push_back((std::filesystem::path(o.out) / (name + extension)).string());
  // The .PCS and matrix files are read again while the run goes on.
  if (!outputs_may_be_written(results, {o.param, o.data}, o.replace, {results[0], results[1]})) return 1;
  if (!new_data_set_slot()) {
    set_message(message(88));
    return failure_from_buffer();
  }
  const int slot = data_sets().current_data_set;
  DataSet& ds = *data_set_at(slot);
  LoadRequest load{o.data, o.param, name};
  load.progress = progress;
  const LoadResult loaded = load_data_set(ds, load);
  int status = 1;
  if (loaded.outcome == LoadOutcome::DescriptionFaulty) {
    append_message(format_message(message(136), o.param.c_str()));
    failure_from_buffer();
  } else if (loaded.outcome == LoadOutcome::Loaded) {
    shell().command_state = pca ? COMMAND_PCA : COMMAND_CA;
    FactorialRequest request;
    request.data_set_slot = slot;
    const std::string reason = build_request(o, ds, pca, request);
    set_message("");
    if (!reason.empty()) {
      fail(reason);
    } else if (apply_factorial_request(request) != STATUS_OK) {
      failure_from_buffer();
    } else {
      BatchFactorCounts port(counts);
      const Status st = run_factorial(factorial(), run_environment(), port, progress);
      status = st == STATUS_OK ? 0 : 1;  // failures are already on standard error
    }
  }
  free_data_set(slot);
  return status;
}

}  // namespace

int run_pca(const Arguments& arguments, Progress* progress) { return run_factorial_verb(arguments, true, progress); }
int run_ca(const Arguments& arguments, Progress* progress) { return run_factorial_verb(arguments, false, progress); }

}  // namespace kolm::batch
