#pragma once
// The stretch search: motifs of the original melody that reappear in the
// second melody (the original again under sameMelodie, else the compare
// melody) with their onset distances scaled by one factor other than 1 and
// their pitch distances kept (SM) or, between boundary tones of equal pitch,
// negated (SMU). Each frame pair is matched in one forward pass over plain
// onset and pitch arrays; onset proportions are compared exactly in 128-bit
// products. The search runs once per state of the melodies: every change
// drops its results and reloads the arrays.

#include <cstdint>
#include <vector>

#include "Figurel/MotivRelation.h"
#include "Figurel/TovanAnalyse.h"
#include "Platform/Foundation/CountedSet.h"

class StreckungsSuche : public TovanAnalyse {
  NS_CLASS(StreckungsSuche)
 public:
  StreckungsSuche() { newStreckMotive(); }

  void newStreckMotive();
  // Runs the search when bit 0 of the request is set and it has not run yet.
  void calculateStreck(std::int32_t request);
  ns::Array* streckMotive() const { return streckMotive_.get(); }
  ns::CountedSet* spectrum() const { return spectrum_.get(); }
  std::int32_t validOps() const { return stillValidOps_; }

  void setFromMelodie1Melodie2(const Melodie* first, const Melodie* second);
  void setEHFromStoredMelodies();
  // One stretched motif of operation l over frames (r, s) and (u, v) with the
  // matched inner tones J of the first melody and K of the second.
  void fillBoxWithRSUVJsKs(std::int32_t l, std::int32_t r, std::int32_t s, std::int32_t u,
                           std::int32_t v, const ns::Array& js, const ns::Array& ks);

  using TovanAnalyse::didChangeOriginalMelodie;
  using TovanAnalyse::willChangeOriginalMelodie;
  void willChangeOriginalMelodie() override;
  void willChangeCompareMelodie() override;
  void didChangeOriginalMelodie() override { setEHFromStoredMelodies(); }
  void didChangeCompareMelodie() override { setEHFromStoredMelodies(); }
  void didAddOriginalMelodie(std::int32_t number) override { didChangeOriginalMelodie(number); }
  void didChangeOriginalMelodie(std::int32_t number) override { setEHFromStoredMelodies(); }

 private:
  void dropArrays();

  ns::Ref<ns::Array> tones1_;
  ns::Ref<ns::Array> tones2_;
  std::int32_t l1_ = 0;
  std::int32_t l2_ = 0;
  std::vector<std::int64_t> e1_, h1_;
  // Empty when the second melody is the first: the search reads e1 and h1.
  std::vector<std::int64_t> e2_, h2_;
  ns::Ref<ns::Array> streckMotive_;
  ns::Ref<ns::CountedSet> spectrum_;
  std::int32_t stillValidOps_ = 0;
};
