#pragma once
// Melodic weights of a melody of (onset E, pitch H) points: its motifs (point
// subsets of increasing onsets within a span) are made layer by layer, one
// layer per cardinality; motifs of a layer relate under a gestalt paradigm
// and a symmetry group within a neighbourhood; each motif weighs its presence
// in larger motifs times its content of smaller ones, and every point sums
// the weights of the motifs it lies in.
//
// Ownership: arrays live on the malloc heap and belong to whoever holds the
// record. Every array answered is new and the caller's, except these views
// and takers:
// - genPow's layer and weightedGenMotifList's list belong to the motif list,
//   which frees a layer it replaces or drops (genPow, M2D_resizeMotifList);
//   genMotifLayer's layer is the list's too;
// - restList shares its motif's points; weightedMotif answers its motif with
//   the same points; M2D_clean compacts the list within its own array;
// - M2D_ExtWeightPoint, M2D_ExtWeightList and preMotif take over the array
//   they grow (and preMotif the inserted motif's points) and answer its
//   replacement; M2D_UniDistributor does so with list 0's array and writes
//   the replacement back into lists[0], which holds its answer.
// Release records with the release functions (or the owners of
// MelodicOwners.h). A failed allocation raises std::bad_alloc and leaves the
// arguments as they were.
//
// Arguments come in the order the functions are listed with: integers, then
// reals, then records. Paradigms: 1 diastematic, 2 elastic, 3 rigid; groups:
// 1 identity, 2 with the retrograde, 3 with the inversion, 4 with both and
// the retrograde of the inversion; any other number relates nothing, as do
// two motifs of different lengths.

#include <cstdint>

