// Statistical special functions behind the expression operators PN, PX, PT and
// LFACT: log-gamma (Lanczos), the regularised incomplete gamma and beta ratios
// and a polynomial approximation of the normal distribution.
// Pure functions of doubles: no state, no allocation, no reports. Arguments are
// not validated; out-of-domain arguments give whatever IEEE arithmetic gives.
#pragma once

namespace express {

// ln Gamma(x) for x > 0 (six-term Lanczos series).
double log_gamma(double x);

// Upper incomplete gamma ratio Q(a, x) = Gamma(a, x) / Gamma(a). A NaN when
// neither the series nor the continued fraction converges within 100 steps
// (large a with x close to a, e.g. Q(500, 500)).
double gamma_q(double a, double x);

// Regularised incomplete beta function I_x(a, b).
double beta_ratio(double a, double b, double x);

// Standard normal cumulative probability Phi(z) (lower tail).
double normal_cdf(double z);

// PX: probability that a chi-square variable with `dof` degrees of freedom exceeds
// `chi_square`, Q(dof/2, chi_square/2); NaN when Q does not converge.
double chi_square_upper_tail(double chi_square, double dof);

// PT: two-tailed probability that |T| exceeds |t| for Student's t with `dof`.
double student_t_two_tail(double t, double dof);

// LFACT: ln(x!) as log_gamma(x + 1).
double log_factorial(double x);

}  // namespace express
