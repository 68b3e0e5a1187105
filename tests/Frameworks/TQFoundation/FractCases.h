#pragma once
// Texts and the fraction records they read as, one table for every entry
// point of the one parse (parseFract, StringConverter, the texts' own
// fractValue).

#include <cstdint>

struct FractCase {
  const char* text;
  double numerator;
  std::uint64_t denominator;
  bool isFraction;
  double value;
};

inline const FractCase fractCases[] = {
    {"3/4", 3, 4, true, 0.75},
    {"-3/4", -3, 4, true, -0.75},
    {"3/-4", -3, 4, true, -0.75},
    {"1 3/4", 7, 4, true, 1.75},
    {"-1 3/4", -7, 4, true, -1.75},
    {"1 1/2", 3, 2, true, 1.5},
    {"-1 1/2", -3, 2, true, -1.5},
    {"1/-2", -1, 2, true, -0.5},
    {"/4", 0, 4, true, 0},
    {"3/", 3, 0, true, 0},
    {"3/0", 3, 0, true, 0},
    {"2.5", 2.5, 0, false, 2.5},
    {"12abc", 12, 0, false, 12},
    {"abc", 0, 0, false, 0},
    {"x = 12", 12, 0, false, 12},
    // A negative denominator turns the second number's sign: 1 - 3/4.
    {"1 3/-4", 1, 4, true, 0.25},
    {"-1 3/-4", -7, 4, true, -1.75},
    {".5", 5, 0, false, 5},   // the point does not start a number
    {"inf", 0, 0, false, 0},  // only the upper-case I starts one
    {"", 0, 0, false, 0},
};
