/*
 * Measures how strongly a melody is tied together by its motifs, in two stages. symmetrien
 * flattens the motif lists into relations, turns the distinct motifs into sets of tone indices,
 * and derives from their complex the support, the remaining tones and the share of covered tone
 * triples. calculateAlleMotivBahnen then joins related motifs into orbits, kept per tone count,
 * and reads the relations gathered by symmetrien, so it has to run after it. The counting, rate
 * and formatting methods only read those orbits. Setting another motif list discards all results.
 */
#include "Figurel/PMA.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "Figurel/ComplementAddition.h"
#include "Figurel/ContainerCountComparing.h"
#include "Figurel/Coordinates.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Null.h"

using figurel::Int128;
using ns::Ref;

NS_REGISTER_CLASS_WITH(PMA, TovanAnalyse, 0, [](ns::Class& c) {
  NS_OPERATION(c, "symmetrien", &PMA::symmetrien);
  NS_OPERATION(c, "calculateAlleMotivBahnen", &PMA::calculateAlleMotivBahnen);
  NS_OPERATION(c, "symmetrieRate", &PMA::symmetrieRate);
  // alleMotivBahnenArraysSetToArray reaches this method through its registered name, so the two
  // spellings must stay the same.
  NS_OPERATION(c, "ehToArrayForMotif:", &PMA::ehToArrayForMotif);
  NS_CLASS_OPERATION(c, "n:overK:", &PMA::nOverK);
})

PMA::PMA() { cleanUp(); }

void PMA::setMotiveListe(ns::Array* lists) {
  // Setting the same list again keeps the results. For another list cleanUp must come before the
  // assignment, because it also clears motiveListe_ and would drop the new list.
  if (lists == motiveListe_.get()) return;
  cleanUp();
  motiveListe_ = lists;
}

void PMA::cleanUp() {
  alleMotivpaare_ = ns::Array::mutableArray();
  alleMotivBahnenArrays_ = ns::Array::mutableArray();
  alleMotivBahnenDictionaries_ = ns::Array::mutableArray();
  alleSelbstTransformationen_ = ns::Dictionary::mutableDictionary();
  alleMotive_ = ns::Set::mutableSet();
  motiveListe_ = nullptr;
  komponentenAnalyse_ = nullptr;
  traeger_ = ns::Set::mutableSet();
  traegerRest_ = ns::Set::mutableSet();
  symmetrieRate_ = 0.0;
  dreierMengenAnzahl_ = 0;
}

void PMA::symmetrien() {
  Ref<Melodie> original(originalMelodie());
  // Without a melody the work goes on with zero tones, which ends in a rate of 1.
  if (!original) original = Melodie::emptyMelodie();
  const std::int64_t n = original->count();

  alleMotivpaare_ = ns::Array::mutableArray();
  if (motiveListe_)
    for (const auto& list : *motiveListe_) {
      const auto* relations = ns::as<ns::Array>(list.get());
      if (!relations)
        ns::Exception::raise(ns::InvalidArgumentException,
                             "a motif list holds " + list->className());
      for (const auto& r : *relations) {
        // This check is what allows the unchecked casts to MotivRelation further down and in
        // calculateAlleMotivBahnen.
        if (!ns::as<MotivRelation>(r.get()))
          ns::Exception::raise(ns::InvalidArgumentException,
                               "a motif list holds " + r->className());
        alleMotivpaare_->addObject(r.get());
      }
    }
  // Being a set, it holds equal melodies once, so a motif that occurs in many relations gives one
  // index set below.
  alleMotive_ = ns::Set::mutableSet();
  for (const auto& r : *alleMotivpaare_) {
    const auto* relation = static_cast<MotivRelation*>(r.get());
    alleMotive_->addObject(relation->urbild());
    alleMotive_->addObject(relation->bild());
  }
  ns::log::info("AlleMotive fertig.");

  std::vector<Ref<ns::Object>> sets;
  for (const auto& m : *alleMotive_)
    sets.emplace_back(original->setOfIndicesForTones(static_cast<Melodie*>(m.get())->tones()));
  std::stable_sort(sets.begin(), sets.end(),
                   [](const Ref<ns::Object>& a, const Ref<ns::Object>& b) {
                     return figurel::countCompare(*a, *b) < 0;
                   });
  komponentenAnalyse_ = ns::make<KomponentenAnalyse>();
  // Tones of another melody are one vertex beyond the melody's own.
  komponentenAnalyse_->setNotFoundVertex(n);
  komponentenAnalyse_->setProKomplex(ns::make<ns::Array>(std::move(sets), true).get());
  ns::log::info("ProKomplex fertig.");
  komponentenAnalyse_->calculateReduzierterKomplex();
  ns::log::info("SimplizialProKomplex fertig.");
  komponentenAnalyse_->calculateSignature();
  ns::log::info("Signature fertig.");
  komponentenAnalyse_->berechneKomponenten();
  ns::log::info("Komponenten fertig.");

  traeger_ = figurel::support(*komponentenAnalyse_->simplizialProKomplex());
  ns::log::info("Traeger fertig.");
  // Holds the indices 0 to n - 1 only, so the extra vertex n, which may be in the support, cannot
  // turn up among the remaining tones.
  auto all = ns::Set::mutableSet();
  for (std::int64_t i = 0; i < n; ++i) all->addObject(ns::Number::withLongLong(i).get());
  traegerRest_ = figurel::complement(*all, *traeger_);
  ns::log::info("Resttoene fertig.");
  const std::int64_t triples = calculateDreiermengenAnzahl(n);
  // Only the stored number is capped at the 32-bit maximum; the rate below uses the full count.
  dreierMengenAnzahl_ = static_cast<std::int32_t>(
      std::min<std::int64_t>(triples, std::numeric_limits<std::int32_t>::max()));
  ns::log::info("DreiermengenAnzahl fertig.");

  // Divides by C(n, 3): for five tones with the single facet {0, 1, 2, 3} that is 4 / 10 = 0.4.
  // Fewer than three tones have no triple, and the rate is set to 1 instead of dividing by zero.
  // The product is formed in 128 bits because it passes 64 bits from about 2.1 million tones on.
  symmetrieRate_ =
      n < 3 ? 1.0
            : static_cast<double>(triples) / static_cast<double>(Int128{n} * (n - 1) * (n - 2) / 6);
}

