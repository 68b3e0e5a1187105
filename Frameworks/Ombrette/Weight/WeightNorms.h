#pragma once
// How a weight maps its event values and where it has influence: values are
// normalised into [start, start + range] (a negative range inverts the
// weight) and evaluation returns to 1 within the tolerance around the events.
//
// The setters clean and clamp: start and tolerance are stored as absolute
// values (0 becomes 1e-5), the range is never 0, and a norm set beyond the
// other one stays 1e-5 from it, so both norms are positive and the interval
// never collapses. A weight keeps one of these; temporary settings are a
// second value made by the same setters, so evaluating with them changes
// nothing.

struct WeightNorms {
  static constexpr double DefaultStart = 0.8;
  static constexpr double DefaultRange = 0.4;
  static constexpr double DefaultTolerance = 1e-5;
  // The smallest length of the interval, and what 0 becomes.
  static constexpr double MinimalStep = 1e-5;

  double start = DefaultStart;
  double range = DefaultRange;
  double tolerance = DefaultTolerance;

  // abs(x), or MinimalStep for 0.
  static double cleaned(double x);

  double lowNorm() const { return isInverted() ? start + range : start; }
  double highNorm() const { return isInverted() ? start : start + range; }
  bool isInverted() const { return range < 0; }

  void setStartNorm(double x) { start = cleaned(x); }
  void setTolerance(double x) { tolerance = cleaned(x); }
  // A range that would make start + range not positive is taken positive.
  void setRange(double x);
  // Nothing happens when x is the current norm.
  void setLowNorm(double x);
  void setHighNorm(double x);
  // The interval stays, its direction flips.
  void invert();
  void setInversion(bool inverted) {
    if (inverted != isInverted()) invert();
  }

  // These settings after setLowNorm, setHighNorm, setTolerance and
  // setInversion, in that order: what an evaluation with temporary settings
  // uses.
  WeightNorms with(double low, double high, double tol, bool inverted) const;
};
