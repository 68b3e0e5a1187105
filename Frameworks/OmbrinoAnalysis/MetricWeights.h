#pragma once
// Metric weights of a set of onsets: the onsets are quantised to integer
// indices on a grid, every maximal arithmetic progression of onsets (a local
// meter) is found, and each onset weighs the lengths of the meters it lies in.
// Weight lists are scaled and merged; the integer helpers serve quantising.
//
// Ownership: arrays live on the malloc heap and belong to whoever holds the
// record. Every array answered is new and the caller's, except that
// ExtWeightPoint and ExtWeightList take over the array they are given and
// answer its replacement (possibly the same block, grown), UniDistributor does
// so with list 0's array and writes the replacement back into lists[0] (its
// answer is that array, held by lists[0]), and scale and clean work in place
// and answer the list's own array. Release records with the release functions
// (or hold them in the owners of MetricOwners.h). A failed allocation raises
// std::bad_alloc and leaves the arguments as they were; UniDistributor's lists
// then stay each owned once, but may be scaled and partly merged.
//
// A count of 0 reads nothing; an index i outside 0..n-1 reads nothing.

#include <cstdint>

#include "Frameworks/TQFoundation/Fract.h"

extern "C" {

// Onset k lies at origin + k * eval(mesh); indices made by makequantList are
// ascending without repetitions.
typedef struct QuantList {
  double origin;
  _Fract mesh;
  int* indices;
  std::uint64_t count;
} QuantList;

typedef struct OnsetWeightPoint {
  double E;
  double weight;
} OnsetWeightPoint;

typedef struct ScaledWeightList {
  double factor;
  OnsetWeightPoint* points;
  std::uint64_t count;
} ScaledWeightList;

// A weight array with its count, as the merging functions answer it.
typedef struct OnsetWeightArray {
  OnsetWeightPoint* points;
  std::uint64_t count;
} OnsetWeightArray;

// How many steps a progression reaches backward (C) and forward (K).
typedef struct MeterLimits {
  int C;
  int K;
} MeterLimits;

// gridOnset's answer for a mesh of numerator 0.
enum { MetricNoGridIndex = 134217727 };

// The least common multiple the upward search from max(a, b) to a * b finds:
// 0 when a * b is 0, max(a, b) when a * b is below it (signs differ), for two
// negatives a when they are equal, else 0. A multiple beyond the int range
// answers 0.
int lcm(int a, int b);
// lcm folded over the values; 1 for n <= 0.
int LCM(const int* values, int n);
// The greatest common divisor of |a| and |b| (the other one's magnitude when
// one is 0). 2^31 does not fit and comes back as INT_MIN, its magnitude.
int lcd(int a, int b);
// lcd folded over the values (a single value as it stands); 0 for n <= 0.
int LCD(const int* values, int n);
// Rounds halves upward (-2.5 gives -2); NaN gives 0; clamped to the int range.
int taktel_round(double x);
// The fraction's value; +inf for a fraction of denominator 0.
double eval(_Fract f);
// taktel_round of (onset - origin) over the mesh; MetricNoGridIndex for a
// mesh of numerator 0.
int gridOnset(double origin, _Fract mesh, _Fract onset);

// Inserts (E, weight) after every point of smaller onset, or adds the weight
// to the first point of onset E. The points must be ascending by onset. Takes
// over the array; its block grows geometrically.
OnsetWeightArray ExtWeightPoint(OnsetWeightPoint* points, std::uint64_t count, double E,
                                double weight);
// ExtWeightPoint for each of the other points in turn, as one merge; the other
// points are only read. Takes over the array and answers a new one (the same
// one when n is 0).
OnsetWeightArray ExtWeightList(OnsetWeightPoint* points, std::uint64_t count,
                               const OnsetWeightPoint* other, std::uint64_t n);
// Multiplies every weight by the list's factor, in place.
OnsetWeightArray scale(ScaledWeightList list);
// Scales every list by its factor, then merges lists 1..n-1 into list 0; an
// empty answer for no list.
OnsetWeightArray UniDistributor(ScaledWeightList* lists, std::uint64_t n);

// Every onset is a fraction (true for none).
bool ISFr(const _Fract* onsets, std::uint64_t count);
bool ISMember(const int* values, int n, int v);
// Sorts the indices and drops repetitions, in place.
QuantList clean(QuantList list);
// Quantises the onsets. With force, origin 0, a fractional mesh and
// fractional onsets, the mesh becomes G / L (L the common denominator, G the
// greatest common divisor of the onsets' numerators over L) and onset a/b gets
// the index a * (L / b) / G; a denominator of 0 or beyond the int range, or an
// L or index beyond it, falls back (logged) to the grid, where the index is
// gridOnset and the mesh stays. The result is clean.
QuantList makequantList(const _Fract* onsets, std::uint64_t count, bool force, double origin,
                        _Fract mesh);

// d is 0, or q[i] + d occurs among q[i+1..n-1].
bool PosExt(const int* q, int n, int i, int d);
// d is 0, or q[i] - d occurs among q[0..i-1].
bool NegExt(const int* q, int i, int d);
// How far the progression of period d through q[i] reaches among the later
// (forward) and earlier (backward) indices; (0, 0) for d = 0.
MeterLimits maxmeshlim(const int* q, int n, int i, int d);
// maxmeshlim when that meter is maximal, (-1, -1) when d < 1 or the meter of a
// proper divisor of d covers it.
MeterLimits maxlim(const int* q, int n, int i, int d);
// The sum of L^p over the maximal meters of L >= m steps through q[i] (m below
// 1 counts as 1); 0 when the span q[n-1] - q[0] is below m.
double weight(const int* q, int n, int i, int m, double p);
// One point (origin + eval(mesh) * q[j], weight of q[j]) per index.
ScaledWeightList makescaList(int m, double factor, double p, QuantList list);

// Free the record's array and leave it empty; a null record is ignored.
void releaseQuantList(QuantList* list);
void releaseScaledWeightList(ScaledWeightList* list);
void releaseOnsetWeightArray(OnsetWeightArray* array);
}