// Distinct triples {a < b < c} inside some facet, counted without listing
// them: for each lowest tone a, the row of every b collects the facets
// holding both as one bit mask, and the bits above b are the triples' c.
// Work and memory grow with the facets' pairs, not their triples.
std::int64_t PMA::calculateDreiermengenAnzahl(std::int64_t toneCount) const {
  // Example with five tones and the facets {0, 1, 2, 3} and {1, 2, 3, 4}: lowest tone 0 gives 3
  // triples, tone 1 gives 3 and tone 2 gives 1, together 7. The shared triple {1, 2, 3} counts
  // once, because both masks are merged into one row before the bits are counted.
  const ns::Array* facets =
      komponentenAnalyse_ ? komponentenAnalyse_->simplizialProKomplex() : nullptr;
  if (!facets || toneCount < 3) return 0;
  const auto n = static_cast<std::size_t>(toneCount);
  // Rounds up to whole 64-bit words: 64 tones need one word, 65 need two.
  const std::size_t words = (n + 63) / 64;
  std::vector<std::vector<std::size_t>> members;  // per facet, sorted tone numbers
  std::vector<std::uint64_t> masks;               // per facet, words bits
  std::vector<std::vector<std::size_t>> facetsOf(n);
  for (std::size_t f = 0; f < facets->count(); ++f) {
    std::vector<std::size_t> tones;
    for (const auto& m : figurel::setAt(*facets, f)) {
      const auto* number = ns::as<ns::Number>(m.get());
      if (!number || number->isReal()) continue;
      const std::int64_t t = number->longLongValue();
      // The not-found index is no tone of the melody.
      if (t >= 0 && t < toneCount) tones.push_back(static_cast<std::size_t>(t));
    }
    // Duplicates must go before the size test, which asks for three different tones, and before
    // facetsOf is filled, which should name a facet once per tone.
    std::sort(tones.begin(), tones.end());
    tones.erase(std::unique(tones.begin(), tones.end()), tones.end());
    if (tones.size() < 3) continue;
    // Numbers only the facets that are kept, so it can lag behind f; masks, members and facetsOf
    // all use this number.
    const std::size_t index = members.size();
    masks.resize(masks.size() + words);
    for (std::size_t t : tones) {
      masks[index * words + t / 64] |= std::uint64_t{1} << (t % 64);
      facetsOf[t].push_back(index);
    }
    members.push_back(std::move(tones));
  }
  // One row per b, shared by all rounds of a. Every row has to be zero again when the next a
  // begins.
  std::vector<std::uint64_t> rows(n * words);
  std::vector<std::size_t> touched;
  std::int64_t count = 0;
  for (std::size_t a = 0; a < n; ++a) {
    for (std::size_t f : facetsOf[a])
      for (std::size_t b : members[f]) {
        if (b <= a) continue;
        std::uint64_t* row = &rows[b * words];
        // A merged row is never zero, since each mask added to it contains b itself. A zero row
        // therefore means that b is new in this round, and it enters touched just once.
        if (std::none_of(row, row + words, [](std::uint64_t w) { return w != 0; }))
          touched.push_back(b);
        for (std::size_t w = 0; w < words; ++w) row[w] |= masks[f * words + w];
      }
    for (std::size_t b : touched) {
      std::uint64_t* row = &rows[b * words];
      // Only the c above b.
      for (std::size_t w = 0; w < b / 64; ++w) row[w] = 0;
      // Clears the bits up to and including b within its own word; for b = 5 the bits from 6 on
      // remain. Bit 63 is handled apart because a shift by 64 is undefined.
      row[b / 64] &= b % 64 == 63 ? 0 : ~std::uint64_t{0} << (b % 64 + 1);
      // Counts and clears in one pass, which restores the zero rows the next round relies on.
      for (std::size_t w = 0; w < words; ++w) {
        count += std::popcount(row[w]);
        row[w] = 0;
      }
    }
    touched.clear();
  }
  return count;
}

