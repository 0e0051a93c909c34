// kolmbatch cluster: builds the request the clustering set-up builds, runs the same engine without
// windows, answers the class choice from --choose, and prints the stored levels.

#include <charconv>
#include <cstdio>

#include "analyses/clustering.h"
#include "console_ui.h"
#include "core/diagnostics.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "datasets/data_set_save.h"
#include "formats/pcs_objects.h"
#include "platform/output_file.h"
#include "platform/paths.h"
#include "table_verbs.h"
#include "verbs.h"

namespace kolm::batch {
namespace {

int fail(const std::string& text) {
  std::fprintf(stderr, "kolmbatch: %s\n", console_text(text).c_str());
  return 1;
}

// "3,5" into numbers; false on anything else.
bool parse_choices(const std::string& text, std::vector<int>& out) {
  out.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    int value = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + comma;
    auto [at, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || at != last || first == last) return false;
    out.push_back(value);
    start = comma + 1;
  }
  return !out.empty();
}

class BatchClusteringPort : public ClusteringPort {
 public:
  BatchClusteringPort(std::vector<int> choices, Progress* progress) : choices_(std::move(choices)), progress_(progress) {}
  void progress(ProgressLine line, const std::string& text) override {
    if (progress_ != nullptr && !text.empty())
      std::fprintf(stderr, "kolmbatch: clustering %d: %s\n", static_cast<int>(line) + 1, console_text(text).c_str());
  }
  bool cancelled() override { return false; }
  ClassChoiceAnswer choose_classes(const ClassChoiceState& state) override {
    ClassChoiceAnswer answer;
    if (asked_) {
      if (state.last_status != STATUS_OK) failure_ = state.last_message;
      answer.kind = ClassChoiceAnswer::FINISH;
      return answer;
    }
    asked_ = true;
    // A refused choice cancels the run: nothing is written, the report included.
    answer.kind = ClassChoiceAnswer::CANCEL;
    if (state.single_group) {
      failure_ = message(867);
      return answer;
    }
    // Every number is checked before any is written, so a refused list writes nothing.
    for (int n : choices_)
      if (n < 2 || n > state.largest) {
        failure_ = format_message(message(703), n);
        return answer;
      }
    answer.kind = ClassChoiceAnswer::CHOOSE;
    answer.classes = choices_;
    return answer;
  }
  const std::string& failure() const { return failure_; }

 private:
  std::vector<int> choices_;
  Progress* progress_;
  bool asked_ = false;
  std::string failure_;
};

// The objects of the .PCS file with no class yet: enough to check, before the run, that the
// data set named for --membership is the one they came from.
bool pcs_objects_of(const std::string& pcs_path, ObjectClasses& objects) {
  FilePtr file = open_file(pcs_path, "rb");
  PcsHead head;
  PcsSummary summary;
  PcsObjects read;
  if (!file || !read_pcs_head(file.get(), head)) return false;
  const FactorialParams& p = head.params;
  const std::int64_t count = static_cast<std::int64_t>(p.n_active_objects) + p.n_supp_objects;
  if (p.n_factors_saved < 1 || !read_pcs_summary(file.get(), p.n_factors_saved, summary) ||
      !pcs_records_fit(file.get(), summary, count, p.is_pca ? p.n_cols_total : 0) ||
      !read_pcs_objects(file.get(), summary, p.n_factors_saved, count, read))
    return false;
  objects.label_var = p.label_var;
  objects.label_size = read.label_size;
  objects.labels = std::move(read.labels);
  objects.classes.assign(static_cast<std::size_t>(count), 0);
  return true;
}

// --keep DIR: the levels file and the tree file of the run, side by side as the tree display
// reads them, landing together.
bool keep_tree_files(const std::string& scratch_dir, const std::string& dir) {
  const std::string from[2] = {cluster_levels_path(scratch_dir), cluster_tree_path(scratch_dir)};
  OutputFile out[2];
  for (int k = 0; k < 2; ++k) {
    const std::string to = join_path(dir, file_name_of(from[k]));
    FilePtr in = open_file(from[k], "rb");
    if (!in || !out[k].open(to)) return fail(format_message(message(62), to.c_str())) == 0;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;)
      if (std::fwrite(buffer, 1, got, out[k].get()) != got) return fail(format_message(message(689), to.c_str())) == 0;
  }
  std::string failed;
  if (!commit_outputs({&out[0], &out[1]}, failed)) return fail(format_message(message(689), failed.c_str())) == 0;
  return true;
}

