#pragma once
// The harmonic primitives: conversions between pitches, pitch classes, loci
// and names; the 43 affine maps of the Noll model with their morphemes,
// images and closure masks; the Noll sum; and the constant tables the
// harmonic analysis starts from.
//
// Every function is pure and allocates nothing. Every remainder is the
// non-negative one, whatever the signs of the arguments.
//
// A pitch-class set is the 12 low bits of an int (bit p for pitch class p);
// higher bits are ignored. A locus of the standard space is
// function * 12 + tonic, functions 0..5 being T, D, S, t, d, s.

#include <cstdint>

extern "C" {

typedef struct LocusCoordinates {
  int function;
  int tonic;
} LocusCoordinates;

// x -> a*x + b mod 12.
typedef struct AffineMap {
  int a;
  int b;
} AffineMap;

// A chain of `length` stacked thirds; bit i of `steps` set means step i is a
// major third (4 semitones), clear a minor one (3 semitones).
typedef struct ThirdChainEntry {
  std::uint8_t length;
  std::uint16_t steps;
} ThirdChainEntry;

enum {
  TonvelNollMapCount = 43,
  TonvelNollRowCount = 8,
  TonvelMorphemeCount = 7,
  TonvelThirdChainCount = 211,
  TonvelMapNumberCount = 144
};

// The Noll maps by Noll index.
extern const AffineMap nollRow[TonvelNollMapCount];
// The third chains by length, then step word, ended by a (0, 0) entry. The
// position is what archives store, so the order and the irregular entries
// (length 6 step word 13 absent, 17 twice; 8/91, 9/182, 10/362 and 10/364
// absent) must stay as they are.
extern const ThirdChainEntry theBigThirdList[TonvelThirdChainCount + 1];
// Default function scale [function][pitch class relative to the tonic].
extern const double funScale[6][12];
// Default modeless-function distances [from][to] (T, D, S).
extern const double funDist[3][3];
// Default mode distances [from][to] (major, minor).
extern const double modeDist[2][2];
// Default tonality distances: row 0 by fourths, row 1 by fifths.
extern const double tonalityDist[2][7];
// Default Noll profile [Noll weight row][morpheme type].
extern const double nollProfile[TonvelNollRowCount][TonvelMorphemeCount];

// Number of third chains of length at most L (0 for L outside 0..11).
int CardLimit(int L);
// Rounds halves upward: -2.5 gives -2. NaN gives 0; results beyond the int
// range are clamped to it.
int tonvel_round(double x);
// a when b is 0, else the remainder of a by |b| in 0..|b|-1.
int mod(int a, int b);
std::uint8_t modTwelve(int a);
// The pitch class of a pitch measured from reference in steps of unit
// (0 when unit is 0).
std::uint8_t pitchClassTwelve(double pitch, double reference, double unit);
// "C" .. "B" for the pitch class mod 12.
const char* pitchClassName(int pitchClass);
// "T", "D", "S", "t", "d", "s", or "-" outside 0..5.
const char* riemannFunctionName(int function);
LocusCoordinates locusOf(int locus);

// Sets vector[i] to 1 where nollRow[i] equals map and 0 elsewhere; null
// (nothing written) without a vector.
int* nollIndex(int vector[TonvelNollMapCount], AffineMap map);
// out = (x -> a*x + b) after (x -> c*x + d); null without out.
AffineMap* nollComp(AffineMap* out, int a, int b, int c, int d);
// The morpheme of a type 0..6; null (out untouched) for any other type, and
// null without out.
AffineMap* nollMorpheme(AffineMap* out, int x, int y, int type);
// Morphemes of the consonances and dissonances of a tonic in fifths order.
AffineMap* majorCons(AffineMap* out, int tonic, int type);
AffineMap* minorCons(AffineMap* out, int tonic, int type);
AffineMap* majorDiss(AffineMap* out, int tonic, int type);
AffineMap* minorDiss(AffineMap* out, int tonic, int type);

// The image of a set under the map at a Noll index (0 outside 0..42).
std::uint16_t affBits(int set, int nollIndex);
// Bit i set when map i sends every pitch class outside the set into it.
std::uint64_t nollClosure(int set);
// The Noll sum of a set: the entries of N[row][tonic] at the Noll indices of
// its closure mask. Tonic in fifths order; 0 for a row outside 0..7, a tonic
// outside 0..11 or no matrix.
double riemann(int row, int tonic, int set,
               const double N[TonvelNollRowCount][12][TonvelNollMapCount]);
}
