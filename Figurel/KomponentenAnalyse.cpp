/*
 * Reduces a list of vertex sets to the maximal ones and derives from these facets a size count,
 * the connected components and the homology. The reduction has to come first, since the other
 * steps read simplizialProKomplex_ and treat an unset one as empty. Homology is computed on
 * demand: homologyProgramOutput runs either a configured program or the built-in calculation and
 * caches the text, and the getters after it call it first for the results it leaves behind.
 */
#include "Figurel/KomponentenAnalyse.h"

#include <algorithm>

#include "Figurel/ComplementAddition.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"

using ns::Ref;

NS_REGISTER_CLASS_WITH(KomponentenAnalyse, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "proKomplex", &KomponentenAnalyse::proKomplex);
  NS_OPERATION(c, "simplizialProKomplex", &KomponentenAnalyse::simplizialProKomplex);
  NS_OPERATION(c, "komponenten", &KomponentenAnalyse::komponenten);
  NS_OPERATION(c, "signature", &KomponentenAnalyse::signature);
  NS_OPERATION(c, "simplizialProKomplexSetToArray",
               &KomponentenAnalyse::simplizialProKomplexSetToArray);
  NS_OPERATION(c, "homologyProgramOutput", &KomponentenAnalyse::homologyProgramOutput);
  NS_OPERATION(c, "homologyProgramHost", &KomponentenAnalyse::homologyProgramHost);
  NS_OPERATION(c, "setHomologyProgramHost:", &KomponentenAnalyse::setHomologyProgramHost);
  NS_OPERATION(c, "homologyProgramExecutable", &KomponentenAnalyse::homologyProgramExecutable);
  NS_OPERATION(c,
               "setHomologyProgramExecutable:", &KomponentenAnalyse::setHomologyProgramExecutable);
})

Ref<ns::Array> KomponentenAnalyse::simplizialProKomplexSetToArray() const {
  // Without a complex the result is an empty array, not null.
  auto out = ns::Array::mutableArray();
  if (simplizialProKomplex_)
    for (std::size_t i = 0; i < simplizialProKomplex_->count(); ++i)
      out->addObject(figurel::setAt(*simplizialProKomplex_, i).allObjects().get());
  return out;
}

// Takes the largest remaining set as a facet and drops the sets it contains, duplicates included,
// until none remain. From {4}, {1,2}, {1,2,3}, {2,3} the facets are {1,2,3}, then {4}. They end up
// in descending order of size, which calculateSignature relies on.
void KomponentenAnalyse::calculateReduzierterKomplex() {
  std::vector<Ref<ns::Object>> work =
      proKomplex_ ? proKomplex_->items() : std::vector<Ref<ns::Object>>{};
  // The comparator below casts without checking, so a member that is not a set has to be rejected
  // before the sort.
  for (const auto& o : work)
    if (!ns::as<ns::Set>(o.get()))
      ns::Exception::raise(ns::InternalInconsistencyException, "reduzierterKomplex");
  std::stable_sort(
      work.begin(), work.end(), [](const Ref<ns::Object>& a, const Ref<ns::Object>& b) {
        return static_cast<ns::Set*>(a.get())->count() < static_cast<ns::Set*>(b.get())->count();
      });
  auto facets = ns::Array::mutableArray();
  Ref<ns::Array> rest = ns::make<ns::Array>(std::move(work), true);
  while (rest->count() > 0) {
    // Holds its own reference because the set is removed from the array two lines on and still
    // used after that.
    Ref<ns::Set> largest(static_cast<ns::Set*>(rest->lastObject()));
    facets->addObject(largest.get());
    rest->removeLastObject();
    rest = teilmengenInverse(*largest, *rest, true);
  }
  simplizialProKomplex_ = facets;
}

