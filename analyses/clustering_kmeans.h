#pragma once
// k-means steps over the active objects: assign every object to its nearest centre (squared
// Euclidean distance, the lowest class number among equal distances), recompute each class's
// count, mass and mass-weighted centre, drop the classes that received nobody (the later ones move
// down), and return the between-class inertia.
//
// The assignment is exact, but most objects are not measured against every centre: each keeps an
// upper bound on the distance to its own centre and a lower bound on the distance to any other,
// moved by how far the centres moved (the triangle inequality). Only an object whose bounds no
// longer prove its class is measured again, so a step that moves few objects costs little more
// than the centre update. The bounds keep a safety margin well above rounding, so a skipped object
// is one a full comparison would leave where it is.

#include <cstdint>
#include <vector>

namespace kolm {

struct KMeansObjects {
  const double* coords = nullptr;  // n x f, object after object
  const double* masses = nullptr;  // n
  std::int64_t n = 0;
  int f = 0;
};

class KMeans {
 public:
  explicit KMeans(const KMeansObjects& objects);

  // New centres with no relation to the last ones (a new run): every object is measured afresh.
  void start(const double* centres, int n);
  // The centres were replaced (a merge of the hierarchy): old class i is now class new_of_old[i].
  void remap(const double* centres, int n, const int* new_of_old);
  // One step from the current centres; returns the criterion around the grand centre g.
  double step(const double* g);

  int classes() const { return n_; }
  const double* centres() const { return centres_.data(); }
  double* centres() { return centres_.data(); }
  const double* masses() const { return masses_.data(); }
  double* masses() { return masses_.data(); }
  const std::int32_t* counts() const { return counts_.data(); }
  std::int32_t* counts() { return counts_.data(); }
  // 0-based class of each object after the last step.
  const std::int32_t* assignment() const { return assign_.data(); }

 private:
  void assign_objects();
  void all_distances(const double* x);
  void update_centres();
  void drop_empty_classes();
  void move_bounds(const double* old_centres, const int* new_of_old, int old_n);

  KMeansObjects objects_;
  double margin_scale_ = 0;  // size of the coordinates, for the bounds' safety margin
  int n_ = 0;
  std::vector<double> centres_, masses_, sums_, old_centres_, half_gap_, moved_;
  std::vector<std::int32_t> counts_;
  std::vector<int> new_of_old_, movers_;
  std::vector<std::int32_t> assign_;
  std::vector<double> upper_, lower_;
  int padded_ = 0;
  std::vector<double> by_factor_, distances_;
};

// Between-class inertia of n classes around g.
double between_inertia(const double* centres, const double* masses, int n, int f, const double* g);

// Nearest of n centres to x: the lowest class among equal squared distances.
int nearest_centre(const double* x, const double* centres, int n, int f);

}  // namespace kolm
