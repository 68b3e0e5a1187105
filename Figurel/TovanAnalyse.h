#pragma once
// The base of the motif analyses: a list of original melodies by number, the
// numbers of the original and the compare melody, and whether the original is
// compared with itself. Every change is announced through will/did hooks that
// subclasses override to drop what they built from the melody. Storing at the
// original or the compare number, also by appending, announces a change of
// that melody, so no result outlives its melody. Gaps are filled with one
// shared empty melody; negative numbers are refused or answer none.

#include <cstdint>

#include "Figurel/Melodie.h"
#include "Platform/Foundation/Array.h"

class TovanAnalyse : public ns::Object {
  NS_CLASS(TovanAnalyse)
 public:
  TovanAnalyse() = default;

  static Melodie* sharedEmptyMelodie();

  ns::Array* originalMelodies() const { return originalMelodies_.get(); }
  virtual void setOriginalMelodieAtIndex(Melodie* melodie, std::int32_t number);
  void setOriginalMelodie(Melodie* melodie);
  Melodie* originalMelodieAtIndex(std::int32_t number) const;  // null when absent
  Melodie* originalMelodie() const { return originalMelodieAtIndex(originalMelodieNr_); }
  Melodie* compareMelodie() const { return originalMelodieAtIndex(compareMelodieNr_); }

  std::int32_t originalMelodieNr() const { return originalMelodieNr_; }
  void setOriginalMelodieNr(std::int32_t number);
  std::int32_t compareMelodieNr() const { return compareMelodieNr_; }
  virtual void setCompareMelodieNr(std::int32_t number);
  bool sameMelodie() const { return sameMelodie_; }
  virtual void setSameMelodie(bool same);

  // The hooks; those with an argument take the melody number.
  virtual void willChangeCompareMelodie() {}
  virtual void didChangeCompareMelodie() {}
  virtual void willAddOriginalMelodie(std::int32_t number);
  virtual void didAddOriginalMelodie(std::int32_t number) {}
  virtual void willChangeOriginalMelodie() {}
  virtual void didChangeOriginalMelodie() {}
  virtual void willChangeOriginalMelodie(std::int32_t number);
  virtual void didChangeOriginalMelodie(std::int32_t number) {}

 private:
  // The will-hooks of the melodies stored at a number.
  void announceChangeOf(std::int32_t number);
  ns::Ref<ns::Array> originalMelodies_ = ns::Array::mutableArray();
  std::int32_t originalMelodieNr_ = 0;
  std::int32_t compareMelodieNr_ = 0;
  bool sameMelodie_ = true;
};
