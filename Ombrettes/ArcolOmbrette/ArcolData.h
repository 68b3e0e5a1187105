#pragma once
// The melodic plug-in's work without windows: the point list of the found
// notes, the settings' bounds, and the motif and weight lists stored in the
// plug-in data. Stored lists come from documents, so reading checks them:
// a layer that genPow could not have made is dropped with those above it,
// and what was dropped is logged. Names are looked up at every level below
// the data, as the plug-in data's other values are.

#include <cstdint>
#include <optional>
#include <string>

#include "Frameworks/OmbrinoAnalysis/MelodicOwners.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/GenericForm.h"

namespace arcol {

// K above this is refused: the layers' counts are 32-bit throughout.
inline constexpr int kMaxCardinality = 64;
// What writeMotifList may store: 4 + 3k predicates per motif of k points.
inline constexpr std::uint64_t kStoredPredicateLimit = 10'000'000;

// The motif-list predicates of a motif of k points.
constexpr std::uint64_t storedPredicatesPerMotif(int k) { return 4 + 3 * std::uint64_t(k); }

// Why these settings make no motif list, or nothing: K outside 0 to
// kMaxCardinality, a span not finite, or layers 1 to K (counted before any
// is made) storing more than kStoredPredicateLimit predicates; the message
// names the first layer past the limit, its count and the limit.
std::optional<std::string> motifSettingsError(int K, double span, M2DMotif points);
// Why the weighting cannot run, or nothing: a neighbourhood not finite.
std::optional<std::string> neighbourhoodError(double epsilon);

// One point per found predicate with both an "E" and an "H" (their double
// values); the others leave the found list.
M2DMotifOwner makePointList(CompoundPredicate* found);

// Makes the lists and values the writers add.
struct Forms {
  GenericForm& list;
  GenericForm& value;
};

// The value predicate of that name below data, or a new one appended to
// parent.
GenericPredicate& valueNamed(CompoundPredicate& data, CompoundPredicate& parent, const char* name,
                             const Forms& forms);

// "List of Melodic Motifs" below data: layers, cache span and cardinality,
// weights as presence × content. No list or no layer reads as an empty list.
struct StoredMotifList {
  M2DMotifListOwner list;
  std::string spanText;  // "ML Span" as stored; empty without one
};
StoredMotifList readMotifList(const CompoundPredicate* data);
// Writes the list into "List of Melodic Motifs" below data (appended to
// parent when missing), reusing the stored predicates by position and
// removing those beyond the list.
void writeMotifList(CompoundPredicate& data, CompoundPredicate& parent, const M2DMotifList& list,
                    const Forms& forms);

// "ArcolWeight List" below data; an empty list without one. Entries whose
// values are not finite are dropped, logged.
M2DWeightListOwner readWeightList(const CompoundPredicate* data);
void writeWeightList(CompoundPredicate& data, CompoundPredicate& parent, const M2DWeightList& list,
                     const Forms& forms);

}  // namespace arcol
