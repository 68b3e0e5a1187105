#pragma once
// The one object through which a motif analysis is run: it owns the motif
// comparison, the stretch search and the orbit analysis, passes every melody
// change on to them, holds the selection of operations (plain ones in list
// order, stretched ones as bits 0 to 3), gathers the selected motif lists and
// hands them to the orbit analysis. Selections can be stored under a text key
// with their lists and orbit analysis (PMAConfiguration) and switched back
// to. A change of the original or compare melody drops the gathered lists,
// the orbit results and every stored configuration. Not archivable.

#include <array>
#include <cstdint>
#include <string_view>

#include "Figurel/MotivAnalyse.h"
#include "Figurel/PMA.h"
#include "Figurel/PMAConfiguration.h"
#include "Figurel/StreckungsSuche.h"
#include "Platform/Foundation/Dictionary.h"

class GesamtAnalyse : public TovanAnalyse {
  NS_CLASS(GesamtAnalyse)
 public:
  GesamtAnalyse() = default;

  // Melody changes: stored here, then passed on (melodies to all three
  // parts, the compare number and the flag to the first two).
  void setOriginalMelodieAtIndex(Melodie* melodie, std::int32_t number) override;
  void setCompareMelodieNr(std::int32_t number) override;
  void setSameMelodie(bool same) override;

  // The parts. A new PMA gets no melodies: the caller gives it them.
  MotivAnalyse* motivAnalyse() const { return motivAnalyse_.get(); }
  void setMotivAnalyse(MotivAnalyse* analyse);
  StreckungsSuche* streckungsSuche() const { return streckungsSuche_.get(); }
  void setStreckungsSuche(StreckungsSuche* suche);
  PMA* pma() const { return pma_.get(); }
  void setPma(PMA* pma);
  ns::Array* motiveListe() const { return motiveListe_.get(); }
  void setMotiveListe(ns::Array* lists) { motiveListe_ = lists; }

  // The calculation, in the order a full run takes it. The gathering needs
  // the motifs calculated, and raises before.
  void calculateMotifsWithoutMotiveListe();
  void calculateMotiveListe();
  void calculateMotifs();
  void calculateComplex();
  void calculateAll();
  void gesamtAnalyseOperationString(Melodie* melodie, std::string_view operations);

  // The selection: bit j (0 to 3) selects plain operation j, bits 4 to 7 the
  // stretched lists. A name ("M", "MKU", "SMKU", any other) selects from the
  // initial list order M, K, MU, KU.
  const std::array<std::int32_t, 5>& ops() const { return ops_; }
  std::int32_t opscnt() const { return opscnt_; }
  std::int32_t streckops() const { return streckops_; }
  void setOpsFromInt(std::int32_t bits);
  std::int32_t intFromOps() const;
  void setOpsFromString(std::string_view name);

  // Stored selections, under "%4d%@" of the bits and a further text.
  ns::Dictionary* pmaConfigurations() const { return pmaConfigurations_.get(); }
  ns::Ref<ns::String> pmaConfigurationKeyForOpsOtherKeyInfo(std::int32_t bits,
                                                            ns::String* other) const;
  ns::Ref<ns::String> currentConfigurationKey() const;
  PMAConfiguration* pmaConfigurationWithKey(ns::String* key) const;
  void setPMAConfigurationWithKey(PMAConfiguration* configuration, ns::String* key);
  void setValuesToPMAConfigurationWithKey(ns::String* key);
  void setValuesFromPMAConfigurationWithKey(ns::String* key);  // nothing for an absent key

  using TovanAnalyse::willChangeOriginalMelodie;
  void willChangeOriginalMelodie() override { dropResults(); }
  void willChangeCompareMelodie() override { dropResults(); }

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 private:
  static constexpr std::array<std::int32_t, 5> InitialOps{0, 2, 1, 3, 0};

  void dropResults();
  // Replaces the PMA by a new one with its melodies and orbit bounds when a
  // stored configuration holds it, so that the configuration keeps its results.
  void takeOwnPma();

  ns::Ref<MotivAnalyse> motivAnalyse_ = ns::make<MotivAnalyse>();
  ns::Ref<StreckungsSuche> streckungsSuche_ = ns::make<StreckungsSuche>();
  ns::Ref<PMA> pma_ = ns::make<PMA>();
  ns::Ref<ns::Dictionary> pmaConfigurations_ = ns::Dictionary::mutableDictionary();
  ns::Ref<ns::Array> motiveListe_;
  std::array<std::int32_t, 5> ops_ = InitialOps;
  std::int32_t opscnt_ = 4;
  std::int32_t streckops_ = 15;
};
