#pragma once
// The structure of the original melody derived from its motif lists: the
// complex of motifs as sets of tone numbers (facets, signature, components,
// by KomponentenAnalyse), the support and rest tones, the count of tone
// triples lying together in a facet and from it the symmetry rate; and the
// orbits, classes of motifs of equal size carried onto one another by the
// relations and by the sub-motif relations they imply, down to
// minBahnenLength tones. A tone number is a tone's index in the original
// melody; only the melody's own numbers enter the triple count.

#include <cstdint>
#include <string_view>

#include "Figurel/KomponentenAnalyse.h"
#include "Figurel/MotivRelation.h"
#include "Figurel/TovanAnalyse.h"
#include "Platform/Foundation/Dictionary.h"

class PMA : public TovanAnalyse {
  NS_CLASS(PMA)
 public:
  PMA();

  ns::Array* motiveListe() const { return motiveListe_.get(); }
  void setMotiveListe(ns::Array* lists);  // a new list drops every result
  void cleanUp();
  void symmetrien();
  void calculateAlleMotivBahnen();  // after symmetrien
  void addMotivRelationToBahnenWithCount(MotivRelation* relation, std::int32_t count);

  ns::Array* motivRelations() const { return alleMotivpaare_.get(); }
  ns::Array* alleMotivBahnenArrays() const { return alleMotivBahnenArrays_.get(); }
  ns::Array* alleMotivBahnenDictionaries() const { return alleMotivBahnenDictionaries_.get(); }
  ns::Dictionary* alleSelbstTransformationen() const { return alleSelbstTransformationen_.get(); }
  ns::Set* motive() const { return alleMotive_.get(); }
  KomponentenAnalyse* komponentenAnalyse() const { return komponentenAnalyse_.get(); }
  void setKomponentenAnalyse(KomponentenAnalyse* k) { komponentenAnalyse_ = k; }
  ns::Set* traeger() const { return traeger_.get(); }
  void setTraeger(ns::Set* s) { traeger_ = s; }
  ns::Set* traegerRest() const { return traegerRest_.get(); }
  void setTraegerRest(ns::Set* s) { traegerRest_ = s; }
  double symmetrieRate() const { return symmetrieRate_; }
  std::int32_t minBahnenLength() const { return minBahnenLength_; }
  void setMinBahnenLength(std::int32_t n) { minBahnenLength_ = n; }
  std::int32_t maxBahnenLength() const { return maxBahnenLength_; }
  void setMaxBahnenLength(std::int32_t n) { maxBahnenLength_ = n; }
  std::int32_t dreierMengenAnzahl() const { return dreierMengenAnzahl_; }
  void setDreierMengenAnzahl(std::int32_t n) { dreierMengenAnzahl_ = n; }

  ns::Ref<ns::Array> bahnenForToneCount(std::int32_t count) const;  // empty past the buckets
  std::int32_t numberOfBahnenForToneCount(std::int32_t count) const;
  std::int32_t sumOfBahnLengthsForToneCount(std::int32_t count) const;

  // The binomial coefficient, exact in 128-bit steps; INT64_MAX when it
  // leaves 64 bits.
  static std::int64_t nOverK(std::int32_t n, std::int32_t k);
  // The same as a real, also past 64 bits (there by lgamma).
  static double nOverKAsReal(std::int32_t n, std::int32_t k);
  double motivicClassRateForToneCount(std::int32_t count) const;
  ns::Ref<ns::Array> motivicClassRatesForMinimalToneCountMaximalToneCount(
      std::int32_t minimal, std::int32_t maximal) const;

  // Per bucket, per orbit, per motif in onset order: the named operation of
  // the formatter performed with the motif.
  ns::Ref<ns::Array> alleMotivBahnenArraysFormatWithFormatterSelector(
      ns::Object* formatter, std::string_view selector) const;
  ns::Ref<ns::Array> alleMotivBahnenArraysSetToArray();
  // One pair of texts "%ld" of e and h per tone.
  ns::Ref<ns::Array> ehToArrayForMotif(Melodie* motif) const;

 private:
  std::int64_t calculateDreiermengenAnzahl(std::int64_t toneCount) const;
  ns::Array* bucket(std::int32_t count) const;

  ns::Ref<ns::Array> alleMotivpaare_;
  ns::Ref<ns::Array> alleMotivBahnenArrays_;
  ns::Ref<ns::Array> alleMotivBahnenDictionaries_;
  ns::Ref<ns::Dictionary> alleSelbstTransformationen_;
  ns::Ref<ns::Set> alleMotive_;
  ns::Ref<ns::Array> motiveListe_;
  ns::Ref<KomponentenAnalyse> komponentenAnalyse_;
  ns::Ref<ns::Set> traeger_;
  ns::Ref<ns::Set> traegerRest_;
  std::int32_t minBahnenLength_ = 3;
  std::int32_t maxBahnenLength_ = 8;
  double symmetrieRate_ = 0.0;
  std::int32_t dreierMengenAnzahl_ = 0;
};