// Entry k becomes the number of facets with k elements. The walk runs backwards, from small to
// large, and writes a count once a larger size turns up, with zeros for the sizes skipped. Facets
// of sizes 3, 1, 1 give 0, 2, 0, 1; no facets give an empty array.
void KomponentenAnalyse::calculateSignature() {
  auto signature = ns::Array::mutableArray();
  const ns::Array* facets = simplizialProKomplex_.get();
  if (facets && facets->count() > 0) {
    std::size_t size = 0, countOfSize = 0;
    for (std::size_t i = facets->count(); i-- > 0;) {
      const std::size_t c = figurel::setAt(*facets, i).count();
      if (c > size) {
        signature->addObject(
            ns::Number::withLongLong(static_cast<std::int64_t>(countOfSize)).get());
        for (std::size_t z = size + 1; z < c; ++z)
          signature->addObject(ns::Number::withLongLong(0).get());
        size = c;
        countOfSize = 0;
      }
      ++countOfSize;
    }
    signature->addObject(ns::Number::withLongLong(static_cast<std::int64_t>(countOfSize)).get());
  }
  signature_ = signature;
}

// Each component is the union of its facets' vertices, not a list of the facets.
void KomponentenAnalyse::berechneKomponenten() {
  auto components = ns::Array::mutableArray();
  Ref<ns::Array> rest = simplizialProKomplex_ ? ns::make<ns::Array>(simplizialProKomplex_->items())
                                              : ns::make<ns::Array>();
  while (rest->count() > 0) {
    Ref<ns::Array> split = komponenteAndRest(*rest);
    components->addObject(split->objectAtIndex(0));
    rest = static_cast<ns::Array*>(split->objectAtIndex(1));
  }
  komponenten_ = components;
}

Ref<ns::Array> KomponentenAnalyse::teilmengenInverse(const ns::Set& set, const ns::Array& sets,
                                                     bool inverse) {
  auto out = ns::Array::mutableArray();
  for (std::size_t i = 0; i < sets.count(); ++i) {
    const ns::Set& x = figurel::setAt(sets, i);
    // With inverse true the sets not contained in the given set are kept, with false the contained
    // ones; their order stays the same.
    if (figurel::isSupersetOfSet(set, x) != inverse) out->addObject(const_cast<ns::Set*>(&x));
  }
  return out;
}

// Answers a pair: at index 0 the sets sharing an element with the given set, at index 1 the
// others. An empty set is always among the others.
Ref<ns::Array> KomponentenAnalyse::schnittmengen(const ns::Set& set, const ns::Array& sets) {
  auto meeting = ns::Array::mutableArray();
  auto others = ns::Array::mutableArray();
  for (std::size_t i = 0; i < sets.count(); ++i) {
    const ns::Set& x = figurel::setAt(sets, i);
    const bool meets = std::any_of(
        x.begin(), x.end(), [&](const Ref<ns::Object>& m) { return set.containsObject(m.get()); });
    (meets ? meeting : others)->addObject(const_cast<ns::Set*>(&x));
  }
  return ns::Array::with({Ref<ns::Object>(meeting), Ref<ns::Object>(others)});
}

// Grows a vertex set from the last set until no remaining set meets it, and answers it with the
// sets left over. For {1,2}, {5,6}, {2,3}, {3,4} it starts with {3,4}, absorbs {2,3}, then {1,2},
// and leaves {5,6}.
Ref<ns::Array> KomponentenAnalyse::komponenteAndRest(const ns::Array& sets) {
  auto component = ns::Set::mutableSet();
  Ref<ns::Array> rest = ns::make<ns::Array>(sets.items());
  if (rest->count() > 0) {
    for (const auto& m : figurel::setAt(sets, sets.count() - 1)) component->addObject(m.get());
    while (rest->count() > 0) {
      Ref<ns::Array> split = schnittmengen(*component, *rest);
      const auto* meeting = static_cast<ns::Array*>(split->objectAtIndex(0));
      if (meeting->count() == 0) break;
      for (const auto& s : *meeting)
        for (const auto& m : *static_cast<ns::Set*>(s.get())) component->addObject(m.get());
      rest = static_cast<ns::Array*>(split->objectAtIndex(1));
    }
  }
  return ns::Array::with({Ref<ns::Object>(component), Ref<ns::Object>(rest)});
}

// ---- homology

Ref<ns::Array> KomponentenAnalyse::facetsOrNone() const {
  return simplizialProKomplex_ ? simplizialProKomplex_ : ns::make<ns::Array>();
}

