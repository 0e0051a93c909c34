// Times the viewer's full redraw (plot area, rulers, symbols, name placement) on two planes: 1,999
// named active objects with 200 supplementary objects and 100 variables, and 100,000 unnamed
// objects. Also times reading each plane from its file. Run by hand: viewer_redraw_bench [repeats]
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "formats/plane_file.h"
#include "viewer/plot_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes a plane file with random coordinates on three axes and returns its path, so that the call
// can be used as a value. The generator's fixed seed repeats the same points for the same counts.
// A failed write aborts, as there would be nothing to measure.
std::string write_plane(const std::string& path, int active, int supplementary, int active_vars, int supp_vars) {
  std::mt19937 random(7);
  std::normal_distribution<double> spread(0.0, 0.6);
  kolm::PlaneFileData data;
  data.inertia_pct = {31.5, 18.2, 9.9};
  // counts and stems are read with the same index g, which is also the group's index in the file
  // data, so the three orders must agree.
  const int counts[4] = {active, supplementary, active_vars, supp_vars};
  const char* stems[4] = {"Respondent", "Extra", "VAR", "SUPVAR"};
  for (int g = 0; g < 4; ++g) {
    for (int i = 0; i < counts[g]; ++i) {
      kolm::PlaneElementValues e;
      e.name = std::string(stems[g]) + "_" + std::to_string(i);
      e.coord = {spread(random), spread(random), spread(random)};
      e.rel_contrib = {0.3, 0.2, 0.1};
      e.abs_contrib = {0.001, 0.001, 0.001};
      data.groups[static_cast<size_t>(g)].push_back(e);
    }
  }
  if (!kolm::write_plane_file(path, data).ok) std::abort();
  return path;
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Measures one plane in two parts: reading the file once, then drawing the plot and both rulers
// repeats times. The model, label cache, view and canvases are prepared between the two and belong
// to neither time. repeats must be at least 1, because the mean divides by it.
void run(const char* label, const std::string& path, int repeats) {
  const int width = 1760, height = 940;  // a 1920 x 1080 screen
  auto start = Clock::now();
  kolm::PlaneContents contents;
  if (!kolm::read_plane_file(path, contents).ok) std::abort();
  const double load_ms = ms_since(start);
  ventrik::PlaneModel model;
  // The contents are moved into the model and must not be used after this.
  model.load(std::move(contents));
  ventrik::DisplaySwitches switches;
  switches.names_shown = true;
  ventrik::LabelCache cache;
  cache.rebuild(model);
  ventrik::WorldBox box;
  for (const auto& group : model.groups) {
    // An empty group has no extent of its own, so its min and max must not widen the box. In the
    // second plane this skips three of the four groups.
    if (group.items.empty()) continue;
    box.xmin = std::min(box.xmin, group.min[0]);
    box.xmax = std::max(box.xmax, group.max[0]);
    box.ymin = std::min(box.ymin, group.min[1]);
    box.ymax = std::max(box.ymax, group.max[1]);
  }
  ventrik::View view;
  ventrik::fit_box(view, width, height, box);
  ventrik::RenderScene scene;
  // The scene keeps plain pointers to model and switches, so both must outlive the drawing loop.
  scene.model = &model;
  scene.switches = &switches;
  scene.view = view;
  scene.width = width;
  scene.height = height;
  QImage canvas = ventrik::make_canvas(width, height), top = ventrik::make_canvas(width, 20),
         left = ventrik::make_canvas(30, height);
  ventrik::RenderRecords records;
  double best = 1e9, total = 0;
  for (int r = 0; r < repeats; ++r) {
    start = Clock::now();
    {
      // Each painter has its own block: its destructor ends the painting on that image, so this
      // work falls within the measured time.
      QPainter p(&canvas);
      ventrik::render_plot(p, scene, cache, records);
    }
    {
      QPainter p(&top);
      ventrik::render_top_ruler(p, view, width);
    }
    {
      QPainter p(&left);
      ventrik::render_left_ruler(p, view, height);
    }
    const double ms = ms_since(start);
    best = std::min(best, ms);
    total += ms;
  }
  std::printf("%-34s load %7.1f ms   redraw best %6.1f ms  mean %6.1f ms   symbols %zu  names %zu  hidden %zu\n",
              label, load_ms, best, total / repeats, records.items.size(), records.placed.size(),
              records.hidden.size());
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment. This must come before
  // QApplication is constructed, which is when Qt chooses its platform.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // Zero, a negative number or text that is no number gives one repeat, which keeps the division
  // in run valid.
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  // The 60 active and 40 supplementary variables make up the 100 in the label below.
  const std::string named = write_plane((dir / "viewer_bench_named.vnt").string(), 1999, 200, 60, 40);
  const std::string unnamed = write_plane((dir / "viewer_bench_unnamed.vnt").string(), 100000, 0, 0, 0);
  run("1,999 + 200 objects, 100 variables", named, repeats);
  run("100,000 unnamed objects", unnamed, repeats);
  std::filesystem::remove(named);
  std::filesystem::remove(unnamed);
  return 0;
}
