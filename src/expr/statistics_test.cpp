#include "expr/statistics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace express {
namespace {

struct StatCase {
  const char* what;
  double value;
  double expected;
  double tolerance;
};

constexpr double kDigits = 5e-7;  // six decimals, as the values are quoted

TEST(Statistics, ValuesToTheQuotedDigits) {
  const StatCase cases[] = {
      {"3.84 PX 1", chi_square_upper_tail(3.84, 1), 0.050044, kDigits},
      {"5.99 PX 2", chi_square_upper_tail(5.99, 2), 0.050037, kDigits},
      {"18.307 PX 10", chi_square_upper_tail(18.307, 10), 0.050001, kDigits},
      {"10 PX 10", chi_square_upper_tail(10, 10), 0.440493, kDigits},
      {"0 PX 2", chi_square_upper_tail(0, 2), 1.0, 0.0},
      {"-1 PX 2", chi_square_upper_tail(-1, 2), 1.0, 0.0},
      {"2.228 PT 10", student_t_two_tail(2.228, 10), 0.050012, kDigits},
      {"-2.228 PT 10", student_t_two_tail(-2.228, 10), 0.050012, kDigits},
      {"12.706 PT 1", student_t_two_tail(12.706, 1), 0.050001, kDigits},
      {"1 PT 1", student_t_two_tail(1, 1), 0.5, kDigits},
      {"0 PT 5", student_t_two_tail(0, 5), 1.0, 0.0},
      {"PN 0", normal_cdf(0), 0.50000003, 5e-9},
      {"PN 1", normal_cdf(1), 0.841351, kDigits},
      {"PN -1", normal_cdf(-1), 0.158649, kDigits},
      {"PN 1.96", normal_cdf(1.96), 0.974994, kDigits},
      {"PN -1.96", normal_cdf(-1.96), 0.025006, kDigits},
      {"PN 3", normal_cdf(3), 0.998645, kDigits},
      {"LFACT 0", log_factorial(0), 0.0, 1e-10},
      {"LFACT 1", log_factorial(1), 0.0, 1e-10},
      {"LFACT 5", log_factorial(5), 4.787492, kDigits},
      {"LFACT 10", log_factorial(10), 15.104413, kDigits},
      {"LFACT 0.5", log_factorial(0.5), -0.120782, kDigits},
      {"LFACT 170", log_factorial(170), 706.573062, kDigits},
  };
  for (const StatCase& c : cases) {
    EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.what;
  }
}

// The float roundings make PN(0) miss one half by the float error of its
// constants; computed in plain doubles it would not.
TEST(Statistics, NormalUsesFloatRoundings) {
  EXPECT_NE(normal_cdf(0.0), 0.5);
  EXPECT_EQ(normal_cdf(0.0), normal_cdf(-0.0));
  EXPECT_DOUBLE_EQ(normal_cdf(-1.5) + normal_cdf(1.5), 1.0);
}

// Both expansions of Q meet the tolerance on either side of a + 1 = x.
TEST(Statistics, GammaQAgreesWithClosedForms) {
  for (double x : {0.5, 1.5, 2.0, 2.5, 7.0}) {
    EXPECT_NEAR(gamma_q(1.0, x), std::exp(-x), 1e-6) << x;  // Q(1, x) = e^-x
  }
  EXPECT_NEAR(gamma_q(0.5, 2.0), std::erfc(std::sqrt(2.0)), 1e-6);
}

// Large degrees of freedom with the value near them: the series does not
// converge in 100 terms and there is no value to give.
TEST(Statistics, PxWithoutConvergenceIsNaN) {
  EXPECT_TRUE(std::isnan(chi_square_upper_tail(1000, 1000)));
  EXPECT_TRUE(std::isnan(chi_square_upper_tail(990, 1000)));
  EXPECT_NEAR(chi_square_upper_tail(1002, 1000), 0.476, 0.001);  // continued fraction converges
  EXPECT_NEAR(chi_square_upper_tail(800, 1000), 1.0, 1e-5);
}

TEST(Statistics, OutOfDomainArgumentsGiveNaN) {
  EXPECT_TRUE(std::isnan(beta_ratio(2, 3, -0.5)));
  EXPECT_TRUE(std::isnan(student_t_two_tail(1, -3)));
  EXPECT_TRUE(std::isnan(normal_cdf(std::nan(""))));
}

}  // namespace
}  // namespace express
