/*
 * Keeps the interval given by start and range valid when it is changed. Each norm setter moves one
 * end, holds the other and preserves the direction.
 */
#include "Frameworks/Ombrette/Weight/WeightNorms.h"

#include <cmath>

double WeightNorms::cleaned(double x) { return x == 0 ? MinimalStep : std::fabs(x); }

void WeightNorms::setRange(double x) {
  const double c = x == 0 ? MinimalStep : x;
  range = start + c > 0 ? c : std::fabs(c);
}

void WeightNorms::setLowNorm(double x) {
  if (x == lowNorm()) return;
  const double low = cleaned(x);
  const double r = range;
  const double s = start;
  if (r >= 0) {
    // The high norm s + r stays where it is. With start 0.8 and range 0.4, a low norm of 0.5 gives
    // start 0.5 and range 0.7; a low norm of 1.5 gives start 1.19999 and range 1e-5.
    if (s + r > low) {
      range = r + (s - low);
      start = low;
    } else {
      start = (s + r) - MinimalStep;
      range = MinimalStep;
    }
  } else {
    range = s > low ? low - s : -MinimalStep;
  }
}

void WeightNorms::setHighNorm(double x) {
  if (x == highNorm()) return;
  const double high = cleaned(x);
  const double r = range;
  const double s = start;
  if (r >= 0) {
    range = high > s ? high - s : MinimalStep;
  } else if (high > s + r) {
    range = (s + r) - high;
    start = high;
  } else {
    start = (r + MinimalStep) + s;
    range = -MinimalStep;
  }
}

void WeightNorms::invert() {
  start = start + range;
  range = -range;
}

WeightNorms WeightNorms::with(double low, double high, double tol, bool inverted) const {
  WeightNorms n = *this;
  n.setLowNorm(low);
  n.setHighNorm(high);
  n.setTolerance(tol);
  n.setInversion(inverted);
  return n;
}