extern "C" {

typedef struct M2DPoint {
  double E;
  double H;
} M2DPoint;

// Also a melody's point list (presence, content and weight 0).
typedef struct M2DMotif {
  M2DPoint* M2D_comp;
  std::uint64_t length;
  double presence;
  double content;
  double weight;
} M2DMotif;

typedef struct M2DWeightPoint {
  double E;
  double H;
  double weight;
} M2DWeightPoint;

typedef struct M2DWeightList {
  M2DWeightPoint* M2D_wP;
  std::uint64_t length;
} M2DWeightList;

typedef struct M2DMotifLayer {
  M2DMotif* M2D_motif;
  std::uint64_t length;
} M2DMotifLayer;

// Layer k holds the motifs of cardinality k (entry 0 stays empty); layers 1
// to card were made with span.
typedef struct M2DMotifList {
  M2DMotifLayer* layer;
  std::uint64_t length;
  double span;
  std::int32_t card;
} M2DMotifList;

// The answers that are an array and its count.
typedef struct M2DWeightListArray {
  M2DWeightList* lists;
  std::uint64_t length;
} M2DWeightListArray;

typedef struct M2DSignList {
  std::int32_t* sign;
  std::uint64_t length;
} M2DSignList;

enum { M2DDiastematic = 1, M2DElastic = 2, M2DRigid = 3 };

// --- the road -------------------------------------------------------------

// All motifs of cardinality k, in the order layer k - 1 and the points give
// them: each motif of layer k - 1 extended by each later point (in list
// order) of a greater onset at most span after its first. Layers 1 to card
// are cached while the span stays the same; a new span makes them again from
// 1 up and empties the layers above k. An empty layer, nothing stored, for
// k < 1, k beyond the list's layers, a span not >= 0 or no points.
M2DMotifLayer genPow(M2DMotifList* ML, int k, double span, M2DMotif points);
// Presence, content and weight of every motif of layers 2 to K (those
// beyond the list's layers read as empty); answers the list.
M2DMotifList weightedGenMotifList(int paradigm, int group, int K, double epsilon, M2DMotifList ML);
// The distinct points in first-seen order, each with the summed weight of
// the motifs of layers 2 to K it lies in.
M2DWeightList arcolWeightList(int paradigm, int group, int K, double epsilon, M2DMotif points,
                              M2DMotifList ML);

// Motifs per layer before any is made: counts[k] for k = 0..K (counts[0] is
// 0) is what genPow(k) would make of these points with this span, saturating
// at UINT64_MAX. Nothing is written for K < 0.
void M2D_motifCounts(int K, double span, M2DMotif points, std::uint64_t* counts);
// The list gets `length` layers: new ones empty, dropped ones freed; the
// cached cardinality is lowered to at most length - 1 (0 for no layer).
void M2D_resizeMotifList(M2DMotifList* ML, std::uint64_t length);

// --- building blocks ------------------------------------------------------

// 1 if a > b, -1 if a < b, else 0.
int sig(double a, double b);
M2DPoint diff(double pE, double pH, double qE, double qH);
M2DPoint add(double pE, double pH, double qE, double qH);
// H' = 2 axis - H, order kept.
M2DMotif inversion(double axis, M2DMotif m);
// About the first point's pitch.
M2DMotif initinversion(M2DMotif m);
// Reversed, E' = 2 axis - E.
M2DMotif retrograde(double axis, M2DMotif m);
// About the last point's onset.
M2DMotif midretrograde(M2DMotif m);
// The first index at or after start of a point equal to (E, H); the length
// when there is none; -1 for a start outside the points.
std::int64_t ptMemberNumber(int start, double E, double H, M2DMotif list);
bool ptIndexMember(int start, double E, double H, M2DMotif list);
// a's points occur among b's in the same order (true for an empty a).
bool compMember(M2DMotif a, M2DMotif b);
// Repeated points dropped (first occurrences kept, in order), in place.
M2DMotif M2D_clean(M2DMotif list);
// Adds the weight to the first entry of equal E and H, else appends.
M2DWeightList M2D_ExtWeightPoint(M2DWeightPoint* array, std::uint64_t count, M2DWeightPoint point);
// M2D_ExtWeightPoint for each entry of other (which must not lie in array).
M2DWeightList M2D_ExtWeightList(M2DWeightPoint* array, std::uint64_t count,
                                const M2DWeightPoint* other, std::uint64_t n);
// n empty weight lists.
M2DWeightListArray M2D_WeightDistributor(void* unused, std::uint64_t n);
// Lists 1 to n - 1 merged into list 0; an empty list for no list.
M2DWeightList M2D_UniDistributor(M2DWeightList* lists, std::uint64_t n);
// n empty lists merged: an empty list.
M2DWeightList BigArcolWeightList(void* unused, std::uint64_t n);
M2DMotif PtList(double E, double H);
// Inserts a motif of at least one point in front; else the array as it was.
M2DMotifLayer preMotif(M2DMotif* array, std::uint64_t count, M2DMotif m);
// P with q inserted by onset; an empty motif when P is empty, q shares an
// onset with P, or the onsets would exceed the span.
M2DMotif insPoint(const M2DPoint* q, double span, M2DMotif P);
// Without the first point (presence, content and weight kept); zeros below
// two points.
M2DMotif restList(M2DMotif m);
M2DMotifLayer genMotifLayer(M2DMotifList* ML, int k);
double M2D_ptNorm(double x, double y);
double M2D_ptsqrtNorm(double x, double y);
// The mean of E^2 + H^2; 0 without points.
double compNorm(M2DMotif m);
// (-mean E, -mean H); (0, 0) without points.
M2DPoint minDist(M2DMotif m);
// The n - 1 contour signs sig(H[i + 1], H[i]); empty below two points.
M2DSignList diaGestalt(M2DMotif m);
// n - 1 pairs (atan of a step's slope, the next step's length over its own;
// -1 for the last); empty below two points.
M2DMotif elastGestalt(M2DMotif m);
// The squared distance between the centred motifs: what is left of b - a
// after the best translation; infinite for lengths that differ.
double rigiDist(M2DMotif a, M2DMotif b);
// epsilon > the least summed squared contour difference over the group's
// forms of a, divided by the number of points.
bool diastemParadigm(int group, double epsilon, M2DMotif a, M2DMotif b);
// The least mean squared elastic-gestalt difference < epsilon.
bool elastParadigm(int group, double epsilon, M2DMotif a, M2DMotif b);
// The least rigiDist < epsilon.
bool rigidParadigm(int group, double epsilon, M2DMotif a, M2DMotif b);
bool epsilonRelation(int paradigm, int group, double epsilon, M2DMotif a, M2DMotif b);
// Entries x with m related to x; entries x with m among x's points.
// Both saturate at INT32_MAX.
std::int32_t EpsiCount(const M2DMotif* array, std::uint64_t count, int paradigm, int group,
                       double epsilon, M2DMotif m);
std::int32_t countSubmotifs(const M2DMotif* array, std::uint64_t count, M2DMotif m);
// 2^(c - k) times the supersets in layer k of m's relatives in its layer c.
double l_presence(int paradigm, int group, int k, double epsilon, M2DMotif m, M2DMotifList ML);
// 2^(k - c) times the relatives in layer k of m's sub-motifs there.
double l_content(int paradigm, int group, int k, double epsilon, M2DMotif m, M2DMotifList ML);
// m with presence, content and weight set (0 below two points).
M2DMotif weightedMotif(int paradigm, int group, int K, double epsilon, M2DMotif m, M2DMotifList ML);
// Adds the motif's weight to the first entry of each of its points; a point
// the array lacks is skipped.
void mergeMotif(M2DWeightPoint* array, std::uint64_t count, M2DMotif m);
void mergeArcolWeightList(M2DWeightPoint* array, std::uint64_t count, const M2DMotif* motifs,
                          std::uint64_t n);
// The distinct points, weight 0 (the list itself is left as it is).
M2DWeightList defaultList(M2DMotif points);

// Free the record's arrays (a motif its points, a layer its motifs, a list
// its layers, a list array its lists) and leave it empty; null is ignored.
void releaseM2DMotif(M2DMotif* m);
void releaseM2DMotifLayer(M2DMotifLayer* layer);
void releaseM2DMotifList(M2DMotifList* ML);
void releaseM2DWeightList(M2DWeightList* list);
void releaseM2DWeightListArray(M2DWeightListArray* lists);
void releaseM2DSignList(M2DSignList* signs);
}
