/*
 * Coordinates a complete motif analysis across three part objects and keeps the selection of
 * operations that decides which motif lists take part. Melody changes are stored in the base class
 * and then forwarded, while a run goes from the motif and stretch calculations through the
 * gathered motiveListe_ to the PMA. Stored configurations may share the current PMA, so the
 * methods here that recalculate or clear it first call takeOwnPma. The selection lives in ops_, of
 * which only the first opscnt_ entries count, and in the bits of streckops_.
 */
#include "Figurel/GesamtAnalyse.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Coder.h"

using ns::Ref;

NS_REGISTER_CLASS_WITH(GesamtAnalyse, TovanAnalyse, 0, [](ns::Class& c) {
  NS_OPERATION(c, "originalMelodies", &GesamtAnalyse::originalMelodies);
  NS_OPERATION(c, "originalMelodie", &GesamtAnalyse::originalMelodie);
  NS_OPERATION(c, "originalMelodieAtIndex:", &GesamtAnalyse::originalMelodieAtIndex);
  NS_OPERATION(c, "setOriginalMelodie:", &GesamtAnalyse::setOriginalMelodie);
  NS_OPERATION(c, "setOriginalMelodie:atIndex:", &GesamtAnalyse::setOriginalMelodieAtIndex);
  NS_OPERATION(c, "compareMelodieNr", &GesamtAnalyse::compareMelodieNr);
  NS_OPERATION(c, "setCompareMelodieNr:", &GesamtAnalyse::setCompareMelodieNr);
  NS_OPERATION(c, "sameMelodie", &GesamtAnalyse::sameMelodie);
  NS_OPERATION(c, "setSameMelodie:", &GesamtAnalyse::setSameMelodie);
  NS_OPERATION(c, "motivAnalyse", &GesamtAnalyse::motivAnalyse);
  NS_OPERATION(c, "setMotivAnalyse:", &GesamtAnalyse::setMotivAnalyse);
  NS_OPERATION(c, "streckungsSuche", &GesamtAnalyse::streckungsSuche);
  NS_OPERATION(c, "setStreckungsSuche:", &GesamtAnalyse::setStreckungsSuche);
  NS_OPERATION(c, "pma", &GesamtAnalyse::pma);
  NS_OPERATION(c, "setPma:", &GesamtAnalyse::setPma);
  NS_OPERATION(c, "motiveListe", &GesamtAnalyse::motiveListe);
  NS_OPERATION(c, "setMotiveListe:", &GesamtAnalyse::setMotiveListe);
  NS_OPERATION(c, "calculateMotifsWithoutMotiveListe",
               &GesamtAnalyse::calculateMotifsWithoutMotiveListe);
  NS_OPERATION(c, "calculateMotiveListe", &GesamtAnalyse::calculateMotiveListe);
  NS_OPERATION(c, "calculateMotifs", &GesamtAnalyse::calculateMotifs);
  NS_OPERATION(c, "calculateComplex", &GesamtAnalyse::calculateComplex);
  NS_OPERATION(c, "calculateAll", &GesamtAnalyse::calculateAll);
  NS_OPERATION(c, "gesamtAnalyse:operationString:", &GesamtAnalyse::gesamtAnalyseOperationString);
  NS_OPERATION(c, "setOpsFromInt:", &GesamtAnalyse::setOpsFromInt);
  NS_OPERATION(c, "intFromOps", &GesamtAnalyse::intFromOps);
  NS_OPERATION(c, "setOpsFromString:", &GesamtAnalyse::setOpsFromString);
  NS_OPERATION(c, "pmaConfigurations", &GesamtAnalyse::pmaConfigurations);
  NS_OPERATION(c, "pmaConfigurationKeyForOps:otherKeyInfo:",
               &GesamtAnalyse::pmaConfigurationKeyForOpsOtherKeyInfo);
  NS_OPERATION(c, "currentConfigurationKey", &GesamtAnalyse::currentConfigurationKey);
  NS_OPERATION(c, "pmaConfigurationWithKey:", &GesamtAnalyse::pmaConfigurationWithKey);
  NS_OPERATION(c, "setPMAConfiguration:withKey:", &GesamtAnalyse::setPMAConfigurationWithKey);
  NS_OPERATION(
      c, "setValuesToPMAConfigurationWithKey:", &GesamtAnalyse::setValuesToPMAConfigurationWithKey);
  NS_OPERATION(c, "setValuesFromPMAConfigurationWithKey:",
               &GesamtAnalyse::setValuesFromPMAConfigurationWithKey);
})

// ---- melodies and parts

