#pragma once
// One Viterbi engine with the bookkeeping the chord sequence needs to enter
// its observations chord by chord: the symbol numbers in first-seen order,
// the symbols whose emission values are entered, and the next time whose
// observation is entered.

#include <cstdint>

#include "Frameworks/OmbrinoAnalysis/TQViterbi.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Set.h"

class TQViterbiContext : public ns::Object {
  NS_CLASS(TQViterbiContext)
 public:
  TQViterbiContext();

  ns::Ref<TQViterbi> viterbi;
  // Symbol (a number) to symbol index (a number).
  ns::Ref<ns::Dictionary> symbols;
  ns::Ref<ns::Set> processedSymbols;
  // Emissions from the chords' level matrices, else their Riemann matrices.
  bool useLevelMatrix = true;
  std::int32_t nextObservationPosition = 0;
};
