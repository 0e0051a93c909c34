#include "analyses/distribution_tails.h"

#include <cmath>
#include <limits>

namespace kolm {
namespace {

constexpr double EPSILON = std::numeric_limits<double>::epsilon();
constexpr double TINY = 1e-300;  // keeps the continued fractions' denominators off zero
constexpr int MAX_TERMS = 1000000;  // both expansions need about sqrt(a) terms
constexpr double HALF_LOG_TWO_PI = 0.91893853320467274178;
constexpr double STIRLING_FROM = 10.0;

// ln Gamma(a) minus Stirling's (a - 1/2) ln a - a + ln sqrt(2 pi), for a >= 10: the asymptotic
// series, whose first omitted term is below 2e-14 there.
double stirling_correction(double a) {
  const double inv = 1.0 / a;
  const double inv2 = inv * inv;
  return inv * (1.0 / 12 - inv2 * (1.0 / 360 - inv2 * (1.0 / 1260 - inv2 * (1.0 / 1680 - inv2 / 1188))));
}

// ln Gamma(a) for a > 0 without the library's lgamma, which keeps a sign in a global: below 10 the
// argument is raised by the recurrence Gamma(a + 1) = a Gamma(a).
double log_gamma(double a) {
  double shift = 0.0;
  double product = 1.0;
  while (a < STIRLING_FROM) {
    product *= a;
    a += 1.0;
    if (product > 1e280) {
      shift += std::log(product);
      product = 1.0;
    }
  }
  shift += std::log(product);
  return (a - 0.5) * std::log(a) - a + HALF_LOG_TWO_PI + stirling_correction(a) - shift;
}

// ln(x^a e^-x / Gamma(a)), written for large a as a (ln(1 + t) - t) + ln sqrt(a / 2 pi) - the
// Stirling correction, t = (x - a) / a, so that no two large terms cancel.
double log_gamma_prefix(double a, double x) {
  if (a < STIRLING_FROM) return a * std::log(x) - x - log_gamma(a);
  const double t = (x - a) / a;
  return a * (std::log1p(t) - t) + 0.5 * std::log(a) - HALF_LOG_TWO_PI - stirling_correction(a);
}

// P(a, x) by its power series; for x < a + 1.
double gamma_lower_series(double a, double x) {
  double term = 1.0 / a;
  double sum = term;
  for (int n = 1; n < MAX_TERMS; ++n) {
    term *= x / (a + n);
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * EPSILON) break;
  }
  return std::exp(log_gamma_prefix(a, x)) * sum;
}

// Q(a, x) by its continued fraction (modified Lentz); for x >= a + 1.
double gamma_upper_fraction(double a, double x) {
  double b = x + 1.0 - a;
  double c = 1.0 / TINY;
  double d = 1.0 / b;
  double h = d;
  for (int i = 1; i < MAX_TERMS; ++i) {
    const double an = -i * (i - a);
    b += 2.0;
    d = an * d + b;
    if (std::fabs(d) < TINY) d = TINY;
    c = b + an / c;
    if (std::fabs(c) < TINY) c = TINY;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < EPSILON) break;
  }
  return std::exp(log_gamma_prefix(a, x)) * h;
}

// ln Beta(a, b); the difference ln Gamma(big) - ln Gamma(big + small) is taken through Stirling's
// form, whose large terms cancel on paper rather than in the arithmetic.
double log_beta(double a, double b) {
  const double small = std::fmin(a, b);
  const double big = std::fmax(a, b);
  if (big < STIRLING_FROM) return log_gamma(a) + log_gamma(b) - log_gamma(a + b);
  const double difference = -(big - 0.5) * std::log1p(small / big) - small * std::log(big + small) + small +
                            stirling_correction(big) - stirling_correction(big + small);
  return log_gamma(small) + difference;
}

// The continued fraction of I_x(a, b) (modified Lentz), good for x < (a + 1) / (a + b + 2).
double beta_fraction(double a, double b, double x) {
  const double qab = a + b;
  const double qap = a + 1.0;
  const double qam = a - 1.0;
  double c = 1.0;
  double d = 1.0 - qab * x / qap;
  if (std::fabs(d) < TINY) d = TINY;
  d = 1.0 / d;
  double h = d;
  for (int m = 1; m < MAX_TERMS; ++m) {
    const double m2 = 2.0 * m;
    double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < TINY) d = TINY;
    c = 1.0 + aa / c;
    if (std::fabs(c) < TINY) c = TINY;
    d = 1.0 / d;
    h *= d * c;
    aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
    d = 1.0 + aa * d;
    if (std::fabs(d) < TINY) d = TINY;
    c = 1.0 + aa / c;
    if (std::fabs(c) < TINY) c = TINY;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < EPSILON) break;
  }
  return h;
}

// ln of x, given y = 1 - x as well, from whichever of the two is held more exactly.
double log_of(double x, double y) { return y < 0.5 ? std::log1p(-y) : std::log(x); }

// I_x(a, b) with y = 1 - x passed separately, so that an x near 1 loses nothing.
double beta_of(double a, double b, double x, double y) {
  if (x <= 0.0) return 0.0;
  if (y <= 0.0) return 1.0;
  const double prefix = std::exp(a * log_of(x, y) + b * log_of(y, x) - log_beta(a, b));
  if (x < (a + 1.0) / (a + b + 2.0)) return prefix * beta_fraction(a, b, x) / a;
  return 1.0 - prefix * beta_fraction(b, a, y) / b;
}

}  // namespace

double regularized_gamma_upper(double a, double x) {
  if (!(x > 0.0)) return 1.0;
  if (std::isinf(x)) return 0.0;
  if (x < a + 1.0) return 1.0 - gamma_lower_series(a, x);
  return gamma_upper_fraction(a, x);
}

double regularized_beta(double a, double b, double x) { return beta_of(a, b, x, 1.0 - x); }

double chi_square_upper_tail(double chi2, double df) { return regularized_gamma_upper(df / 2.0, chi2 / 2.0); }

double correlation_two_sided_p(double r, double df) {
  const double r2 = std::fmin(r * r, 1.0);
  return beta_of(df / 2.0, 0.5, (1.0 - r) * (1.0 + r), r2);
}

}  // namespace kolm
