/*
 * Runs k-means one step at a time on objects whose coordinates stay in the caller's arrays. A step
 * assigns the objects, recomputes the centres from that assignment, then closes the gaps left by
 * empty classes. Two distance bounds per object carry over from step to step; they hold only if
 * every change of centres goes through move_bounds or resets the assignments to -1. start does the
 * reset, while remap and drop_empty_classes call move_bounds with a map from old to new class
 * numbers.
 */
#include "analyses/clustering_kmeans.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/clustering_kernels.h"

namespace kolm {

namespace {

constexpr double RELATIVE_MARGIN = 1e-9;  // far above the rounding of a distance over a few factors
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr std::size_t FEW_MOVERS = 2;  // moved centres measured directly rather than bounded

}  // namespace

double between_inertia(const double* centres, const double* masses, int n, int f, const double* g) {
  double sum = 0;
  for (int c = 0; c < n; ++c) sum += masses[c] * squared_distance(centres + static_cast<std::size_t>(c) * f, g, f);
  return sum;
}

int nearest_centre(const double* x, const double* centres, int n, int f) {
  int best = 0;
  double best_d = INF;
  for (int c = 0; c < n; ++c) {
    const double d = squared_distance(x, centres + static_cast<std::size_t>(c) * f, f);
    // Strictly less, so the lowest class wins a tie.
    if (d < best_d) {
      best_d = d;
      best = c;
    }
  }
  return best;
}

// Copies the pointers, not the arrays behind them, so coordinates and masses must outlive this
// object. Class -1 means no class yet, and the largest absolute coordinate sets the scale of the
// rounding margin.
KMeans::KMeans(const KMeansObjects& objects) : objects_(objects) {
  const std::size_t n = static_cast<std::size_t>(objects.n);
  assign_.assign(n, -1);
  upper_.assign(n, 0.0);
  lower_.assign(n, 0.0);
  double scale = 0;
  for (std::size_t i = 0; i < n * static_cast<std::size_t>(objects.f); ++i)
    scale = std::max(scale, std::fabs(objects.coords[i]));
  margin_scale_ = scale;
}

void KMeans::start(const double* centres, int n) {
  n_ = n;
  centres_.assign(centres, centres + static_cast<std::size_t>(n) * objects_.f);
  // With class -1, assign_objects ignores the old bounds, so they need no reset.
  std::fill(assign_.begin(), assign_.end(), -1);
}

// centres_ must still hold the positions the bounds were computed for, and the new centres must
// lie outside its buffer, since a vector cannot be assigned from its own elements. Two old classes
// may map to one new number, as in a merge.
void KMeans::remap(const double* centres, int n, const int* new_of_old) {
  old_centres_ = centres_;
  const int old_n = n_;
  n_ = n;
  centres_.assign(centres, centres + static_cast<std::size_t>(n) * objects_.f);
  move_bounds(old_centres_.data(), new_of_old, old_n);
}

// Renumbers the objects and widens their bounds by how far their centre and the others moved.
void KMeans::move_bounds(const double* old_centres, const int* new_of_old, int old_n) {
  const int f = objects_.f;
  moved_.assign(static_cast<std::size_t>(old_n), 0.0);
  // The two largest moves are kept because an object's own centre does not count among the others.
  // With moves 5, 2 and 1, objects of the first class lower their lower bound by 2, the rest by 5.
  double most = 0, next = 0;
  int most_at = -1;
  for (int c = 0; c < old_n; ++c) {
    // A class that disappears can no longer be the nearest other, so ignoring it leaves the lower
    // bounds valid.
    if (new_of_old[c] < 0) continue;
    const double d = std::sqrt(squared_distance(old_centres + static_cast<std::size_t>(c) * f,
                                                centres_.data() + static_cast<std::size_t>(new_of_old[c]) * f, f));
    moved_[static_cast<std::size_t>(c)] = d;
    if (d > most) {
      next = most;
      most = d;
      most_at = c;
    } else if (d > next) {
      next = d;
    }
  }
  movers_.clear();
  for (int c = 0; c < old_n; ++c)
    if (moved_[static_cast<std::size_t>(c)] > 0) movers_.push_back(c);
  // A merge moves one centre and leaves the others where they were: measuring every object against
  // the moved centre alone keeps its bounds tight, where widening them all by that move would send
  // every object back to a full comparison.
  if (movers_.size() <= FEW_MOVERS) {
    const double* x = objects_.coords;
    for (std::size_t o = 0; o < assign_.size(); ++o, x += f) {
      const int c = assign_[o];
      if (c < 0) continue;
      const int own = new_of_old[c];
      // Both halves of a merged pair map to the same new centre, so their objects get its exact
      // distance as upper bound. For other objects that distance can only pull the lower bound
      // down; unmoved centres need no work.
      for (int m : movers_) {
        const int now = new_of_old[m];
        const double d = std::sqrt(squared_distance(x, centres_.data() + static_cast<std::size_t>(now) * f, f));
        if (now == own)
          upper_[o] = d;
        else
          lower_[o] = std::min(lower_[o], d);
      }
      assign_[o] = own;
    }
    return;
  }
  for (std::size_t o = 0; o < assign_.size(); ++o) {
    const int c = assign_[o];
    if (c < 0) continue;
    // If the own centre moved 0.5, an upper bound of 3 becomes 3.5; if the others moved at most 2,
    // a lower bound of 7 becomes 5.
    upper_[o] += moved_[static_cast<std::size_t>(c)];
    lower_[o] -= c == most_at ? next : most;
    assign_[o] = new_of_old[c];
  }
}

// Squared distances from x to every centre, each summed factor after factor as squared_distance
// sums them (so equal distances come out equal), four centres at a time.
void KMeans::all_distances(const double* x) {
  const int f = objects_.f;
  double* d = distances_.data();
  // Reads by_factor_ as assign_objects lays it out for the current centres. The padding columns
  // get distances too, which the caller does not read.
  for (int j = 0; j < padded_; j += 4) {
    double d0 = 0, d1 = 0, d2 = 0, d3 = 0;
    const double* c = by_factor_.data() + j;
    for (int k = 0; k < f; ++k, c += padded_) {
      const double xk = x[k];
      const double t0 = xk - c[0], t1 = xk - c[1], t2 = xk - c[2], t3 = xk - c[3];
      d0 += t0 * t0;
      d1 += t1 * t1;
      d2 += t2 * t2;
      d3 += t3 * t3;
    }
    d[j] = d0;
    d[j + 1] = d1;
    d[j + 2] = d2;
    d[j + 3] = d3;
  }
}

void KMeans::assign_objects() {
  const int f = objects_.f;
  const int n = n_;
  const double* centres = centres_.data();
  // Half the distance from each centre to the nearest other: an object closer than that to its
  // centre is closer to it than to any other.
  half_gap_.assign(static_cast<std::size_t>(n), INF);
  for (int a = 0; a < n; ++a)
    for (int b = a + 1; b < n; ++b) {
      // half_gap_ holds squared distances until the loop below takes the root and halves it. With
      // centres 10 apart the half gap is 5: an object 4 from its own centre is at least 6 from the
      // other. A single class keeps infinity.
      const double d = squared_distance(centres + static_cast<std::size_t>(a) * f, centres + static_cast<std::size_t>(b) * f, f);
      half_gap_[static_cast<std::size_t>(a)] = std::min(half_gap_[static_cast<std::size_t>(a)], d);
      half_gap_[static_cast<std::size_t>(b)] = std::min(half_gap_[static_cast<std::size_t>(b)], d);
    }
  for (double& h : half_gap_) h = std::sqrt(h) / 2;

  // The centres factor by factor, in blocks of four, for the full comparisons.
  padded_ = (n + 3) / 4 * 4;
  // Row k holds factor k of all centres: 6 classes are padded to 8, leaving two columns of zeros.
  by_factor_.assign(static_cast<std::size_t>(padded_) * f, 0.0);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < f; ++k) by_factor_[static_cast<std::size_t>(k) * padded_ + j] = centres[static_cast<std::size_t>(j) * f + k];
  distances_.assign(static_cast<std::size_t>(padded_), 0.0);