// --membership FILE: one CATEGORIAL column per chosen number, every case of the analysed data set,
// saved as the Save command saves (blanks, or commas and a heading line for a .CSV name).
bool write_membership(const DataSet& analysed, const ClusteringResult& result, const std::string& path) {
  if (result.memberships.empty()) return true;
  const std::string name = "classes";
  const int slot = membership_data_set(analysed, *result.memberships.front(), name);
  if (slot < 0) return fail(diagnostics().text()) == 0;
  struct Close {
    int slot;
    ~Close() { close_data_set(slot); }
  } close{slot};
  DataSet& made = *data_set_at(slot);
  for (std::size_t k = 1; k < result.memberships.size(); ++k) {
    std::vector<std::int32_t> categories;
    if (!case_classes(analysed, *result.memberships[k], categories) ||
        add_categorial_column(made, membership_variable(made, *result.memberships[k]), categories) != STATUS_OK)
      return fail(diagnostics().text()) == 0;
  }
  SaveRequest save;
  save.slot = slot;
  save.output_path = path;
  const std::string extension = path.size() >= 4 ? path.substr(path.size() - 4) : "";
  const bool csv = same_text_nocase(extension, ".csv");
  save.delimiter = csv ? ',' : ' ';
  save.headings = csv;
  set_message("");
  if (save_data_set(save) != STATUS_OK) return fail(diagnostics().text()) == 0;
  return true;
}

}  // namespace

int run_cluster(const Arguments& arguments, Progress* progress) {
  std::vector<std::string> v;
  Arguments pairs = arguments;
  const bool replace = take_flags(pairs).replace;
  if (!parse_options(pairs, {"--pcs", "--runs", "--kept", "--classes", "--random-start", "--choose", "--keep",
                             "--membership", "--param", "--data"},
                     v))
    return 1;
  const std::string& keep = v[6];
  const std::string& membership = v[7];
  ClusteringSetup setup;
  setup.pcs_path = v[0];
  setup.runs = v[1];
  setup.kept = v[2];
  setup.classes = v[3];
  if (v[4] != "" && v[4] != "0" && v[4] != "1") return fail("--random-start " + v[4] + ": 0 or 1");
  setup.random_start = v[4] == "1" ? 1 : 0;
  std::vector<int> choices;
  if (!parse_choices(v[5], choices)) return fail("--choose " + v[5] + ": one or more numbers of classes, such as 3,5");
  if (!keep.empty() && !is_directory(keep)) return fail("--keep " + keep + ": not a folder");
  if (!membership.empty() && (v[8].empty() || v[9].empty()))
    return fail("--membership needs --param and --data of the analysed data set");
  std::vector<std::string> outputs;
  if (!keep.empty()) outputs = {join_path(keep, "CENTRI.PAR"), join_path(keep, "tree.grf")};
  if (!membership.empty()) outputs.insert(outputs.end(), {membership, parameter_path_for(membership)});
  if (!outputs_may_be_written(outputs, {v[0], v[8], v[9]}, replace)) return 1;
  ClusteringRequest request;
  if (build_clustering_request(setup, shell().scratch_dir, request) != STATUS_OK) return fail(diagnostics().text());
  // The analysed data set is loaded and matched with the objects before anything is written.
  LoadedDataSet analysed;
  if (!membership.empty()) {
    ObjectClasses objects;
    std::vector<std::int32_t> categories;
    if (!analysed.load(v[8], v[9], progress)) return 1;
    if (!pcs_objects_of(setup.pcs_path, objects)) return fail(format_message(message(622), setup.pcs_path.c_str()));
    if (!case_classes(analysed.get(), objects, categories)) return fail(diagnostics().text());
  }
  BatchClusteringPort port(choices, progress);
  const ClusteringResult result = run_clustering(request, port);
  if (result.status != STATUS_OK && !result.message.empty()) return fail(result.message);
  if (!port.failure().empty()) return fail(port.failure());
  if (result.status != STATUS_OK) return fail(diagnostics().text());
  if (!keep.empty() && !keep_tree_files(request.scratch_dir, keep)) return 1;
  if (!membership.empty() && !write_membership(analysed.get(), result, membership)) return 1;
  std::printf("classes\tshare\n");
  for (std::size_t i = 0; i < result.level_classes.size(); ++i)
    std::printf("%d\t%.10g\n", result.level_classes[i], result.level_shares[i]);
  return 0;
}

}  // namespace kolm::batch
