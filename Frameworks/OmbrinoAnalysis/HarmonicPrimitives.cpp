/*
 * Reduces pitches to pitch classes and scores pitch-class sets by the affine maps that send a
 * set's complement into it. A score runs from riemann to nollClosure, which asks affBits for the
 * complement's image under each row of nollRow and returns a mask picking the matrix entries to
 * add. Morphemes go another way: the four tonic functions fix x and y through morphemeOfTonic, and
 * nollMorpheme turns these into a map that nollIndex can look up. The tables are constant and no
 * state is kept between calls.
 */
#include "Frameworks/OmbrinoAnalysis/HarmonicPrimitives.h"

#include <cmath>
#include <limits>

namespace {

// Non-negative remainder in 64 bits, so that products of ints cannot overflow
// and INT_MIN needs no special case.
int modLong(std::int64_t a, std::int64_t m) {
  // C++ division truncates toward zero, so -5 % 12 is -5 and adding m makes it 7. m must be
  // positive.
  const std::int64_t r = a % m;
  return static_cast<int>(r < 0 ? r + m : r);
}

int mod12(std::int64_t a) { return modLong(a, 12); }

const char* const pitchClassNames[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                         "F#", "G",  "G#", "A",  "A#", "B"};
const char* const functionNames[6] = {"T", "D", "S", "t", "d", "s"};

// Running totals over theBigThirdList: lengths 0, 1 and 2 have 1, 2 and 4 chains, so entry 2 is 7
// and length 3 starts at position 7. The two tables must change together.
const int cardLimits[12] = {1, 3, 7, 14, 26, 47, 83, 118, 152, 188, 207, 211};

// y of a consonance or dissonance, and the constant c of x = 5 * (c - 2y).
AffineMap* morphemeOfTonic(AffineMap* out, int tonic, int yOffset, int xConstant, int type) {
  // For majorCons with tonic 1, y = 5 + 4 = 9 and x = 5 * (1 - 18) = -85, which reduces to 11.
  const int y = mod12(5 * static_cast<std::int64_t>(tonic) + yOffset);
  const int x = mod12(5 * (xConstant - 2 * static_cast<std::int64_t>(y)));
  return nollMorpheme(out, x, y, type);
}

}  // namespace

