#pragma once
// Means and standard deviations gathered in one pass over the deviations of the values from a
// shift, the first value that counts. The plain one-pass form (sum of squares / n - mean²)
// cancels the leading digits of both terms: around 5,000,000 it keeps three digits of a standard
// deviation of 2.9, around 1e8 none of one of 0.01. Deviations from a value of the column are of
// the size of the spread, so their sums keep every digit the data have.

namespace kolm {

struct Variable;

// The largest magnitude a data value may have. A weight times a squared deviation summed over
// 2^31 units stays below the largest double, so no sum of squares or cross-product overflows.
constexpr double LARGEST_DATA_VALUE = 1e99;

// Sums of the weighted deviations of one variable. add() does no allocation and no division.
struct ShiftedSums {
  double shift = 0.0;       // the first value with a non-zero weight
  bool shifted = false;
  double weight = 0.0;      // sum of the weights (the count when unweighted)
  double deviations = 0.0;  // sum of w * (x - shift)
  double squares = 0.0;     // sum of w * (x - shift)²

  // Values before the shift have weight 0 and add nothing, whatever they are.
  void add(double x, double w) {
    if (!shifted && w != 0.0) {
      shift = x;
      shifted = true;
    }
    const double d = x - shift;
    const double wd = w * d;
    weight += w;
    deviations += wd;
    squares += wd * d;
  }

  // Only when weight is not 0.
  double mean() const { return shift + deviations / weight; }
  // Population variance; what rounding leaves below zero is zero.
  double variance() const;
};

// Ends the statistics of a numeric variable from its sums: mean and standard deviation
// (population form). A variable without two different values has its minimum as mean and no
// spread; a weighted one whose units all lack a usable weight has its plain mean.
void complete_moments(Variable& variable, const ShiftedSums& sums, bool weighted);

}  // namespace kolm