// ---- orbits

void PMA::calculateAlleMotivBahnen() {
  // Starts from empty results, so a repeated call does not pile up orbits or self-transformations.
  alleMotivBahnenArrays_ = ns::Array::mutableArray();
  alleMotivBahnenDictionaries_ = ns::Array::mutableArray();
  alleSelbstTransformationen_ = ns::Dictionary::mutableDictionary();
  constexpr std::size_t pack = 20;
  ns::log::info("calculateAlleMotivBahnen:MotivRelation count " +
                std::to_string(alleMotivpaare_->count()) + " in packs of " + std::to_string(pack) +
                ":");
  auto counts = ns::Array::mutableArray(pack);
  for (const auto& r : *alleMotivpaare_) {
    auto* relation = static_cast<MotivRelation*>(r.get());
    const std::int64_t n = relation->count();
    counts->addObject(ns::Number::withLongLong(n).get());
    if (counts->count() == pack) {
      ns::log::info(counts->description());
      counts = ns::Array::mutableArray(pack);
    }
    // Both limits are inclusive. Smaller motifs still enter the orbits as sub-motifs of larger
    // ones, down to the minimum length.
    if (n < minBahnenLength_ || n > maxBahnenLength_) continue;
    addMotivRelationToBahnenWithCount(relation, static_cast<std::int32_t>(n));
  }
  ns::log::info("calculateAlleMotivBahnen fertig");
}

