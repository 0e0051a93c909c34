#pragma once
// Tail probabilities of the chi-square and Student t distributions, through the regularized
// incomplete gamma and beta functions. Accurate to about 1e-13 relative for the arguments tables
// and correlations give (checked against independent figures in the tests); free of state.

namespace kolm {

// Q(a, x) = Gamma(a, x) / Gamma(a): the upper regularized incomplete gamma, a > 0, x >= 0.
double regularized_gamma_upper(double a, double x);

// I_x(a, b): the regularized incomplete beta, a > 0, b > 0, 0 <= x <= 1.
double regularized_beta(double a, double b, double x);

// The probability that a chi-square with df degrees of freedom exceeds chi2.
double chi_square_upper_tail(double chi2, double df);

// The two-sided probability of a Pearson coefficient r at least as far from 0 under no
// correlation: Student t = r sqrt(df / (1 - r^2)) with df = n - 2 degrees of freedom, which is
// I_{1 - r^2}(df / 2, 1 / 2). df must be at least 1.
double correlation_two_sided_p(double r, double df);

}  // namespace kolm