  const double* x = objects_.coords;
  for (std::int64_t o = 0; o < objects_.n; ++o, x += f) {
    const std::size_t i = static_cast<std::size_t>(o);
    int a = assign_[i];
    if (a >= 0) {
      // Either value alone proves the class, so the larger one is used.
      const double bound = std::max(half_gap_[static_cast<std::size_t>(a)], lower_[i]);
      const double margin = RELATIVE_MARGIN * (upper_[i] + margin_scale_);
      // The stored upper bound may be loose after several moves. One exact distance tightens it,
      // and only if that also fails are all centres measured.
      if (upper_[i] + margin < bound) continue;
      upper_[i] = std::sqrt(squared_distance(x, centres + static_cast<std::size_t>(a) * f, f));
      if (upper_[i] + margin < bound) continue;
    }
    all_distances(x);
    double best = INF, second = INF;
    int best_at = 0;
    for (int j = 0; j < n; ++j) {
      const double d = distances_[static_cast<std::size_t>(j)];
      // Strict comparison gives ties to the lowest class; the displaced best becomes the second.
      if (d < best) {
        second = best;
        best = d;
        best_at = j;
      } else if (d < second) {
        second = d;
      }
    }
    assign_[i] = best_at;
    upper_[i] = std::sqrt(best);
    // The second-best distance is the exact lower bound on the other centres, infinite when there
    // is one class.
    lower_[i] = std::sqrt(second);
  }
}

