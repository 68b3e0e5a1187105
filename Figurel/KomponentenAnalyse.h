#pragma once
// The motifs of a melody as simplices over its tone numbers. From the
// pro-complex (each motif as the set of its tone numbers) it computes the
// reduced complex of maximal sets (the facets, largest first), the signature
// (facet count per size, from size 0) and the components (connected parts,
// as sets of tone numbers). Its homology comes from its calculator: from the
// outside program when one is set, else from the in-process engine per
// sub-complex; either way it is computed once, whatever changes after.
// Tone numbers of tones outside the melody (the not-found index) enter the
// homology as one vertex, the melody's tone count, once the owner says it.

#include <cstdint>

#include "Figurel/HomologyCalculator.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Set.h"

class KomponentenAnalyse : public ns::Object {
  NS_CLASS(KomponentenAnalyse)
 public:
  KomponentenAnalyse() = default;

  ns::Array* proKomplex() const { return proKomplex_.get(); }
  void setProKomplex(ns::Array* sets) { proKomplex_ = sets; }
  ns::Array* simplizialProKomplex() const { return simplizialProKomplex_.get(); }
  void setSimplizialProKomplex(ns::Array* sets) { simplizialProKomplex_ = sets; }
  ns::Array* komponenten() const { return komponenten_.get(); }
  void setKomponenten(ns::Array* sets) { komponenten_ = sets; }
  ns::Array* signature() const { return signature_.get(); }
  ns::Ref<ns::Array> simplizialProKomplexSetToArray() const;

  // The pro-complex is sorted by size (stably) first, so any order of input
  // still gives maximal facets.
  void calculateReduzierterKomplex();
  void calculateSignature();
  void berechneKomponenten();

  // The sets X of the list, in order, for which "set contains X" differs
  // from the flag: NO gives the subsets of the set, YES the others.
  static ns::Ref<ns::Array> teilmengenInverse(const ns::Set& set, const ns::Array& sets,
                                              bool inverse);
  // [the sets of the list sharing an element with the set, the others].
  static ns::Ref<ns::Array> schnittmengen(const ns::Set& set, const ns::Array& sets);
  // [one component grown from the last set of the list, the sets left over].
  static ns::Ref<ns::Array> komponenteAndRest(const ns::Array& sets);

  // Homology of the facets. Without a vertex for the not-found index (-1)
  // it enters as it stands, which no engine takes.
  std::int64_t notFoundVertex() const { return notFoundVertex_; }
  void setNotFoundVertex(std::int64_t vertex) { notFoundVertex_ = vertex; }
  HomologyCalculator* homologyCalculator() const { return homologyCalculator_.get(); }
  ns::String* reduzierterKomplexAsHomologyProgramInput();  // made once
  ns::Ref<ns::String> reduzierterKomplexAsStringWithFaceSeparator(ns::String* separator) const;
  ns::String* homologyProgramHost() const { return homologyCalculator_->host(); }
  void setHomologyProgramHost(ns::String* host) { homologyCalculator_->setHost(host); }
  ns::String* homologyProgramExecutable() const { return homologyCalculator_->program(); }
  void setHomologyProgramExecutable(ns::String* program) {
    homologyCalculator_->setProgram(program);
  }
  ns::String* homologyProgramOutput();  // made once
  ns::Array* homologyProgramFaces();
  ns::Array* homologyProgramHomologies();
  // Per sub-complex (key -1 the whole), after the output; none when the
  // outside program made it.
  ns::Dictionary* subKomplexAnalysisDictionary();
  void setSubKomplexAnalysisDictionary(ns::Dictionary* d) { subKomplexAnalysisDictionary_ = d; }
  ns::Ref<ns::String> polynomTableWithValuesDistributorValues(ns::Array* values,
                                                              ns::Array* distributorValues);

 private:
  ns::Ref<ns::Array> facetsOrNone() const;
  // The facets as the homology takes them (see notFoundVertex).
  ns::Ref<ns::Array> homologyFacets() const;

  ns::Ref<ns::Array> proKomplex_;
  ns::Ref<ns::Array> simplizialProKomplex_;
  ns::Ref<ns::Array> komponenten_;
  ns::Ref<ns::Array> signature_;
  ns::Ref<HomologyCalculator> homologyCalculator_ = ns::make<HomologyCalculator>();
  ns::Ref<ns::String> homologyInputCache_;
  ns::Ref<ns::String> homologyOutputCache_;
  ns::Ref<ns::Dictionary> subKomplexAnalysisDictionary_;
  std::int64_t notFoundVertex_ = -1;
};