void GesamtAnalyse::setOriginalMelodieAtIndex(Melodie* melodie, std::int32_t number) {
  TovanAnalyse::setOriginalMelodieAtIndex(melodie, number);
  motivAnalyse_->setOriginalMelodieAtIndex(melodie, number);
  streckungsSuche_->setOriginalMelodieAtIndex(melodie, number);
  // pma_ is read only now, after the base call, because dropResults can put a new PMA in its
  // place.
  pma_->setOriginalMelodieAtIndex(melodie, number);
}

void GesamtAnalyse::setCompareMelodieNr(std::int32_t number) {
  TovanAnalyse::setCompareMelodieNr(number);
  motivAnalyse_->setCompareMelodieNr(number);
  streckungsSuche_->setCompareMelodieNr(number);
}

void GesamtAnalyse::setSameMelodie(bool same) {
  TovanAnalyse::setSameMelodie(same);
  motivAnalyse_->setSameMelodie(same);
  streckungsSuche_->setSameMelodie(same);
}

// The PMA keeps its results through melody changes, and the lists and
// configurations were made from the old melodies.
void GesamtAnalyse::dropResults() {
  motiveListe_ = nullptr;
  // The order matters: takeOwnPma looks for holders in the configurations, so it must run before
  // they are removed, and cleanUp must then act on the PMA that no stored configuration holds.
  // Otherwise a configuration still referenced elsewhere would lose its results.
  takeOwnPma();
  pma_->cleanUp();
  pmaConfigurations_->removeAllObjects();
}

// The new part is taken as it is: melodies and flags set earlier are not passed to it. It must not
// be null, since the forwarding methods use the part without a check. The same holds for
// setStreckungsSuche.
void GesamtAnalyse::setMotivAnalyse(MotivAnalyse* analyse) {
  NS_PARAMETER_ASSERT(analyse);
  motivAnalyse_ = analyse;
}

void GesamtAnalyse::setStreckungsSuche(StreckungsSuche* suche) {
  NS_PARAMETER_ASSERT(suche);
  streckungsSuche_ = suche;
}

void GesamtAnalyse::setPma(PMA* pma) {
  NS_PARAMETER_ASSERT(pma);
  pma_ = pma;
}

// Separates the working PMA from the stored ones. If no configuration holds pma_, nothing happens;
// otherwise a new PMA receives the melodies, both melody numbers, the same-melody flag and the
// orbit bounds, but neither the motif lists nor the results. A setting added to PMA that has to
// survive this exchange must be copied here too.
void GesamtAnalyse::takeOwnPma() {
  bool held = false;
  // The cast is unchecked, so the dictionary must contain nothing but PMAConfiguration values.
  for (const auto& [key, value] : *pmaConfigurations_)
    held = held || static_cast<PMAConfiguration*>(value.get())->pma() == pma_.get();
  if (!held) return;
  auto own = ns::make<PMA>();
  const ns::Array& melodies = *pma_->originalMelodies();
  for (std::size_t i = 0; i < melodies.count(); ++i)
    own->setOriginalMelodieAtIndex(static_cast<Melodie*>(melodies.objectAtIndex(i)),
                                   static_cast<std::int32_t>(i));
  own->setOriginalMelodieNr(pma_->originalMelodieNr());
  own->setCompareMelodieNr(pma_->compareMelodieNr());
  own->setSameMelodie(pma_->sameMelodie());
  own->setMinBahnenLength(pma_->minBahnenLength());
  own->setMaxBahnenLength(pma_->maxBahnenLength());
  pma_ = own;
}

// ---- calculation

void GesamtAnalyse::calculateMotifsWithoutMotiveListe() {
  motivAnalyse_->calculate();
  streckungsSuche_->calculateStreck(streckops_);
}

// Puts the plain lists first, in the order of ops_, then the stretched ones by rising bit. The
// initial selection, operations 0, 2, 1, 3 with streckops_ 15, gives eight lists. The position in
// motiveListe_ therefore depends on the selection and is not an operation number.
void GesamtAnalyse::calculateMotiveListe() {
  auto lists = ns::Array::mutableArray();
  for (std::int32_t i = 0; i < opscnt_; ++i) {
    ns::Array* motifs = motivAnalyse_->motiveForOperationNr(ops_[static_cast<std::size_t>(i)]);
    if (!motifs)
      ns::Exception::raise(ns::InternalInconsistencyException,
                           "the motif lists are gathered before the motifs are calculated");
    lists->addObject(motifs);
  }
  const ns::Array& stretched = *streckungsSuche_->streckMotive();
  // Bit i selects the stretched list at index i; with streckops_ 5 these are lists 0 and 2.
  for (std::size_t i = 0; i < 4; ++i)
    if (streckops_ & (1 << i)) lists->addObject(stretched.objectAtIndex(i));
  // Assigned only when complete, so an exception above leaves the previous lists in place.
  motiveListe_ = lists;
}

