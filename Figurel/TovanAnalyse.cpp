/*
 * Keeps a list of melodies and the numbers selecting the original and the compare melody. Changes
 * are framed by will and did hooks: the first run while the old state still stands, the second
 * once the new one is in place, so an analysis can drop and rebuild its data.
 */
#include "Figurel/TovanAnalyse.h"

#include "Platform/Foundation/Exception.h"

NS_REGISTER_CLASS(TovanAnalyse, ns::Object, 0)

Melodie* TovanAnalyse::sharedEmptyMelodie() {
  // Leaked so that the one instance outlives its users; padding and null arguments share it.
  static Melodie* const empty = Melodie::emptyMelodie().leak();
  return empty;
}

void TovanAnalyse::setOriginalMelodieAtIndex(Melodie* melodie, std::int32_t number) {
  NS_PARAMETER_ASSERT(number >= 0);
  if (!melodie) melodie = sharedEmptyMelodie();
  // Gaps are padded without hooks: number 3 on a list of one fills 1 and 2 silently, then
  // announces 3.
  const auto at = static_cast<std::size_t>(number);
  while (originalMelodies_->count() < at) originalMelodies_->addObject(sharedEmptyMelodie());
  if (originalMelodies_->count() == at) {
    willAddOriginalMelodie(number);
    originalMelodies_->addObject(melodie);
    didAddOriginalMelodie(number);
  } else if (originalMelodies_->objectAtIndex(at) != melodie) {
    willChangeOriginalMelodie(number);
    originalMelodies_->replaceObjectAtIndexWithObject(at, melodie);
    didChangeOriginalMelodie(number);
  }
}

void TovanAnalyse::setOriginalMelodie(Melodie* melodie) {
  setOriginalMelodieAtIndex(melodie, originalMelodieNr_);
}

Melodie* TovanAnalyse::originalMelodieAtIndex(std::int32_t number) const {
  if (number < 0 || static_cast<std::size_t>(number) >= originalMelodies_->count()) return nullptr;
  return static_cast<Melodie*>(originalMelodies_->objectAtIndex(static_cast<std::size_t>(number)));
}

void TovanAnalyse::setOriginalMelodieNr(std::int32_t number) {
  if (number == originalMelodieNr_) return;
  willChangeOriginalMelodie();
  originalMelodieNr_ = number;
  didChangeOriginalMelodie();
}

void TovanAnalyse::setCompareMelodieNr(std::int32_t number) {
  if (number == compareMelodieNr_) return;
  willChangeCompareMelodie();
  compareMelodieNr_ = number;
  didChangeCompareMelodie();
}

void TovanAnalyse::setSameMelodie(bool same) {
  if (same == sameMelodie_) return;
  // The flag decides which melody is compared, so it counts as a compare change.
  willChangeCompareMelodie();
  sameMelodie_ = same;
  didChangeCompareMelodie();
}

void TovanAnalyse::willAddOriginalMelodie(std::int32_t number) { announceChangeOf(number); }

void TovanAnalyse::willChangeOriginalMelodie(std::int32_t number) { announceChangeOf(number); }

void TovanAnalyse::announceChangeOf(std::int32_t number) {
  // Both calls run when the two numbers coincide.
  if (number == originalMelodieNr_) willChangeOriginalMelodie();
  if (number == compareMelodieNr_) willChangeCompareMelodie();
}
