#pragma once
// The motifs of a melody as simplices over its tone numbers. From the
// pro-complex (each motif as the set of its tone numbers) it computes the
// reduced complex of maximal sets (the facets, largest first), the signature
// (facet count per size, from size 0) and the components (connected parts,
// as sets of tone numbers).

#include <cstdint>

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

 private:
  ns::Ref<ns::Array> proKomplex_;
  ns::Ref<ns::Array> simplizialProKomplex_;
  ns::Ref<ns::Array> komponenten_;
  ns::Ref<ns::Array> signature_;
};
