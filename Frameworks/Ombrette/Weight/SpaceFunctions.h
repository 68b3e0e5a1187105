#pragma once
// The parameter-space predicates and the numeric kernels that weights,
// weight watchers, events and the performance-score library share. They are
// plain functions with C linkage because other deliverables bind them by
// name. A space is a bit set over the dimension indices 0..5 (E H L D G C);
// bits 6 and 7 are no dimensions but take part in the subset tests.
//
// The kernels are evaluated exactly in the order written in the sources:
// callers compare their results without tolerance.

#include <array>
#include <cstdint>

extern "C" {

// 2^index for an index 0..7, else 0.
std::uint8_t spaceOfIndex(std::int32_t index);
// a is not empty and lies within b.
bool spaceInSpace(std::uint8_t a, std::uint8_t b);
// b lies within a.
bool isSuperspace(std::uint8_t a, std::uint8_t b);
// a lies within b.
bool isSubspace(std::uint8_t a, std::uint8_t b);
// a lies within b and differs from it.
bool isStrictSubspace(std::uint8_t a, std::uint8_t b);
// a lies within b and b within c.
bool isSubSubspace(std::uint8_t a, std::uint8_t b, std::uint8_t c);
// Number of set bits among bits 0..5.
std::int32_t dimensionOfSpace(std::uint8_t a);
// a lies within b (b is a superspace for a).
bool isSuperspaceFor(std::uint8_t a, std::uint8_t b);
// b lies within a (b is a subspace for a).
bool isSubspaceFor(std::uint8_t a, std::uint8_t b);

// Cubic Hermite segment from (x0, y0) with slope m0 to (x1, y1) with slope
// m1, at the distance t from x0 (not a position).
double spline(double y0, double m0, double x0, double y1, double m1, double x1, double t);
// Largest absolute value among the first count values; values[0] is always
// read (a count of 0 counts as 1). Without values: 0.
double maxNorm(std::uint32_t count, const double* values);
// Smooth step from y0 at x0 to y1 at x1, flat at both ends, constant outside.
double cube(double x0, double y0, double x1, double y1, double x);
// Derivative of cube by x.
double Dcube(double x0, double y0, double x1, double y1, double x);
// Integral over [x0, x1] of 1/r for a rate changing linearly from r0 to r1.
double reciproc(double x0, double x1, double r0, double r1);
// Plateau of height 1 over [a, b] with ramps of width (b - a)/|n|.
double support(std::int32_t n, double a, double b, double x);
// v on [lo, hi], falling to 0 within |tol|/1000 outside either end.
double tol1Dsupport(double v, double lo, double hi, double tol, double x);
// Product of two one-dimensional supports (v*v inside the rectangle).
double tol2Dsupport(double v, double lo1, double hi1, double lo2, double hi2, double tol, double x1,
                    double x2);
// y bent with strength s; keeps 0 and 1 fixed.
double deform(double y, double s);
// deform with a strength that is v on [lo, hi] and fades outside.
double supported1DDeform(double y, double v, double lo, double hi, double tol, double x);
// deform with the strength of a two-dimensional support.
double supported2DDeform(double y, double v, double lo1, double hi1, double lo2, double hi2,
                         double tol, double x1, double x2);
// Derivative of deform by y.
double derDeform(double y, double s);
}

// The labels of the dimension indices 0..5 and, at index 6, of a weight's value.
inline constexpr std::array<const char*, 7> spaceDimensionLabels = {"E", "H", "L", "D",
                                                                    "G", "C", "W"};
