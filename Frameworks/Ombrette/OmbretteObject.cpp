/*
 * Keeps a document's weight and predicate data and moves the weight between itself and the
 * predicate base of the attached driver. Attaching a driver comes first, for its key, name and
 * space decide how data is named, what a new weight looks like and where weights are stored. When
 * a weight is made or fetched it is put in place before the driver is told to write or read its
 * settings. Most calls also work without a driver, falling back to defaults or doing nothing.
 */
#include "Frameworks/Ombrette/OmbretteObject.h"

#include "Frameworks/Ombrino/DistributorProtocols.h"
#include "Platform/Foundation/Binding.h"

namespace {
// The key-value names of two fields whose accessors are named otherwise.
CompoundPredicate* myOmbretteData(const OmbretteObject& o) { return o.ombretteData(); }
Weight* myWeight(const OmbretteObject& o) { return o.weight(); }
}  // namespace

// The names under which the object's operations can be sent. "myOmbretteData" and "myWeight" go to
// the free functions above because toOneRelationshipKeys lists these names and no accessor bears
// them.
NS_REGISTER_CLASS_WITH(OmbretteObject, ns::Object, 0, [](ns::Class& c) {
  NS_CLASS_OPERATION(c, "ombretteName", &OmbretteObject::classOmbretteName);
  NS_CLASS_OPERATION(c, "ombretteVersion", &OmbretteObject::ombretteVersion);
  NS_CLASS_OPERATION(c, "ombretteSpace", &OmbretteObject::classOmbretteSpace);
  NS_CLASS_OPERATION(c, "toOneRelationshipKeys", &OmbretteObject::toOneRelationshipKeys);
  NS_OPERATION(c, "ombretteSpace", &OmbretteObject::ombretteSpace);
  NS_OPERATION(c,
               "initWithExtendedOmbretteDriver:", &OmbretteObject::initWithExtendedOmbretteDriver);
  NS_OPERATION(c, "setFormsWithFormManager:", &OmbretteObject::setFormsWithFormManager);
  NS_OPERATION(c, "extendedOmbretteDriver", &OmbretteObject::extendedOmbretteDriver);
  NS_OPERATION(c, "setExtendedOmbretteDriver:", &OmbretteObject::setExtendedOmbretteDriver);
  NS_OPERATION(c, "setInitialOmbretteData", &OmbretteObject::setInitialOmbretteData);
  NS_OPERATION(c, "listForm", &OmbretteObject::listForm);
  NS_OPERATION(c, "valueForm", &OmbretteObject::valueForm);
  NS_OPERATION(c, "ombretteData", &OmbretteObject::ombretteData);
  NS_OPERATION(c, "setOmbretteData:", &OmbretteObject::setOmbretteData);
  NS_OPERATION(c, "foundPredicates", &OmbretteObject::foundPredicates);
  NS_OPERATION(c, "setFoundPredicates:", &OmbretteObject::setFoundPredicates);
  NS_OPERATION(c, "lastFoundPredicates", &OmbretteObject::lastFoundPredicates);
  NS_OPERATION(c, "setLastFoundPredicates:", &OmbretteObject::setLastFoundPredicates);
  NS_OPERATION(c, "weight", &OmbretteObject::weight);
  NS_OPERATION(c, "setWeight:", &OmbretteObject::setWeight);
  NS_OPERATION(c, "myOmbretteData", &myOmbretteData);
  NS_OPERATION(c, "myWeight", &myWeight);
  NS_OPERATION(c, "readCustomData", &OmbretteObject::readCustomData);
  NS_OPERATION(c, "writeCustomData", &OmbretteObject::writeCustomData);
  NS_OPERATION(c, "newWeight", &OmbretteObject::newWeight);
  NS_OPERATION(c, "newWeightWithName:", &OmbretteObject::newWeightWithName);
  NS_OPERATION(c, "getWeightFromPrediBase", &OmbretteObject::getWeightFromPrediBase);
  NS_OPERATION(c, "setWeightToPrediBase", &OmbretteObject::setWeightToPrediBase);
  NS_OPERATION(c, "readWeightParameters", &OmbretteObject::readWeightParameters);
  NS_OPERATION(c, "writeWeightParameters", &OmbretteObject::writeWeightParameters);
})