void PMA::addMotivRelationToBahnenWithCount(MotivRelation* relation, std::int32_t n) {
  NS_PARAMETER_ASSERT(relation && n >= 0);
  // The position in both lists is the tone count, so every bucket from 0 to n must exist, even if
  // it stays empty. The array lists the orbits; the dictionary leads from a motif to its orbit.
  while (alleMotivBahnenArrays_->count() <= static_cast<std::size_t>(n)) {
    alleMotivBahnenArrays_->addObject(ns::Array::mutableArray().get());
    alleMotivBahnenDictionaries_->addObject(ns::Dictionary::mutableDictionary().get());
  }
  Melodie* u = relation->urbild();
  Melodie* b = relation->bild();
  // A motif carried onto itself is recorded under that motif and still goes through the orbit
  // step, where it forms an orbit of one if it has none yet.
  if (u->isEqual(b)) {
    auto* list = ns::as<ns::Array>(alleSelbstTransformationen_->objectForKey(u));
    if (!list) {
      auto made = ns::Array::mutableArray();
      alleSelbstTransformationen_->setObjectForKey(made.get(), u);
      list = made.get();
    }
    list->addObject(relation);
  }
  auto* orbits = static_cast<ns::Array*>(alleMotivBahnenArrays_->objectAtIndex(n));
  auto* orbitOf = static_cast<ns::Dictionary*>(alleMotivBahnenDictionaries_->objectAtIndex(n));
  // Held by reference because repointing the dictionary and removing the list entry below give up
  // the other holds on an absorbed orbit.
  Ref<ns::Set> ou(static_cast<ns::Set*>(orbitOf->objectForKey(u)));
  Ref<ns::Set> ob(static_cast<ns::Set*>(orbitOf->objectForKey(b)));
  if (ou && ob) {
    // Motifs that already share an orbit end here, without a descent to their sub-motifs, which
    // cuts repeated recursion short.
    if (ou == ob) return;
    // The relation links two orbits, so the bild's is absorbed: with {A, B} and {C, D}, a relation
    // from B to C leaves {A, B, C, D}. Each moved motif must be repointed, or later relations
    // would extend an orbit that is no longer listed.
    for (const auto& m : ob->members()) {
      ou->addObject(m.get());
      orbitOf->setObjectForKey(ou.get(), m.get());
    }
    orbits->removeObjectAtIndex(orbits->indexOfObjectIdenticalTo(ob.get()));
  } else if (ou) {
    ou->addObject(b);
    orbitOf->setObjectForKey(ou.get(), b);
  } else if (ob) {
    ob->addObject(u);
    orbitOf->setObjectForKey(ob.get(), u);
  } else {
    auto orbit = ns::Set::mutableSet();
    orbit->addObject(u);
    orbit->addObject(b);
    orbits->addObject(orbit.get());
    orbitOf->setObjectForKey(orbit.get(), u);
    orbitOf->setObjectForKey(orbit.get(), b);
  }
  // Sub-motifs pair tone by tone, which needs both motifs at the full size.
  if (n <= minBahnenLength_ || u->count() != n || b->count() != n) return;
  auto without = [](const Melodie& m, std::int32_t c) {
    std::vector<Ref<ns::Object>> tones;
    for (std::int32_t i = 0; i < m.count(); ++i)
      if (i != c) tones.emplace_back(m.tonAt(i));
    return Melodie::melodieWithTones(ns::make<ns::Array>(std::move(tones)).get());
  };
  for (std::int32_t c = 0; c < n; ++c) {
    // Dropping partners keeps the remaining tones paired under the same transformation. With n = 4
    // in a retrograde form, leaving out tone 0 of the urbild leaves out tone 3 of the bild.
    const std::int32_t partner = relation->isRetrograde() ? n - 1 - c : c;
    auto sub = MotivRelation::motivRelationWithUrbildBildTransformation(
        without(*u, c).get(), without(*b, partner).get(), relation->transformation());
    // Goes down one tone at a time until the minimum length stops it, so related motifs also
    // relate their sub-motifs.
    addMotivRelationToBahnenWithCount(sub.get(), n - 1);
  }
}

ns::Array* PMA::bucket(std::int32_t count) const {
  if (count < 0 || static_cast<std::size_t>(count) >= alleMotivBahnenArrays_->count())
    return nullptr;
  return static_cast<ns::Array*>(alleMotivBahnenArrays_->objectAtIndex(count));
}

Ref<ns::Array> PMA::bahnenForToneCount(std::int32_t count) const {
  ns::Array* b = bucket(count);
  // Hands out the live bucket, not a copy, so changing the answer changes the analysis. A tone
  // count without a bucket gives a new empty list.
  return b ? Ref<ns::Array>(b) : ns::make<ns::Array>();
}

std::int32_t PMA::numberOfBahnenForToneCount(std::int32_t count) const {
  const ns::Array* b = bucket(count);
  return b ? static_cast<std::int32_t>(b->count()) : 0;
}

std::int32_t PMA::sumOfBahnLengthsForToneCount(std::int32_t count) const {
  const ns::Array* b = bucket(count);
  // Summed in 64 bits and capped at the end, so a large total cannot wrap around.
  std::int64_t sum = 0;
  if (b)
    for (const auto& orbit : *b)
      sum += static_cast<std::int64_t>(static_cast<ns::Set*>(orbit.get())->count());
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
}

namespace {

constexpr std::int64_t kSaturated = std::numeric_limits<std::int64_t>::max();

// C(n, k) for n >= 0 and 0 <= k <= n, or none when it leaves 64 bits. On the
// smaller side of the symmetry every step grows, so the first step out of
// range settles it.
std::optional<std::int64_t> binomial(std::int64_t n, std::int64_t k) {
  k = std::min(k, n - k);
  Int128 r = 1;
  for (std::int64_t i = 0; i < k; ++i) {
    // The division leaves no remainder, since r is a binomial coefficient after each step: C(10,
    // 8) becomes C(10, 2), with r = 10 and then 90 / 2 = 45.
    r = r * (n - i) / (i + 1);
    if (r > kSaturated) return std::nullopt;
  }
  return static_cast<std::int64_t>(r);
}

}  // namespace

