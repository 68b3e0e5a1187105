#pragma once
// The fraction record shared by text values and predicates, and the one parse
// that reads a text into it.

#include <cstdint>
#include <string>

// With isFraction clear the record is the real number in numerator and the
// denominator is ignored; with it set the record is numerator / denominator.
struct _Fract {
  double numerator;
  std::uint64_t denominator;
  bool isFraction;
};

// Reads a text such as "3/4", "1 3/4", "-1 1/2", "2.5" or "12abc" into a
// record: a text of the form "a b/c" is the mixed number a and b/c, "b/c" the
// fraction b/c, anything else the leading number (0 when there is none). Only
// a digit, "-" or "I" (for "Inf") starts a number. A null or empty text gives
// {0, 0, false}. Denominators are kept below 2^31 (larger ones clamp).
_Fract parseFract(const char* text);

// The record's value: the numerator, or numerator / denominator for a
// fraction (0 when the denominator is 0).
double fractDoubleValue(const _Fract& f);

// "%.15g/%lu" for a fraction, "%.15g" for a real, in the C locale.
std::string fractString(const _Fract& f);
