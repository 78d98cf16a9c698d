#include "expr/statistics.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace express {
namespace {

constexpr int16_t kIterationLimit = 100;
constexpr double kTolerance = 3.0e-7;

constexpr double kLanczos[6] = {76.18009173,  -86.50532033,   24.01409822,
                                -1.231739516, 0.120858003e-2, -0.536382e-5};

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Lower ratio P(a, x) by its power series; NaN when 100 terms do not converge.
double gamma_p_series(double a, double x) {
  const double g = log_gamma(a);
  if (!(x > 0)) return 0.0;
  double ap = a;
  double del = 1.0 / a;
  double sum = del;
  for (int16_t n = 1; n <= kIterationLimit; ++n) {
    ap = ap + 1.0;
    del = del * (x / ap);
    sum = sum + del;
    if (std::fabs(del) < std::fabs(sum) * kTolerance) {
      return sum * std::exp(a * std::log(x) - x - g);
    }
  }
  return kNoValue;
}

// Upper ratio Q(a, x) by its continued fraction; NaN when 100 steps do not converge.
double gamma_q_fraction(double a, double x) {
  const double g = log_gamma(a);
  double gold = 0.0, fac = 1.0, b1 = 1.0, b0 = 0.0, a0 = 1.0, a1 = x;
  for (int16_t n = 1; n <= kIterationLimit; ++n) {
    const double an = static_cast<double>(n);
    const double ana = an - a;
    a0 = (a1 + a0 * ana) * fac;
    b0 = (b1 + b0 * ana) * fac;
    const double anf = an * fac;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    if (a1 != 0.0) {
      fac = 1.0 / a1;
      const double r = b1 * fac;
      if (std::fabs((r - gold) / r) < kTolerance) {
        return std::exp(a * std::log(x) - x - g) * r;
      }
      gold = r;
    }
  }
  return kNoValue;
}

// Continued fraction of the incomplete beta function; after 100 steps the last
// approximation stands.
double beta_fraction(double a, double b, double x) {
  double am = 1.0, bm = 1.0, az = 1.0;
  const double qab = a + b;
  const double qap = a + 1.0;
  const double qam = a - 1.0;
  double bz = 1.0 - qab * x / qap;
  for (int16_t m = 1; m <= kIterationLimit; ++m) {
    const double em = static_cast<double>(m);
    const double tem = em + em;
    double d = em * (b - em) * x / ((qam + tem) * (a + tem));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + em) * (qab + em) * x / ((qap + tem) * (a + tem));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double aold = az;
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1.0;
    if (std::fabs(az - aold) < kTolerance * std::fabs(az)) return az;
  }
  return az;
}

}  // namespace

double log_gamma(double x) {
  double y = x - 1.0;
  double tmp = y + 5.5;
  tmp = tmp - (y + 0.5) * std::log(tmp);
  double ser = 1.0;
  for (double c : kLanczos) {
    y = y + 1.0;
    ser = ser + c / y;
  }
  return std::log(2.50662827465 * ser) - tmp;
}

// When neither expansion converges (about 800 degrees of freedom and up with the
// value near them) there is no trustworthy value: the result is NaN rather than a
// partial sum that would look like a plausible probability.
double gamma_q(double a, double x) {
  if (a + 1.0 <= x) return gamma_q_fraction(a, x);
  return 1.0 - gamma_p_series(a, x);
}

double beta_ratio(double a, double b, double x) {
  double front = 0.0;
  if (x != 0.0 && x != 1.0) {
    front = std::exp(b * std::log(1.0 - x) + a * std::log(x) +
                     (log_gamma(a + b) - log_gamma(a) - log_gamma(b)));
  }
  if (x < (a + 1.0) / (a + b + 2.0)) return front * beta_fraction(a, b, x) / a;
  return 1.0 - front * beta_fraction(b, a, 1.0 - x) / b;
}

// The constants p, the density factor and base are the nearest floats, used as
// doubles; the polynomial runs in float arithmetic. The pictures depend on these
// exact roundings.
double normal_cdf(double z) {
  constexpr double p = static_cast<double>(0.33267f);
  constexpr double density_factor = static_cast<double>(0.3989423f);
  constexpr double density_base = static_cast<double>(0.367879f);
  constexpr float a1 = 0.4361836f, a2 = -0.1201676f, a3 = 0.937298f;

  const float t = static_cast<float>(1.0 / (1.0 + p * std::fabs(z)));
  const double density = density_factor * std::pow(density_base, z * z * 0.5);
  const float poly = (a3 * t + a2) * t + a1;
  const double q = (density * static_cast<double>(t)) * static_cast<double>(poly);
  return z < 0 ? q : 1.0 - q;
}

double chi_square_upper_tail(double chi_square, double dof) {
  return gamma_q(dof / 2.0, chi_square / 2.0);
}

double student_t_two_tail(double t, double dof) {
  const double w = dof / (t * t + dof);
  return beta_ratio(dof / 2.0, 0.5, w);
}

double log_factorial(double x) {
  return log_gamma(x + 1.0);
}

}  // namespace express