void GesamtAnalyse::calculateMotifs() {
  calculateMotifsWithoutMotiveListe();
  calculateMotiveListe();
}

void GesamtAnalyse::calculateComplex() {
  // Must come before the lists are set, or a stored configuration sharing this PMA would have its
  // lists and results replaced.
  takeOwnPma();
  pma_->setMotiveListe(motiveListe_.get());
  pma_->symmetrien();
}

// Each step works on what the one before it left: motifs, gathered lists, symmetries, then the
// orbits.
void GesamtAnalyse::calculateAll() {
  calculateMotifs();
  calculateComplex();
  pma_->calculateAlleMotivBahnen();
}

// The named selection replaces the current one before the run. An unknown name selects no
// operation, so the run goes ahead with an empty list of motif lists.
void GesamtAnalyse::gesamtAnalyseOperationString(Melodie* melodie, std::string_view operations) {
  setOriginalMelodie(melodie);
  setOpsFromString(operations);
  calculateAll();
}

// ---- selection

void GesamtAnalyse::setOpsFromInt(std::int32_t bits) {
  opscnt_ = 0;
  for (std::int32_t j = 0; j < 4; ++j)
    if (bits & (1 << j)) ops_[static_cast<std::size_t>(opscnt_++)] = j;
  streckops_ = bits >> 4;
}

// The order of ops_ is lost: two selections of the same operations in different order give the
// same number, and so the same configuration key. The initial selection gives 15 + 240 = 255. The
// shift is done unsigned so that high bits cannot overflow a signed value.
std::int32_t GesamtAnalyse::intFromOps() const {
  std::uint32_t bits = 0;
  for (std::int32_t i = 0; i < opscnt_; ++i) bits |= 1u << ops_[static_cast<std::size_t>(i)];
  return static_cast<std::int32_t>(bits | static_cast<std::uint32_t>(streckops_) << 4);
}

// The names count from the initial list order, whatever was selected before.
void GesamtAnalyse::setOpsFromString(std::string_view name) {
  // Resetting the list makes "M" mean operation 0 even after setOpsFromInt has put another
  // operation first.
  ops_ = InitialOps;
  streckops_ = 0;
  if (name == "M") {
    opscnt_ = 1;
  } else if (name == "MKU") {
    opscnt_ = 4;
  } else if (name == "SMKU") {
    opscnt_ = 4;
    streckops_ = 15;
  } else {
    opscnt_ = 0;
  }
}

// ---- configurations

Ref<ns::String> GesamtAnalyse::pmaConfigurationKeyForOpsOtherKeyInfo(std::int32_t bits,
                                                                     ns::String* other) const {
  // The number is padded to four places, so 15 becomes "  15" and 255 becomes " 255". The blanks
  // belong to the key, and a lookup with a bare "255" does not find it.
  return ns::String::with(ns::format("%4d", bits) + (other ? other->str() : std::string()));
}

Ref<ns::String> GesamtAnalyse::currentConfigurationKey() const {
  return pmaConfigurationKeyForOpsOtherKeyInfo(intFromOps(), nullptr);
}

PMAConfiguration* GesamtAnalyse::pmaConfigurationWithKey(ns::String* key) const {
  return ns::as<PMAConfiguration>(pmaConfigurations_->objectForKey(key));
}

void GesamtAnalyse::setPMAConfigurationWithKey(PMAConfiguration* configuration, ns::String* key) {
  pmaConfigurations_->setObjectForKey(configuration, key);
}

// An existing configuration is refilled in place, so other holders of it see the new values; only
// an absent key gets a new object.
void GesamtAnalyse::setValuesToPMAConfigurationWithKey(ns::String* key) {
  Ref<PMAConfiguration> configuration(pmaConfigurationWithKey(key));
  if (!configuration) {
    configuration = ns::make<PMAConfiguration>();
    setPMAConfigurationWithKey(configuration.get(), key);
  }
  configuration->setValuesFromGesamtAnalyse(this);
}

void GesamtAnalyse::setValuesFromPMAConfigurationWithKey(ns::String* key) {
  if (PMAConfiguration* configuration = pmaConfigurationWithKey(key))
    configuration->setValuesToGesamtAnalyse(this);
}

// ---- archiving

void GesamtAnalyse::encodeWithCoder(ns::Coder&) const {
  ns::Exception::raise(ns::InvalidArgumentException, "a GesamtAnalyse is not archivable");
}

Ref<ns::Object> GesamtAnalyse::initWithCoder(ns::Coder&) {
  ns::Exception::raise(ns::ArchiverArchiveInconsistency, "a GesamtAnalyse is not archivable");
}
