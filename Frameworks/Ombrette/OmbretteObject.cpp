#include "Frameworks/Ombrette/OmbretteObject.h"

#include "Frameworks/Ombrino/DistributorProtocols.h"

NS_REGISTER_CLASS(OmbretteObject, ns::Object, 0)

OmbretteObject::OmbretteObject()
    : myListForm_(CompoundForm::listForm()),
      myValueForm_(SimpleForm::valueForm()),
      myConverter_(ns::make<StringConverter>()) {}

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

void OmbretteObject::setFormsWithFormManager(ns::Object*) {}

void OmbretteObject::setExtendedOmbretteDriver(ns::Object* driver) {
  driver_ = dynamic_cast<ExtendedOmbretteDriver*>(driver);
  driverObject_ = driver_ ? driver : nullptr;
}

void OmbretteObject::setInitialOmbretteData() {
  if (myOmbretteData_) return;
  auto data = ns::as<CompoundPredicate>(myListForm_->makePredicate());
  if (driver_) data->setNameString(driver_->ombretteKey().c_str());
  myOmbretteData_ = data;
}

void OmbretteObject::newWeightWithName(const char* name) {
  auto weight = ns::make<Weight>();
  weight->setSpaceTo(ombretteSpace());
  if (driver_) weight->setOmbretteName(driver_->ombretteName());
  weight->setNameString(name);
  myWeight_ = weight;
  if (driver_) driver_->writeWeightParameters();
}

PrediBase* OmbretteObject::driverPrediBase() const {
  return driver_ ? dynamic_cast<PrediBase*>(driver_->prediBase()) : nullptr;
}

void OmbretteObject::getWeightFromPrediBase() {
  PrediBase* base = driverPrediBase();
  myWeight_ = base ? ns::as<Weight>(base->weightForKey(driver_->ombretteKey())) : nullptr;
  if (myWeight_) driver_->readWeightParameters();
}

void OmbretteObject::setWeightToPrediBase() {
  PrediBase* base = driverPrediBase();
  if (!base) return;
  if (myWeight_)
    base->setWeightForKey(myWeight_.get(), driver_->ombretteKey());
  else
    base->removeWeightForKey(driver_->ombretteKey());
}