void KMeans::update_centres() {
  const int f = objects_.f;
  const std::size_t nf = static_cast<std::size_t>(n_) * f;
  sums_.assign(nf, 0.0);
  masses_.assign(static_cast<std::size_t>(n_), 0.0);
  counts_.assign(static_cast<std::size_t>(n_), 0);
  const double* x = objects_.coords;
  bool massless = false;
  // Every object needs a class from 0 to n_ - 1 here, since the class indexes the sums directly;
  // assign_objects has to run first.
  for (std::int64_t o = 0; o < objects_.n; ++o, x += f) {
    const int c = assign_[static_cast<std::size_t>(o)];
    const double m = objects_.masses[o];
    double* s = sums_.data() + static_cast<std::size_t>(c) * f;
    for (int i = 0; i < f; ++i) s[i] += m * x[i];
    masses_[static_cast<std::size_t>(c)] += m;
    ++counts_[static_cast<std::size_t>(c)];
  }
  // Saved before the centres change, because drop_empty_classes measures their moves from this
  // copy.
  old_centres_ = centres_;
  for (int c = 0; c < n_; ++c) {
    const double m = masses_[static_cast<std::size_t>(c)];
    if (m > 0) {
      for (int i = 0; i < f; ++i) centres_[static_cast<std::size_t>(c) * f + i] = sums_[static_cast<std::size_t>(c) * f + i] / m;
    } else if (counts_[static_cast<std::size_t>(c)] > 0) {
      massless = true;
    }
  }
  // A class of objects without mass has no mass-weighted centre: its plain mean stands in.
  if (massless) {
    // Classes with mass already have their centres, so the sums can be reused for unweighted
    // totals.
    std::fill(sums_.begin(), sums_.end(), 0.0);
    x = objects_.coords;
    for (std::int64_t o = 0; o < objects_.n; ++o, x += f) {
      const int c = assign_[static_cast<std::size_t>(o)];
      if (masses_[static_cast<std::size_t>(c)] > 0) continue;
      for (int i = 0; i < f; ++i) sums_[static_cast<std::size_t>(c) * f + i] += x[i];
    }
    for (int c = 0; c < n_; ++c)
      if (masses_[static_cast<std::size_t>(c)] <= 0 && counts_[static_cast<std::size_t>(c)] > 0)
        for (int i = 0; i < f; ++i)
          centres_[static_cast<std::size_t>(c) * f + i] = sums_[static_cast<std::size_t>(c) * f + i] / counts_[static_cast<std::size_t>(c)];
  }
}

// Counts 4, 0, 2 give the map 0, -1, 1. As kept never exceeds c, copying downwards overwrites no
// class still to be read. old_centres_ keeps the old numbering, which is how move_bounds reads it.
void KMeans::drop_empty_classes() {
  const int f = objects_.f;
  const int old_n = n_;
  new_of_old_.assign(static_cast<std::size_t>(old_n), -1);
  int kept = 0;
  for (int c = 0; c < old_n; ++c) {
    if (counts_[static_cast<std::size_t>(c)] == 0) continue;
    new_of_old_[static_cast<std::size_t>(c)] = kept;
    if (kept != c) {
      std::copy_n(centres_.data() + static_cast<std::size_t>(c) * f, f, centres_.data() + static_cast<std::size_t>(kept) * f);
      masses_[static_cast<std::size_t>(kept)] = masses_[static_cast<std::size_t>(c)];
      counts_[static_cast<std::size_t>(kept)] = counts_[static_cast<std::size_t>(c)];
    }
    ++kept;
  }
  n_ = kept;
  centres_.resize(static_cast<std::size_t>(kept) * f);
  masses_.resize(static_cast<std::size_t>(kept));
  counts_.resize(static_cast<std::size_t>(kept));
  move_bounds(old_centres_.data(), new_of_old_.data(), old_n);
}

// The order matters: the centres need the new assignment, and the empty classes show only in the
// new counts. The inertia is that of the updated centres.
double KMeans::step(const double* g) {
  assign_objects();
  update_centres();
  drop_empty_classes();
  return between_inertia(centres_.data(), masses_.data(), n_, objects_.f, g);
}

}  // namespace kolm
