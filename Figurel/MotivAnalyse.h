#pragma once
// The motif comparison: which motifs the original melody, taken under each of
// the operations identity, inversion, retrograde and retrograde inversion,
// shares with the compare melody. A motif is a maximal set of tones that the
// operation followed by one translation carries onto tones of the compare
// melody; each becomes a MotivRelation (urbild: the original's root tones,
// bild: the compare melody's), listed per operation in the order their
// translations were first met. calculateVersion1 is the older comparison by
// difference tables, in which urbild and bild swap roles. Every cache is
// dropped when either melody changes.

#include <array>
#include <cstdint>
#include <utility>

#include "Figurel/MotivRelation.h"
#include "Figurel/TovanAnalyse.h"
#include "Platform/Foundation/String.h"

class MotivAnalyse : public TovanAnalyse {
  NS_CLASS(MotivAnalyse)
 public:
  MotivAnalyse();
  static ns::Ref<MotivAnalyse> analyse(Melodie* melodie);

  void calculate() { calculateVersion2(); }
  void calculateVersion2();
  void calculateVersion1();

  ns::Array* motive() const { return motive_.get(); }
  ns::Array* motiveForOperationNr(std::int32_t index) const { return elementOf(motive_, index); }
  Melodie* melodieForOperationNr(std::int32_t index) const;
  ns::Array* diffMelodieForOperationNr(std::int32_t index) const {
    return elementOf(diffMelodies_, index);
  }
  ns::Array* droppedArrayForOperationNr(std::int32_t index) const {
    return diffMelodieForOperationNr(index);
  }
  ns::Array* schnittForOperationNr(std::int32_t index) const { return elementOf(schnitte_, index); }
  Melodie* melodie() const { return melodieForOperationNr(0); }
  ns::Array* diffMelodie() const { return diffMelodieForOperationNr(0); }
  ns::Array* dropDiffMelodie() const { return dropDiffMelodie_.get(); }

  // The steps of version 1.
  void calculateMelodies();
  static ns::Ref<ns::Array> diffTableForMelodie(const Melodie* melodie);
  void caldulateDifferences();
  void calculateIntersections();
  // Answers the rows of intersection cells and the motif list.
  std::pair<ns::Ref<ns::Array>, ns::Ref<ns::Array>>
  makeSchnittForTableMinCountOperationNrCalculateMotives(const ns::Array* table,
                                                         std::int32_t minCount, std::int32_t index,
                                                         bool calculateMotives);
  ns::Ref<MotivRelation> calculateFlattenedM1M2S1(std::int32_t index, std::int32_t compareTone,
                                                  std::int32_t tone, const ns::Set* vectors);

  // Diagnostic texts: "originalMelody", "melody", "diff", "dropDiff",
  // "schnitt", "motiv"; null for any other key.
  ns::Ref<ns::String> infoForKey(std::string_view key) const;
  ns::Ref<ns::String> originalMelodyInfo() const { return infoForKey("originalMelody"); }
  ns::Ref<ns::String> melodyInfo() const { return infoForKey("melody"); }
  ns::Ref<ns::String> diffInfo() const { return infoForKey("diff"); }
  ns::Ref<ns::String> dropDiffInfo() const { return infoForKey("dropDiff"); }
  ns::Ref<ns::String> schnittInfo() const { return infoForKey("schnitt"); }
  ns::Ref<ns::String> motivInfo() const { return infoForKey("motiv"); }

  using TovanAnalyse::willChangeOriginalMelodie;
  void willChangeOriginalMelodie() override;
  void willChangeCompareMelodie() override;

 private:
  static ns::Array* elementOf(const ns::Ref<ns::Array>& list, std::int32_t index);
  std::int32_t minimumMotifSize(std::int32_t operation) const;
  bool skipsDiagonal(std::int32_t operation) const { return sameMelodie() && operation == 0; }
  // The title, then per operation its number and the list's element, on the
  // same line or the next.
  std::string perOperation(const char* title, bool sameLine, const ns::Ref<ns::Array>& list) const;

  ns::Ref<ns::Array> dropDiffMelodie_;
  ns::Ref<ns::Array> melodies_;
  ns::Ref<ns::Array> diffMelodies_;
  std::array<std::int32_t, 100> operation_{};
  std::int32_t operationsCount_ = 4;
  ns::Ref<ns::Array> schnitte_;
  ns::Ref<ns::Array> motive_;
};
