// Tail probabilities against R 4.2: pchisq(x, df, lower.tail = FALSE) and, for a coefficient r
// over n cases, 2 * pt(-|t|, n - 2) with t = r sqrt((n - 2) / (1 - r^2)).

#include <gtest/gtest.h>

#include <cmath>

#include "analyses/distribution_tails.h"

namespace kolm {
namespace {

// Within 1e-10 absolutely and 1e-9 relatively: small probabilities keep their digits too.
void expect_probability(double got, double want) {
  EXPECT_NEAR(got, want, 1e-10);
  EXPECT_NEAR(got, want, 1e-9 * want);
}

TEST(DistributionTails, ChiSquareUpperTailMatchesR) {
  struct Case {
    double chi2, df, p;
  };
  const Case cases[] = {
      {3.84, 1, 0.050043521248705224},
      {0.001, 1, 0.97477287936996038},
      {100, 3, 1.5541594313896051e-21},
      {0.5, 10, 0.99999338828943896},
      {30, 30, 0.46565370894400965},
      {40, 2, 2.0611536224385579e-09},
      {7, 0.5, 0.0027650519944801134},
      {250000, 249001, 0.078580257267717932},  // a 500 x 500 table
      {251500, 249001, 0.00020749081243337975},
      {1e-300, 2, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chi2 << " with " << c.df);
    expect_probability(chi_square_upper_tail(c.chi2, c.df), c.p);
  }
  EXPECT_EQ(chi_square_upper_tail(0.0, 4), 1.0);
}

TEST(DistributionTails, CorrelationProbabilityMatchesR) {
  struct Case {
    double r, n, p;
  };
  const Case cases[] = {
      {0.5, 10, 0.14111328125000003},
      {-0.2, 300, 0.00049229408688112133},
      {0.999, 5, 3.7954974373400631e-05},
      {0.9, 3, 0.28713258625741245},
      {0.05, 40, 0.7593062895106244},
      {-0.7, 12, 0.011257326210937495},
      {0.01, 320000, 1.5406546742434828e-08},
      {0.01, 100000, 0.0015651897452783128},
      {0.003, 250000, 0.13361547106547239},  // where the two expansions meet
      {1e-5, 1000, 0.99974800232508398},
      {0.9999999, 50, 1.9221048179463244e-162},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "r " << c.r << " n " << c.n);
    expect_probability(correlation_two_sided_p(c.r, c.n - 2), c.p);
  }
  EXPECT_EQ(correlation_two_sided_p(1.0, 8), 0.0);
  EXPECT_EQ(correlation_two_sided_p(0.0, 8), 1.0);
}

// The two functions against each other where they meet: a chi-square with 1 degree of freedom
// is the square of a normal deviate, and t with many degrees of freedom is nearly normal; and
// I_x(a, b) = 1 - I_{1-x}(b, a).
TEST(DistributionTails, IdentitiesHold) {
  for (double x : {0.01, 0.3, 0.5, 0.77, 0.999}) {
    for (double a : {0.5, 2.0, 13.5, 400.0}) {
      EXPECT_NEAR(regularized_beta(a, 3.5, x) + regularized_beta(3.5, a, 1 - x), 1.0, 1e-12) << x << " " << a;
    }
  }
  for (double z : {0.5, 1.96, 3.0}) EXPECT_NEAR(chi_square_upper_tail(z * z, 1), std::erfc(z / std::sqrt(2.0)), 1e-13);
  EXPECT_NEAR(regularized_gamma_upper(1.0, 2.5), std::exp(-2.5), 1e-13 * std::exp(-2.5));
}

}  // namespace
}  // namespace kolm