OmbretteObject::OmbretteObject()
    : myListForm_(CompoundForm::listForm()),
      myValueForm_(SimpleForm::valueForm()),
      myConverter_(ns::make<StringConverter>()) {}

// The driver is attached first, as the coordinator is asked of driver_. If the driver lacks the
// interface or its coordinator doesn't fit, the forms are set with a null form manager.
OmbretteObject* OmbretteObject::initWithExtendedOmbretteDriver(ns::Object* driver) {
  setExtendedOmbretteDriver(driver);
  auto* distributor =
      driver_ ? dynamic_cast<DistributorProtocol*>(driver_->distributor()) : nullptr;
  setFormsWithFormManager(distributor ? distributor->globalFormManager() : nullptr);
  return this;
}

std::uint8_t OmbretteObject::ombretteSpace() const {
  return driver_ ? driver_->ombretteSpace() : classOmbretteSpace();
}

ns::Ref<ns::Array> OmbretteObject::toOneRelationshipKeys() {
  return ns::Array::with({ns::String::with("myOmbretteData"), ns::String::with("foundPredicates"),
                          ns::String::with("lastFoundPredicates"), ns::String::with("myWeight")});
}

// The base keeps the forms from its constructor. Called from the constructor that takes a driver,
// this version runs even for a subclass, whose override isn't reachable yet; an override must
// accept null.
void OmbretteObject::setFormsWithFormManager(ns::Object*) {}

void OmbretteObject::setExtendedOmbretteDriver(ns::Object* driver) {
  // The two fields change together: driver_ is the typed view for calls, driverObject_ the
  // reference that keeps the same object alive. A failed cast clears both.
  driver_ = dynamic_cast<ExtendedOmbretteDriver*>(driver);
  driverObject_ = driver_ ? driver : nullptr;
}

void OmbretteObject::setInitialOmbretteData() {
  // Data already there is kept, so repeated calls do no harm to it.
  if (myOmbretteData_) return;
  auto data = ns::as<CompoundPredicate>(myListForm_->makePredicate());
  // A list made while detached stays without this name.
  if (driver_) data->setNameString(driver_->ombretteKey().c_str());
  myOmbretteData_ = data;
}

void OmbretteObject::newWeightWithName(const char* name) {
  auto weight = ns::make<Weight>();
  weight->setSpaceTo(ombretteSpace());
  if (driver_) weight->setOmbretteName(driver_->ombretteName());
  weight->setNameString(name);
  // Must precede writeWeightParameters, which stores the driver's settings in the current weight;
  // otherwise they would go to the old one.
  myWeight_ = weight;
  if (driver_) driver_->writeWeightParameters();
}

// Also null when the driver's base is of another class.
PrediBase* OmbretteObject::driverPrediBase() const {
  return driver_ ? dynamic_cast<PrediBase*>(driver_->prediBase()) : nullptr;
}

void OmbretteObject::getWeightFromPrediBase() {
  PrediBase* base = driverPrediBase();
  // Replaces the current weight in every case, so a missing base or key leaves none.
  myWeight_ = base ? ns::as<Weight>(base->weightForKey(driver_->ombretteKey())) : nullptr;
  // A weight found here implies an attached driver, which is why driver_ isn't tested again.
  if (myWeight_) driver_->readWeightParameters();
}

void OmbretteObject::setWeightToPrediBase() {
  PrediBase* base = driverPrediBase();
  if (!base) return;
  // Removing the entry keeps an old weight from coming back with the next getWeightFromPrediBase.
  if (myWeight_)
    base->setWeightForKey(myWeight_.get(), driver_->ombretteKey());
  else
    base->removeWeightForKey(driver_->ombretteKey());
}
