// The clustering run: reading the .PCS file, the report header, the k-means runs, the crossing into
// stable groups, the consolidated Ward hierarchy with its levels and tree files, then the class
// choices.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <new>

#include "analyses/analysis_guard.h"
#include "analyses/clustering.h"
#include "analyses/clustering_kernels.h"
#include "analyses/clustering_kmeans.h"
#include "analyses/clustering_run.h"
#include "analyses/scratch_report.h"
#include "core/diagnostics.h"
#include "core/file_names.h"
#include "core/shell_state.h"
#include "core/string_table.h"
#include "formats/cluster_levels_file.h"
#include "formats/cluster_tree_file.h"
#include "platform/input_file.h"
#include "platform/paths.h"
#include "platform/private_file.h"

namespace kolm {

namespace {

constexpr double CONVERGED = 0.00001;  // criterion change that ends the steps
// Bounds one random-start run; a run that gets this far keeps the partition of step 51 even if the
// criterion is still moving.
constexpr int RUN_STEP_LIMIT = 51;
// The consolidation has no step limit of its own; this only guards against a criterion that
// rounding keeps swinging by more than the convergence test allows.
constexpr int CONSOLIDATION_SAFETY_LIMIT = 10000;

// The message number doubles as the status, so a caller that gets 622 back knows which text was
// set.
Status fail_with(int number, const std::string& path) {
  set_message(format_message(message(number), path.c_str()));
  return static_cast<Status>(number);
}

// Criterion over the total inertia; 0 when the objects all coincide.
double share_of(const ClusteringRun& run, double criterion) {
  return run.summary.inertia > 0 ? criterion / run.summary.inertia : 0.0;
}

// Marks a cancel: the caller stops at once and no message is shown.
constexpr Status STATUS_CANCELLED_RUN = -5;

Status open_report(ClusteringRun& run, unsigned& seed) {
  // The number is only claimed when the report lands: two runs in one folder never share it.
  if (!run.report.file().open_numbered(join_path(run.request.output_dir, "NG"), 3, ".TXT"))
    return fail_with(62, run.report.file().path());
  // One clock reading serves both the date line and the seed, so the two agree.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[64];
  asctime_r(&local, stamp);
  // asctime_r ends its text with a newline of its own, so the one in the format leaves a blank
  // line after the date.
  run.report.text(format_text(" %s\n", stamp));
  // With random_start set, a run begun at 10:15:42 gets seed 42; a clock_seconds of 42 in the
  // request gives the same seed at another time. Without random_start the seconds are ignored.
  const int seconds = run.request.clock_seconds >= 0 ? run.request.clock_seconds : local.tm_sec;
  seed = run.request.random_start ? static_cast<unsigned>(seconds) : 1u;
  return STATUS_OK;
}

// Reads the file front to back through one handle: head, summary, objects and, for a PCA, the
// spreads. The counts f, active and supplementary must be taken from the head before the later
// reads, which are sized by them.
Status read_pcs(ClusteringRun& run) {
  const std::string& path = run.request.pcs_path;
  InputOpen opened = InputOpen::CannotOpen;
  FilePtr file = open_regular_input(path, opened);
  if (!file) return fail_with(opened == InputOpen::NotRegular ? 858 : 61, path);
  if (!read_pcs_head(file.get(), run.head)) return fail_with(622, path);
  // The files it names are looked for beside it first (a folder moved, or a run started elsewhere).
  for (std::string* member : {&run.head.matrix_path, &run.head.plane_path}) {
    const std::string found = locate_pcs_member(path, *member);
    // When nothing is found the path stays as the head gives it.
    if (!found.empty()) *member = found;
  }
  const FactorialParams& p = run.head.params;
  run.f = p.n_factors_saved;
  run.active = p.n_active_objects;
  run.supplementary = p.n_supp_objects;
  // Later steps rely on this: at least one factor and one active object mean that at least one
  // centre can be drawn and that the coordinate arrays are not empty.
  if (run.f < 1 || run.active < 1 || run.supplementary < 0) return fail_with(868, path);
  if (!read_pcs_summary(file.get(), run.f, run.summary) ||
      !pcs_records_fit(file.get(), run.summary, run.objects_total(), p.is_pca ? p.n_cols_total : 0))
    return fail_with(622, path);
  try {
    if (!read_pcs_objects(file.get(), run.summary, run.f, run.objects_total(), run.objects)) return fail_with(622, path);
    if (p.is_pca && !read_pcs_spreads(file.get(), p.n_cols_total, run.spreads)) return fail_with(622, path);
    run.g.assign(static_cast<std::size_t>(run.f), 0.0);
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  // g becomes the mass-weighted sum of the active coordinates on each factor, not divided by the
  // total mass: masses 0.2 and 0.3 at coordinates 1 and 2 give 0.8. Supplementary objects stay out
  // of it. iterate hands g to each k-means step, so it has to be complete before the engine stage.
  for (std::int64_t o = 0; o < run.active; ++o) {
    const double m = run.objects.masses[static_cast<std::size_t>(o)];
    for (int i = 0; i < run.f; ++i) run.g[static_cast<std::size_t>(i)] += m * run.coords(o)[i];
  }
  return STATUS_OK;
}

// drawn is the number of centres really used, which engine_stage lowers below the requested number
// when there are too few active objects; the header states both the request and, if they differ,
// the reduction.
void write_header(ClusteringRun& run, int drawn) {
  const ClusteringRequest& r = run.request;
  const FactorialParams& p = run.head.params;
  ClusterReport& out = run.report;
  const std::string blanks(21, ' ');
  const std::string stars(36, '*');
  out.text("\n" + blanks + stars + "\n");
  out.line(format_message(message(675), blanks.c_str()));
  out.text(blanks + stars + "\n");
  out.text(blanks + message(676) + "\n\n\n");
  out.line(format_message(message(674), static_cast<int>(run.objects_total()), r.pcs_path.c_str()));
  out.line(message(p.is_pca ? 678 : 679));
  if (!p.is_pca) out.line(format_message(message(680), p.n_active_groups + p.n_supp_groups));
  out.line();
  out.line(format_message(message(681), static_cast<int>(run.objects_total()), static_cast<int>(run.active),
                          static_cast<int>(run.supplementary)));
  if (run.supplementary > 0) out.text(format_text("%s\n%s\n%s\n\n", message(794), message(795), message(796)));
  out.line(format_message(message(683), run.f));
  out.line(format_message(message(684), p.n_cols_total));
  out.line();
  out.line(format_message(message(685), r.runs, r.kept));
  out.line(format_message(message(686), r.classes));
  out.line(format_message(message(687), r.random_start ? "NON " : ""));
  // More centres than active objects cannot be drawn distinct: every object starts a class.
  if (drawn < r.classes) out.line(format_message(message(866), static_cast<int>(run.active), drawn));
  out.line();
}

// k-means steps until the criterion settles (or step_limit steps); false on a cancel.
bool iterate(ClusteringRun& run, KMeans& kmeans, int step_limit, ProgressLine line, int progress_message,
             double& criterion, int& steps) {
  // The criterion is an inertia and so not negative; starting from -1 keeps the first step from
  // passing the convergence test, even with a criterion of 0.
  double previous = -1;
  steps = 0;
  for (;;) {
    criterion = kmeans.step(run.g.data());
    ++steps;
    run.port.progress(line, format_message(message(progress_message), steps, share_of(run, criterion)));
    // Tested before convergence, so a cancel during the last step still counts as a cancel.
    if (run.port.cancelled()) return false;
    // The change is compared on the raw criterion, not on the share shown in the progress line.
    // The step limit is reached inclusively: with a limit of 51, step 51 is the last.
    if (std::fabs(criterion - previous) <= CONVERGED || steps >= step_limit) return true;
    previous = criterion;
  }
}

// The partitions of the runs, in Q + 1 slots of one class byte per active object.
struct Slots {
  // One byte is enough because a run has at most CLUSTER_MAX_CLASSES (100) classes, numbered from
  // 1.
  std::vector<std::uint8_t> classes;
  std::vector<double> criteria;
  std::vector<int> runs;  // the run whose partition each slot holds
  // How many slots the crossing may read. The extra slot at index Q is working space and is not
  // counted.
  int filled = 0;
  // Slots lie one after another, a bytes apiece, so a must be the active count the array was sized
  // with: with a = 1000, slot 2 starts at byte 2000.
  std::uint8_t* slot(int s, std::int64_t a) { return classes.data() + static_cast<std::size_t>(s) * static_cast<std::size_t>(a); }
};

// Keeps the Q best partitions without storing all P. The first Q runs fill slots 0 to Q-1; a later
// run is written to slot Q and copied over the weakest kept slot if it is at least as good. With Q
// = 2 and criteria 0.5, 0.4, 0.45, run 3 replaces run 2; a fourth run at 0.42 then changes
// nothing, as the weakest kept is now 0.45.
Status make_runs(ClusteringRun& run, KMeans& kmeans, unsigned seed, int drawn, Slots& slots) {
  const ClusteringRequest& r = run.request;
  const std::int64_t a = run.active;
  const int q = r.kept;
  slots.classes.assign(static_cast<std::size_t>(q + 1) * static_cast<std::size_t>(a), 0);
  slots.criteria.assign(static_cast<std::size_t>(q + 1), 0.0);
  slots.runs.assign(static_cast<std::size_t>(q + 1), 0);
  // One generator serves the whole series, so later runs carry on its sequence instead of
  // repeating the starts of run 1, and the same seed reproduces the series.
  StartGenerator generator(seed);
  std::vector<std::int64_t> starts;
  std::vector<double> centres(static_cast<std::size_t>(drawn) * run.f);
  for (int p = 1; p <= r.runs; ++p) {
    // With Q = 3, runs 1, 2, 3 go to slots 0, 1, 2 and the following ones to slot 3.
    const int s = std::min(p - 1, q);
    run.port.progress(PROGRESS_LINE_1, format_message(message(769), p));
    run.report.line(format_message(message(705), p));
    draw_starts(generator, a, drawn, starts);
    // The objects drawn become the starting centres, their coordinates packed row by row, f values
    // per centre.
    for (int c = 0; c < drawn; ++c)
      std::copy_n(run.coords(starts[static_cast<std::size_t>(c)]), run.f, centres.data() + static_cast<std::size_t>(c) * run.f);
    kmeans.start(centres.data(), drawn);
    double criterion = 0;
    int steps = 0;
    if (!iterate(run, kmeans, RUN_STEP_LIMIT, PROGRESS_LINE_2, 770, criterion, steps)) return STATUS_CANCELLED_RUN;
    run.report.line(format_message(message(706), steps, share_of(run, criterion)));
    const std::int32_t* assigned = kmeans.assignment();
    std::uint8_t* out = slots.slot(s, a);
    for (std::int64_t o = 0; o < a; ++o) out[o] = static_cast<std::uint8_t>(assigned[o] + 1);
    slots.criteria[static_cast<std::size_t>(s)] = criterion;
    slots.runs[static_cast<std::size_t>(s)] = p;
    // With fewer runs than Q, just P slots are filled: P = 2 and Q = 3 cross two partitions.
    slots.filled = std::min(p, q);
    if (p <= q) continue;
    int weakest = 0;
    for (int k = 1; k < q; ++k)
      if (slots.criteria[static_cast<std::size_t>(k)] < slots.criteria[static_cast<std::size_t>(weakest)]) weakest = k;
    // On a tie the later run wins; the strict comparison above picks the lowest slot among equally
    // weak ones.
    if (criterion >= slots.criteria[static_cast<std::size_t>(weakest)]) {
      std::copy_n(out, a, slots.slot(weakest, a));
      slots.criteria[static_cast<std::size_t>(weakest)] = criterion;
      slots.runs[static_cast<std::size_t>(weakest)] = p;
    }
  }
  return STATUS_OK;
}

// Crosses the kept partitions: stable group (1-based, by decreasing size) of every active object.
Status cross_partitions(ClusteringRun& run, Slots& slots, int k, std::vector<std::int32_t>& group, int& n_groups) {
  // Ranks the filled slots by criterion and crosses them in that order. At least one slot must be
  // filled, since order[0] is read when there is a single partition.
  const std::int64_t a = run.active;
  const int q = slots.filled;
  run.kept_filled = q;
  std::vector<SortItem> order;
  // Positions are 1-based, hence the -1 wherever one leads back to a slot: criteria 0.4, 0.6, 0.5
  // rank as positions 2, 3, 1 and the slots are taken as 1, 2, 0.
  for (int s = 0; s < q; ++s) order.push_back({slots.criteria[static_cast<std::size_t>(s)], s + 1});
  shell_sort_decreasing(order);
  run.port.progress(PROGRESS_LINE_1, message(771));
  run.port.progress(PROGRESS_LINE_2, "");
  std::vector<const std::uint8_t*> by_rank;
  for (int s = 0; s < q; ++s) by_rank.push_back(slots.slot(order[static_cast<std::size_t>(s)].position - 1, a));
  try {
    n_groups = cross_into_stable_groups(by_rank, a, k, group);
  } catch (const std::bad_alloc&) {
    set_message(message(88));
    return STATUS_NO_MEMORY;
  }
  if (q >= 2)
    run.report.line(format_message(message(707), q, n_groups));
  else  // the run whose partition was kept, whichever it is
    run.report.line(format_message(message(708), slots.runs[static_cast<std::size_t>(order[0].position - 1)]));
  // Crossing multiplies the possibilities: three partitions of 10 classes can give up to 1000
  // groups. The refusal comes before build_hierarchy recreates the levels file.
  if (n_groups > LEVEL_MAX_CLASSES) {
    set_message(format_message(message(869), n_groups, LEVEL_MAX_CLASSES));
    return STATUS_FAIL;
  }
  return STATUS_OK;
}

// Mass-weighted centres of the stable groups (a group without mass: its plain mean).
void group_centres(const ClusteringRun& run, const std::vector<std::int32_t>& group, int n, std::vector<double>& centres) {
  const int f = run.f;
  centres.assign(static_cast<std::size_t>(n) * f, 0.0);
  // The unweighted sums and counts are gathered in the same pass because a group is known to be
  // without mass only once its objects have been added up.
  std::vector<double> mass(static_cast<std::size_t>(n), 0.0), plain(static_cast<std::size_t>(n) * f, 0.0);
  std::vector<std::int64_t> count(static_cast<std::size_t>(n), 0);
  for (std::int64_t o = 0; o < run.active; ++o) {
    const std::size_t c = static_cast<std::size_t>(group[static_cast<std::size_t>(o)] - 1);
    const double m = run.objects.masses[static_cast<std::size_t>(o)];
    for (int i = 0; i < f; ++i) {
      // Objects at 0 and 4 with masses 1 and 3 give a centre of 12 / 4 = 3; if both masses were 0,
      // the plain mean 4 / 2 = 2 would be used.
      centres[c * f + i] += m * run.coords(o)[i];
      plain[c * f + i] += run.coords(o)[i];
    }
    mass[c] += m;
    ++count[c];
  }
  for (std::size_t c = 0; c < static_cast<std::size_t>(n); ++c)
    for (int i = 0; i < f; ++i)
      centres[c * f + i] = mass[c] > 0 ? centres[c * f + i] / mass[c] : plain[c * f + i] / static_cast<double>(count[c]);
}

// Classes of the level: the active objects' from the last step, each supplementary object's the
// nearest centre; the counts of the level include the supplementary objects.
void level_classes(const ClusteringRun& run, const KMeans& kmeans, std::vector<std::uint16_t>& classes,
                   std::vector<std::int32_t>& counts) {
  const int n = kmeans.classes();
  // Starts from the active counts of kmeans; the supplementary objects are added to this copy, so
  // the counts kmeans works with are untouched.
  counts.assign(kmeans.counts(), kmeans.counts() + n);
  const std::int32_t* assigned = kmeans.assignment();
  for (std::int64_t o = 0; o < run.active; ++o) classes[static_cast<std::size_t>(o)] = static_cast<std::uint16_t>(assigned[o] + 1);
  for (std::int64_t o = run.active; o < run.objects_total(); ++o) {
    // Supplementary objects are placed after the steps have settled and therefore have no effect
    // on the centres. classes must already have room for active and supplementary objects
    // together.
    const int c = nearest_centre(run.coords(o), kmeans.centres(), n, run.f);
    classes[static_cast<std::size_t>(o)] = static_cast<std::uint16_t>(c + 1);
    ++counts[static_cast<std::size_t>(c)];
  }
}

// Each round settles the centres by k-means, stores the level, then merges the cheapest Ward pair
// to start the next round with one class fewer. It ends when one class is left, so a single stable
// group stores no level.
Status build_hierarchy(ClusteringRun& run, KMeans& kmeans, const std::vector<std::int32_t>& group, int n) {
  run.port.progress(PROGRESS_LINE_1, format_message(message(772), n));
  // The handle stays in run through the class choices; run_clustering closes it afterwards.
  run.levels = recreate_exclusive_file(run.levels_path);
  if (!run.levels) return fail_with(62, run.levels_path);
  std::vector<double> centres;
  group_centres(run, group, n, centres);
  kmeans.start(centres.data(), n);
  std::vector<std::uint16_t> classes(static_cast<std::size_t>(run.objects_total()));
  std::vector<std::int32_t> counts;
  std::vector<int> new_of_old;
  const int f = run.f;
  while (n > 1) {
    run.port.progress(PROGRESS_LINE_2, format_message(message(773), n));
    double criterion = 0;
    int steps = 0;
    if (!iterate(run, kmeans, CONSOLIDATION_SAFETY_LIMIT, PROGRESS_LINE_3, 774, criterion, steps))
      return STATUS_CANCELLED_RUN;
    // The count is read back from kmeans, so the level is stored with the number of classes the
    // steps ended with, not the number they started with.
    n = kmeans.classes();
    if (n < 2) break;
    level_classes(run, kmeans, classes, counts);
    if (!write_cluster_level(run.levels.get(), n, f, kmeans.centres(), kmeans.masses(), counts.data(),
                             classes.data(), run.objects_total()))
      return fail_with(62, run.levels_path);
    // n goes down before the next round, so levels are stored from the largest number of classes
    // to the smallest; class_choices takes the first as its upper limit.
    run.level_classes.push_back(n);
    run.level_shares.push_back(share_of(run, criterion));
    const WardPair pair = cheapest_ward_pair(kmeans.centres(), kmeans.masses(), n, f);
    // The merge works on copies of the centres, masses and counts; kmeans takes over the new
    // centres in remap.
    centres.assign(kmeans.centres(), kmeans.centres() + static_cast<std::size_t>(n) * f);
    std::vector<double> masses(kmeans.masses(), kmeans.masses() + n);
    std::vector<std::int32_t> merged_counts(kmeans.counts(), kmeans.counts() + n);
    merge_classes(centres.data(), masses.data(), merged_counts.data(), n, f, pair);
    new_of_old.resize(static_cast<std::size_t>(n));
    // Class b joins a and the classes after b move down one place: with 5 classes and the pair a =
    // 1, b = 3, old 0,1,2,3,4 become 0,1,2,1,3. This needs a < b and must agree with the order of
    // the merged centres, or objects would be tied to the wrong class.
    for (int c = 0; c < n; ++c) new_of_old[static_cast<std::size_t>(c)] = c < pair.b ? c : c == pair.b ? pair.a : c - 1;
    --n;
    kmeans.remap(centres.data(), n, new_of_old.data());
  }
  // Writes are buffered, so an error such as a full disk may show up only here; it has to be
  // caught before the user is offered the levels.
  if (std::fflush(run.levels.get()) != 0) return fail_with(62, run.levels_path);
  if (!replace_private_text(run.tree_path, cluster_tree_text(run.level_classes, run.level_shares)))
    return fail_with(62, run.tree_path);
  return STATUS_OK;
}

Status engine_stage(ClusteringRun& run, unsigned seed) {
  // With 10 classes asked for and 6 active objects, 6 centres are drawn. The minimum is at most
  // the requested number, so it fits an int.
  const int drawn = static_cast<int>(std::min<std::int64_t>(run.request.classes, run.active));
  write_header(run, drawn);
  // These are pointers into run.objects, whose arrays must not be resized while kmeans is in use.
  // The same kmeans serves the random runs and then the hierarchy.
  KMeansObjects objects{run.objects.coords.data(), run.objects.masses.data(), run.active, run.f};
  KMeans kmeans(objects);
  Slots slots;
  Status st = make_runs(run, kmeans, seed, drawn, slots);
  if (st != STATUS_OK) return st;
  std::vector<std::int32_t> group;
  int n_groups = 0;
  st = cross_partitions(run, slots, drawn, group, n_groups);
  if (st != STATUS_OK) return st;
  return build_hierarchy(run, kmeans, group, n_groups);
}

// The objects with their classes at the choice just written.
std::shared_ptr<const ObjectClasses> object_classes(ClusteringRun& run, int n) {
  // Held by a shared pointer because the dialog state and the result both refer to it, and the
  // result outlives the run.
  auto made = std::make_shared<ObjectClasses>();
  made->label_var = run.head.params.label_var;
  made->label_size = run.objects.label_size;
  made->labels = run.objects.labels;
  made->classes = run.last_classes;
  made->n = n;
  const std::string name = file_name_of(run.report.file().path());
  // The report name without its extension; if there were no dot, rfind would give npos and the
  // whole name would be kept.
  made->source = name.substr(0, name.rfind('.'));
  return made;
}

// Asks for numbers of classes until the user finishes; false when the choice was cancelled
// before any outputs were written.
bool class_choices(ClusteringRun& run, ClusteringResult& result, bool& failed) {
  ClassChoiceState state;
  state.runs = run.request.runs;
  state.kept = run.kept_filled;
  // No stored level means that the hierarchy had a single group: largest is then 0 and each number
  // is refused below.
  state.largest = run.level_classes.empty() ? 0 : run.level_classes.front();
  state.single_group = run.level_classes.empty();
  for (;;) {
    // Renewed before each question, so the copy includes the sections added by the previous answer
    // while the report itself is still uncommitted.
    state.report_path = report_copy_so_far(run.report.file(), run.request.scratch_dir);
    state.report_line = run.profile_line;
    const ClassChoiceAnswer answer = run.port.choose_classes(state);
    // After a written choice, cancelling ends the dialog just as finishing does and the outputs
    // stay.
    if (answer.kind == ClassChoiceAnswer::CANCEL) return state.any_written;
    if (answer.kind == ClassChoiceAnswer::FINISH) return true;
    for (int n : answer.classes) {
      state.last_classes = n;
      // Cleared for each number so that last_message holds the text of this one alone.
      diagnostics().clear();
      Status st = STATUS_OK;
      // With a largest level of 12, the numbers 2 to 12 go on to the writing and 1 or 13 are
      // refused. A refusal is reported to the dialog but leaves failed alone, so the run can still
      // end well.
      if (state.single_group || n < 2 || n > state.largest) {
        set_message(state.single_group ? format_message(message(703), n)
                                       : format_message(message(937), n, state.largest));
        st = STATUS_FAIL;
      } else {
        st = write_class_outputs(run, n);
        if (st == STATUS_OK) {
          state.any_written = true;
          state.plane_path = join_path(run.request.output_dir, format_text("NG%02d.vnt", n));
          state.membership = object_classes(run, n);
          result.written.push_back(n);
          result.memberships.push_back(state.membership);
        } else {
          // Unlike a refused number, a failed write marks the whole run as failed, even if a later
          // choice succeeds.
          failed = true;
        }
      }
      state.last_status = st;
      state.last_message = diagnostics().text();
      // The rest of the list is dropped at the first failure: with 12 as the largest, 3, 20, 5
      // writes 3, refuses 20 and does not try 5.
      if (st != STATUS_OK) break;
    }
  }
}

}  // namespace

// Both names are fixed, so the next run using the same scratch folder replaces the files.
std::string cluster_levels_path(const std::string& scratch_dir) { return join_path(scratch_dir, "CENTRI.PAR"); }
std::string cluster_tree_path(const std::string& scratch_dir) { return join_path(scratch_dir, "tree.grf"); }

ClusteringResult run_clustering(const ClusteringRequest& request, ClusteringPort& port, bool busy_claimed) {
  ClusteringResult result;
  result.output_dir = request.output_dir;
  if (!busy_claimed && !claim_analysis(AnalysisKind::CLUSTERING)) {
    result.message = diagnostics().text();
    return result;
  }
  // Set up after the claim check, so a refused start does not give back a claim it lacks. It is
  // declared before run and so destroyed after it: the files of the run are closed before another
  // analysis can start.
  struct Release {
    ~Release() { release_analysis(AnalysisKind::CLUSTERING); }
  } release;

  ClusteringRun run(request, port);
  run.levels_path = cluster_levels_path(request.scratch_dir);
  run.tree_path = cluster_tree_path(request.scratch_dir);
  diagnostics().clear();
  unsigned seed = 1;
  Status st = open_report(run, seed);
  if (st != STATUS_OK) {
    result.report_box = true;
  } else {
    // Provisional until the commit, which claims the final number; the path is read again after
    // it.
    result.report_path = run.report.file().path();
    st = read_pcs(run);
    if (st == STATUS_OK) st = engine_stage(run, seed);
  }
  // Called on success, failure and cancel alike, so the progress window goes away before the class
  // choice or the end outcome appears.
  port.engine_done();
  // A cancel counts as failed too; the cancelled flag is what tells the two apart further down.
  bool failed = st != STATUS_OK;
  if (st == STATUS_CANCELLED_RUN) {
    result.cancelled = true;
    diagnostics().clear();
  } else if (st == STATUS_OK) {
    result.level_classes = run.level_classes;
    result.level_shares = run.level_shares;
    if (!class_choices(run, result, failed)) result.cancelled = true;
  }
  run.levels.reset();
  // A run that failed or was cancelled before any choice was written leaves no report: it would
  // describe files that were never made.
  if (result.written.empty() && (failed || result.cancelled)) run.report.file().abandon();
  if (run.report.file() && !run.report.file().commit()) {
    // An earlier failure keeps its own message; the commit failure is reported only when nothing
    // went wrong before it.
    if (!failed) set_message(format_message(message(689), run.report.file().path().c_str()));
    failed = true;
  }
  if (run.report.file().committed()) result.report_path = run.report.file().path();
  // A failure of the engine stage keeps its own code, such as 622. A cancel, a failed class output
  // or a failed commit has no such code in st and gives STATUS_FAIL.
  result.status = failed || result.cancelled ? (st != STATUS_OK && st != STATUS_CANCELLED_RUN ? st : STATUS_FAIL) : STATUS_OK;
  if (failed && !result.cancelled) result.message = diagnostics().text();
  port.finished(result);
  return result;
}

}  // namespace kolm
