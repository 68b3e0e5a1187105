#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"

#include <bit>
#include <cmath>

namespace {
constexpr std::uint8_t DimensionBits = 0x3F;

bool within(std::uint8_t a, std::uint8_t b) { return (a & b) == a; }
}  // namespace

extern "C" {

std::uint8_t spaceOfIndex(std::int32_t index) {
  return index >= 0 && index <= 7 ? static_cast<std::uint8_t>(1u << index) : 0;
}

bool spaceInSpace(std::uint8_t a, std::uint8_t b) { return a != 0 && within(a, b); }
bool isSuperspace(std::uint8_t a, std::uint8_t b) { return within(b, a); }
bool isSubspace(std::uint8_t a, std::uint8_t b) { return within(a, b); }
bool isStrictSubspace(std::uint8_t a, std::uint8_t b) { return within(a, b) && a != b; }
bool isSubSubspace(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  return within(a, b) && within(b, c);
}
std::int32_t dimensionOfSpace(std::uint8_t a) { return std::popcount<unsigned>(a & DimensionBits); }
bool isSuperspaceFor(std::uint8_t a, std::uint8_t b) { return within(a, b); }
bool isSubspaceFor(std::uint8_t a, std::uint8_t b) { return within(b, a); }

double spline(double y0, double m0, double x0, double y1, double m1, double x1, double t) {
  const double h = x1 - x0;
  if (h == 0) return y0;
  const double d = y1 - y0;
  const double c3 = (-2 * d) / std::pow(h, 3.0) + (m0 + m1) / (h * h);
  const double c2 = (d * 3) / (h * h) - ((m0 + m0) + m1) / h;
  return y0 + (m0 * t + (c2 * (t * t) + c3 * std::pow(t, 3.0)));
}

double maxNorm(std::uint32_t count, const double* values) {
  if (!values) return 0;
  double m = std::fabs(values[0]);
  for (std::uint32_t i = 1; i < count; ++i) m = std::fmax(m, std::fabs(values[i]));
  return m;
}

double cube(double x0, double y0, double x1, double y1, double x) {
  if (x0 - x >= 0) return y0;
  if (x - x1 >= 0) return y1;
  const double u = x - x0;
  const double w = x1 - x0;
  const double delta = y1 - y0;
  return ((u * u) * 3 * delta) / (w * w) + y0 +
         (std::pow(u, 3.0) * (-2) * delta) / std::pow(w, 3.0);
}

double Dcube(double x0, double y0, double x1, double y1, double x) {
  if (x0 - x >= 0 || x - x1 >= 0) return 0;
  const double u = x - x0;
  const double w = x1 - x0;
  const double delta = y1 - y0;
  return (delta * u / (w * w) - (u * u) * delta / std::pow(w, 3.0)) * 6;
}

double reciproc(double x0, double x1, double r0, double r1) {
  if (r0 * r1 == 0) return 1;
  if (r1 - r0 == 0) return (x1 - x0) / r0;
  return ((x1 - x0) * std::log(std::fabs(r1 / r0))) / (r1 - r0);
}

double support(std::int32_t n, double a, double b, double x) {
  if (a - b == 0 || n == 0) return 0;
  const double r = (b - a) / std::fabs(static_cast<double>(n));
  if (x < a + r) return cube(a, 0, a + r, 1, x);
  if (x <= b - r) return 1;
  return cube(b - r, 1, b, 0, x);
}

double tol1Dsupport(double v, double lo, double hi, double tol, double x) {
  if (hi <= lo) return 0;
  if (tol == 0) return 0;
  if (lo < x && x < hi) return v;
  if (x <= lo) return cube(std::fabs(tol) / (-1000) + lo, 0, lo, 1, x) * v;
  if (x >= hi) return cube(hi, 1, std::fabs(tol) / 1000 + hi, 0, x) * v;
  return 0;
}

double tol2Dsupport(double v, double lo1, double hi1, double lo2, double hi2, double tol, double x1,
                    double x2) {
  return tol1Dsupport(v, lo1, hi1, tol, x1) * tol1Dsupport(v, lo2, hi2, tol, x2);
}

double deform(double y, double s) {
  if (s == 0) return y;
  const double e = std::exp(s + s);
  return y / ((e + y) - e * y);
}

double supported1DDeform(double y, double v, double lo, double hi, double tol, double x) {
  return deform(y, tol1Dsupport(v, lo, hi, tol, x));
}

double supported2DDeform(double y, double v, double lo1, double hi1, double lo2, double hi2,
                         double tol, double x1, double x2) {
  return deform(y, tol2Dsupport(v, lo1, hi1, lo2, hi2, tol, x1, x2));
}

double derDeform(double y, double s) {
  if (s == 0) return 1;
  const double e = std::exp(s + s);
  const double q = y * e + (-e - y);
  return e / (q * q);
}
}