std::int64_t PMA::nOverK(std::int32_t n, std::int32_t k) {
  if (k <= 0) return 1;
  if (n >= 0) {
    if (k > n) return 0;
    return binomial(n, k).value_or(kSaturated);
  }
  // C(n, k) = (-1)^k C(k - n - 1, k) for negative n.
  const auto magnitude = binomial(std::int64_t{k} - n - 1, k);
  if (!magnitude) return kSaturated;
  return k % 2 ? -*magnitude : *magnitude;
}

double PMA::nOverKAsReal(std::int32_t n, std::int32_t k) {
  const std::int64_t exact = nOverK(n, k);
  // The largest 64-bit value marks a result out of range; the coefficient is then approximated
  // through logarithms of the gamma function.
  if (exact != kSaturated) return static_cast<double>(exact);
  return std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0));
}

double PMA::motivicClassRateForToneCount(std::int32_t count) const {
  const Melodie* original = originalMelodie();
  const std::int32_t n = original ? static_cast<std::int32_t>(original->count()) : 0;
  // An orbit of m motifs saves m - 1 classes, and a motif in no orbit counts as a class of its
  // own. With five tones and count 3 there are 10 possible motifs; orbits of 3 and 2 give 5 - 2 =
  // 3, so the rate is 1 - 3 / 10 = 0.7.
  const double classes =
      static_cast<double>(sumOfBahnLengthsForToneCount(count)) - numberOfBahnenForToneCount(count);
  return 1.0 - classes / nOverKAsReal(n, count);
}

Ref<ns::Array> PMA::motivicClassRatesForMinimalToneCountMaximalToneCount(
    std::int32_t minimal, std::int32_t maximal) const {
  const auto buckets = static_cast<std::int64_t>(alleMotivBahnenArrays_->count());
  // End is exclusive. With six buckets a maximum of 4 stops after bucket 4, while 0, a negative
  // value or 9 runs through bucket 5. The sum is widened so that the largest 32-bit maximum cannot
  // overflow.
  const std::int64_t end =
      maximal > 0 && std::int64_t{maximal} + 1 <= buckets ? std::int64_t{maximal} + 1 : buckets;
  auto rates = ns::Array::mutableArray();
  for (std::int64_t k = std::max<std::int32_t>(minimal, 0); k < end; ++k)
    rates->addObject(
        ns::Number::withDouble(motivicClassRateForToneCount(static_cast<std::int32_t>(k))).get());
  return rates;
}

Ref<ns::Array> PMA::alleMotivBahnenArraysFormatWithFormatterSelector(
    ns::Object* formatter, std::string_view selector) const {
  NS_PARAMETER_ASSERT(formatter);
  auto out = ns::Array::mutableArray();
  for (const auto& b : *alleMotivBahnenArrays_) {
    auto bucketOut = ns::Array::mutableArray();
    for (const auto& orbit : *static_cast<ns::Array*>(b.get())) {
      std::vector<Ref<ns::Object>> motifs = static_cast<ns::Set*>(orbit.get())->members();
      // Orders a copy of the orbit's members by eCompare, so the output does not hang on the set's
      // own order.
      std::stable_sort(
          motifs.begin(), motifs.end(), [](const Ref<ns::Object>& x, const Ref<ns::Object>& y) {
            return static_cast<Melodie*>(x.get())->eCompare(*static_cast<Melodie*>(y.get())) < 0;
          });
      auto orbitOut = ns::Array::mutableArray(motifs.size());
      for (const auto& m : motifs) {
        Ref<ns::Object> r = formatter->perform(selector, {m});
        // A missing answer is replaced by the null object, so each motif keeps its place in the
        // orbit's list.
        orbitOut->addObject(r ? r.get() : ns::Null::null());
      }
      bucketOut->addObject(orbitOut.get());
    }
    out->addObject(bucketOut.get());
  }
  return out;
}

Ref<ns::Array> PMA::alleMotivBahnenArraysSetToArray() {
  return alleMotivBahnenArraysFormatWithFormatterSelector(this, "ehToArrayForMotif:");
}

Ref<ns::Array> PMA::ehToArrayForMotif(Melodie* motif) const {
  // Gives one [e, h] pair of decimal texts per tone in the motif's order; without a motif the list
  // stays empty.
  auto pairs = ns::Array::mutableArray();
  if (motif)
    for (std::int64_t i = 0; i < motif->count(); ++i) {
      const EHTon* t = motif->tonAt(i);
      pairs->addObject(ns::Array::with({Ref<ns::Object>(ns::String::with(std::to_string(t->e()))),
                                        Ref<ns::Object>(ns::String::with(std::to_string(t->h())))})
                           .get());
    }
  return pairs;
}
