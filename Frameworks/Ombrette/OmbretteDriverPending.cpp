// Placeholders of the data, weight and search groups until their own
// sources (OmbretteDriverData.cpp, OmbretteDriverWeights.cpp,
// OmbretteDriverSearch.cpp) define them: each member that moves there is
// taken out of here, and this file goes with the last one.
#include "Frameworks/Ombrette/OmbretteDriver.h"

void NibDrivenOmbretteDriver::setPrediBase(ns::Object* base) { prediBase_ = base; }

void OmbretteDriver::setPrediBase(ns::Object* base) {
  NibDrivenOmbretteDriver::setPrediBase(base);
  setTitleWithPrediBaseAndOmbretteKey();
}

void OmbretteDriver::readOmbretteData() {}
void OmbretteDriver::writeOmbretteData() { setDataChanged(false); }
void OmbretteDriver::readCustomData() {
  if (ombretteObject()) ombretteObject()->readCustomData();
}
void OmbretteDriver::writeCustomData() {
  if (ombretteObject()) ombretteObject()->writeCustomData();
}
void OmbretteDriver::newWeight() {}
void OmbretteDriver::readWeight() {}
ns::Object* OmbretteDriver::loadWeight(ns::Object*) { return nullptr; }

void OmbretteDriver::doSearchWithFindPredicateSpecification(FindPredicateSpecification*) {}
void OmbretteDriver::initSearchWithFindPredicateSpecification(FindPredicateSpecification*) {}