extern "C" {

// Grouped by factor: indices 0-11 have a = 0, 12-23 a = 3, 24-35 a = 8, 36-38 a = 9, 39-42 a = 4.
// An index is also a bit of nollClosure's mask and a column of riemann's matrix, so the order
// binds both.
const AffineMap nollRow[TonvelNollMapCount] = {
    {0, 0},  {0, 1},  {0, 2},  {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10},
    {0, 11}, {3, 0},  {3, 1},  {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}, {3, 9},
    {3, 10}, {3, 11}, {8, 0},  {8, 1}, {8, 2}, {8, 3}, {8, 4}, {8, 5}, {8, 6}, {8, 7}, {8, 8},
    {8, 9},  {8, 10}, {8, 11}, {9, 0}, {9, 4}, {9, 8}, {4, 0}, {4, 3}, {4, 6}, {4, 9}};

// By length, then step word; see the header for the irregular entries.
const ThirdChainEntry theBigThirdList[TonvelThirdChainCount + 1] = {
    {0, 0},     {1, 0},     {1, 1},     {2, 0},    {2, 1},    {2, 2},    {2, 3},    {3, 0},
    {3, 1},     {3, 2},     {3, 3},     {3, 4},    {3, 5},    {3, 6},    {4, 1},    {4, 2},
    {4, 3},     {4, 4},     {4, 5},     {4, 6},    {4, 8},    {4, 9},    {4, 10},   {4, 11},
    {4, 12},    {4, 13},    {5, 2},     {5, 3},    {5, 4},    {5, 5},    {5, 6},    {5, 8},
    {5, 9},     {5, 10},    {5, 11},    {5, 12},   {5, 13},   {5, 17},   {5, 18},   {5, 19},
    {5, 20},    {5, 21},    {5, 22},    {5, 24},   {5, 25},   {5, 26},   {5, 27},   {6, 4},
    {6, 5},     {6, 6},     {6, 8},     {6, 9},    {6, 10},   {6, 11},   {6, 12},   {6, 17},
    {6, 17},    {6, 18},    {6, 19},    {6, 20},   {6, 21},   {6, 22},   {6, 24},   {6, 25},
    {6, 26},    {6, 27},    {6, 34},    {6, 35},   {6, 36},   {6, 37},   {6, 38},   {6, 40},
    {6, 41},    {6, 42},    {6, 43},    {6, 44},   {6, 45},   {6, 49},   {6, 50},   {6, 51},
    {6, 52},    {6, 53},    {6, 54},    {7, 8},    {7, 9},    {7, 10},   {7, 12},   {7, 17},
    {7, 18},    {7, 20},    {7, 24},    {7, 27},   {7, 34},   {7, 36},   {7, 40},   {7, 43},
    {7, 45},    {7, 51},    {7, 53},    {7, 54},   {7, 68},   {7, 72},   {7, 75},   {7, 77},
    {7, 83},    {7, 85},    {7, 86},    {7, 89},   {7, 90},   {7, 91},   {7, 99},   {7, 101},
    {7, 102},   {7, 105},   {7, 106},   {7, 107},  {7, 108},  {7, 109},  {8, 17},   {8, 18},
    {8, 20},    {8, 24},    {8, 34},    {8, 36},   {8, 40},   {8, 54},   {8, 68},   {8, 72},
    {8, 86},    {8, 90},    {8, 102},   {8, 106},  {8, 107},  {8, 108},  {8, 109},  {8, 136},
    {8, 137},   {8, 145},   {8, 155},   {8, 171},  {8, 173},  {8, 179},  {8, 181},  {8, 182},
    {8, 203},   {8, 205},   {8, 211},   {8, 213},  {8, 214},  {8, 217},  {8, 218},  {8, 219},
    {9, 34},    {9, 36},    {9, 40},    {9, 68},   {9, 72},   {9, 108},  {9, 109},  {9, 136},
    {9, 137},   {9, 145},   {9, 173},   {9, 181},  {9, 205},  {9, 213},  {9, 214},  {9, 217},
    {9, 218},   {9, 219},   {9, 273},   {9, 274},  {9, 290},  {9, 310},  {9, 342},  {9, 346},
    {9, 347},   {9, 358},   {9, 362},   {9, 363},  {9, 364},  {9, 365},  {9, 411},  {9, 427},
    {9, 429},   {9, 435},   {9, 437},   {9, 438},  {10, 68},  {10, 72},  {10, 136}, {10, 137},
    {10, 145},  {10, 217},  {10, 218},  {10, 273}, {10, 274}, {10, 290}, {10, 346}, {10, 546},
    {10, 548},  {10, 580},  {10, 620},  {10, 731}, {10, 859}, {10, 875}, {10, 877}, {11, 136},
    {11, 1161}, {11, 1241}, {11, 1755}, {0, 0}};

const double funScale[6][12] = {
    {1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1},  // T: 0 4 7 11
    {0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1},  // D: 2 5 7 11
    {1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0},  // S: 0 4 5 9
    {1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},  // t: 0 3 7 11
    {0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 1},  // d: 2 5 7 10 11
    {1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0},  // s: 0 3 5 8
};

// Direction matters: T to D is 1.0 but D to T is -0.2. With negative entries and 1.0 on the
// diagonal for D and S, this is no metric.
const double funDist[3][3] = {{0.0, 1.0, 0.5}, {-0.2, 1.0, 0.8}, {-0.5, 0.2, 1.0}};

const double modeDist[2][2] = {{0.0, 2.0}, {1.5, 0.0}};

const double tonalityDist[2][7] = {{0, 2, 4, 6, 8, 10, 12}, {0, 2, 4, 6, 8, 10, 12}};

const double nollProfile[TonvelNollRowCount][TonvelMorphemeCount] = {
    {4.1, 1.7, 3.7, 1.3, 0.7, 0.5, 1.1}, {4.1, 1.7, 3.7, 1.3, 0.7, 0.5, 1.1},
    {4.1, 1.7, 3.7, 1.3, 0.7, 0.5, 1.1}, {4.1, 1.7, 3.7, 1.3, 0.5, 0.7, 1.1},
    {4.1, 1.7, 3.7, 1.3, 0.5, 0.7, 1.1}, {4.1, 1.7, 3.7, 1.3, 0.5, 0.7, 1.1},
    {4.1, 1.7, 3.7, 1.3, 0.7, 0.5, 1.1}, {4.1, 1.7, 3.7, 1.3, 0.5, 0.7, 1.1},
};

int CardLimit(int L) { return L >= 0 && L < 12 ? cardLimits[L] : 0; }

int tonvel_round(double x) {
  if (std::isnan(x)) return 0;
  const double f = std::floor(x);
  // Testing the fraction avoids floor(x + 0.5), whose sum rounds up to 1 for the double just below
  // 0.5. For an infinity the difference is NaN, so ceil passes the infinity on to the clamps.
  const double r = x - f < 0.5 ? f : std::ceil(x);
  if (r <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  if (r >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(r);
}

int mod(int a, int b) {
  if (b == 0) return a;
  const std::int64_t m = b < 0 ? -static_cast<std::int64_t>(b) : b;
  return modLong(a, m);
}

std::uint8_t modTwelve(int a) { return static_cast<std::uint8_t>(mod12(a)); }

std::uint8_t pitchClassTwelve(double pitch, double reference, double unit) {
  if (unit == 0) return 0;
  return modTwelve(tonvel_round((pitch - reference) / unit));
}

const char* pitchClassName(int pitchClass) { return pitchClassNames[mod12(pitchClass)]; }

const char* riemannFunctionName(int function) {
  return function >= 0 && function < 6 ? functionNames[function] : "-";
}

LocusCoordinates locusOf(int locus) {
  const int r = modLong(locus, 72);
  return {r / 12, r % 12};
}

int* nollIndex(int vector[TonvelNollMapCount], AffineMap map) {
  if (!vector) return nullptr;
  // The match is exact, without reduction: {3, 12} finds no row although it acts like {3, 0}.
  for (int i = 0; i < TonvelNollMapCount; ++i)
    vector[i] = nollRow[i].a == map.a && nollRow[i].b == map.b ? 1 : 0;
  return vector;
}

AffineMap* nollComp(AffineMap* out, int a, int b, int c, int d) {
  if (!out) return nullptr;
  const std::int64_t a64 = a;
  // a * (c*x + d) + b has factor a*c and constant a*d + b. The result may lie outside nollRow: 3x
  // after 3x + 1 is 9x + 3, for which nollIndex sets no entry.
  out->a = mod12(a64 * c);
  out->b = mod12(a64 * d + b);
  return out;
}

AffineMap* nollMorpheme(AffineMap* out, int x, int y, int type) {
  if (!out) return nullptr;
  const std::int64_t x64 = x, y64 = y;
  // Each result is a row of nollRow: 4x reduces to 0, 4 or 8 and 9y to 0, 3, 6 or 9, the constants
  // listed for factors 9 and 4. Types 4 to 6 are constant maps: 8t + y at t = x, 3t + x at t = y,
  // and 8t + y applied twice from x. With x = 11 and y = 9 they give 1, 2 and 5.
  switch (type) {
    case 0:
      *out = {3, mod12(x64)};
      break;
    case 1:
      *out = {9, mod12(4 * x64)};
      break;
    case 2:
      *out = {8, mod12(y64)};
      break;
    case 3:
      *out = {4, mod12(9 * y64)};
      break;
    case 4:
      *out = {0, mod12(y64 + 8 * x64)};
      break;
    case 5:
      *out = {0, mod12(x64 + 3 * y64)};
      break;
    case 6:
      *out = {0, mod12(y64 + 8 * mod12(y64 + 8 * x64))};
      break;
    default:
      return nullptr;
  }
  return out;
}

AffineMap* majorCons(AffineMap* out, int tonic, int type) {
  return morphemeOfTonic(out, tonic, 4, 1, type);
}
AffineMap* minorCons(AffineMap* out, int tonic, int type) {
  return morphemeOfTonic(out, tonic, 8, 11, type);
}
// Shares y with majorCons, while x is 9 higher mod 12: tonic 0 has y = 4 with x = 10 here and 1
// there. Types 2 and 3 use y alone, so both functions agree on them.
AffineMap* majorDiss(AffineMap* out, int tonic, int type) {
  return morphemeOfTonic(out, tonic, 4, 10, type);
}
AffineMap* minorDiss(AffineMap* out, int tonic, int type) {
  return morphemeOfTonic(out, tonic, 8, 2, type);
}

std::uint16_t affBits(int set, int index) {
  if (index < 0 || index >= TonvelNollMapCount) return 0;
  const AffineMap m = nollRow[index];
  std::uint16_t image = 0;
  // Classes with the same image share a bit: {0, 4, 7} under 3x + 1 (index 13) goes to 1, 1 and
  // 10, giving 1026.
  for (int j = 0; j < 12; ++j)
    if (set & (1 << j)) image |= static_cast<std::uint16_t>(1u << mod12(m.a * j + m.b));
  return image;
}

std::uint64_t nollClosure(int set) {
  // The full set leaves nothing outside, so its mask has all 43 bits; the empty set gives 0, since
  // no image can avoid all 12 classes. Otherwise a constant map qualifies exactly when its b is in
  // the set.
  const int outside = ~set & 0xFFF;
  std::uint64_t mask = 0;
  for (int i = 0; i < TonvelNollMapCount; ++i)
    if ((affBits(outside, i) & outside) == 0) mask |= std::uint64_t{1} << i;
  return mask;
}

double riemann(int row, int tonic, int set,
               const double N[TonvelNollRowCount][12][TonvelNollMapCount]) {
  if (!N || row < 0 || row >= TonvelNollRowCount || tonic < 0 || tonic >= 12) return 0;
  const std::uint64_t closure = nollClosure(set);
  double sum = 0;
  for (int i = 0; i < TonvelNollMapCount; ++i)
    if (closure & (std::uint64_t{1} << i)) sum += N[row][tonic][i];
  return sum;
}

}  // extern "C"