// Replaces the number ns::NotFound in the facets by notFoundVertex_; a negative notFoundVertex_
// turns this off. The substitute should not already occur in such a facet, since a set would merge
// the two and the facet would lose a vertex.
Ref<ns::Array> KomponentenAnalyse::homologyFacets() const {
  Ref<ns::Array> facets = facetsOrNone();
  if (notFoundVertex_ < 0) return facets;
  const auto isNotFound = [](const Ref<ns::Object>& m) {
    const auto* n = ns::as<ns::Number>(m.get());
    return n && !n->isReal() && n->longLongValue() == static_cast<std::int64_t>(ns::NotFound);
  };
  auto mapped = ns::Array::mutableArray(facets->count());
  for (std::size_t i = 0; i < facets->count(); ++i) {
    const ns::Set& facet = figurel::setAt(*facets, i);
    if (std::none_of(facet.begin(), facet.end(), isNotFound)) {
      mapped->addObject(const_cast<ns::Set*>(&facet));
      continue;
    }
    auto replaced = ns::Set::mutableSet();
    for (const auto& m : facet)
      replaced->addObject(isNotFound(m) ? ns::Number::withLongLong(notFoundVertex_).get()
                                        : m.get());
    mapped->addObject(replaced.get());
  }
  return mapped;
}

ns::String* KomponentenAnalyse::reduzierterKomplexAsHomologyProgramInput() {
  // Built once from the mapped facets; later changes to them or to notFoundVertex_ show only after
  // the cache is cleared.
  if (!homologyInputCache_)
    homologyInputCache_ = HomologyCalculator::homologyProgramInputFromProKomplex(homologyFacets());
  return homologyInputCache_.get();
}

Ref<ns::String> KomponentenAnalyse::reduzierterKomplexAsStringWithFaceSeparator(
    ns::String* separator) const {
  // Uses the facets without the ns::NotFound replacement, unlike the program input, and builds the
  // text anew on each call.
  return HomologyCalculator::homologyProgramInputFromProKomplexFaceSeparator(facetsOrNone(),
                                                                             separator);
}

ns::String* KomponentenAnalyse::homologyProgramOutput() {
  if (homologyOutputCache_) return homologyOutputCache_.get();
  // A null or empty program name selects the built-in calculation. Only that branch fills
  // subKomplexAnalysisDictionary_, and its description then serves as the output text.
  const ns::String* program = homologyCalculator_->program();
  if (program && !program->str().empty()) {
    homologyOutputCache_ =
        homologyCalculator_->outputForInput(reduzierterKomplexAsHomologyProgramInput());
  } else {
    Ref<ns::Array> facets = homologyFacets();
    subKomplexAnalysisDictionary_ = HomologyCalculator::allHomologyInfoForProKomplex(facets);
    // The calculator's arrays answer for the whole complex, as after a program run.
    if (facets->count() > 0) homologyCalculator_->setArraysFromProKomplex(facets);
    homologyOutputCache_ = ns::String::with(subKomplexAnalysisDictionary_->description());
  }
  return homologyOutputCache_.get();
}

ns::Array* KomponentenAnalyse::homologyProgramFaces() {
  // Called for its side effect: it makes the calculator fill its arrays unless the output is
  // already cached.
  homologyProgramOutput();
  return homologyCalculator_->faces();
}

ns::Array* KomponentenAnalyse::homologyProgramHomologies() {
  homologyProgramOutput();
  return homologyCalculator_->homologies();
}

ns::Dictionary* KomponentenAnalyse::subKomplexAnalysisDictionary() {
  // With a program configured this call leaves the dictionary as it was, so the answer may be
  // null.
  homologyProgramOutput();
  return subKomplexAnalysisDictionary_.get();
}

Ref<ns::String> KomponentenAnalyse::polynomTableWithValuesDistributorValues(
    ns::Array* values, ns::Array* distributorValues) {
  // Has to run before the dictionary is read below, as it may only now be created.
  homologyProgramOutput();
  return HomologyCalculator::polynomTableWithHomologyInfosValuesDistributorValues(
      subKomplexAnalysisDictionary_, values, distributorValues);
}
