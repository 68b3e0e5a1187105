#pragma once
// The per-document model of one plug-in: the shared list and value forms,
// the document's plug-in data, the results of the searches and the current
// weight. The document keeps it; the driver is attached while it is bound
// to that document and detached (nothing) when it moves on, and data and
// weight survive detachment. While detached a new weight gets space 0 and no
// creator.

#include <cstdint>

#include "Frameworks/Ombrette/ExtendedOmbretteDriver.h"
#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Ombrino/PrediBase.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/TQFoundation/StringConverter.h"

class OmbretteObject : public ns::Object {
  NS_CLASS(OmbretteObject)
 public:
  static const char* classOmbretteName() { return "Default"; }
  static const char* ombretteVersion() { return "1.0"; }
  static std::uint8_t classOmbretteSpace() { return 0; }

  OmbretteObject();
  explicit OmbretteObject(ns::Object* driver) : OmbretteObject() {
    initWithExtendedOmbretteDriver(driver);
  }
  // Attaches the driver and lets a subclass take its forms from the global
  // form manager of the driver's coordinator; for instances made by class.
  OmbretteObject* initWithExtendedOmbretteDriver(ns::Object* driver);

  // The space of new weights: the driver's, 0 while detached.
  std::uint8_t ombretteSpace() const;
  static ns::Ref<ns::Array> toOneRelationshipKeys();

  virtual void setFormsWithFormManager(ns::Object* formManager);

  ns::Object* extendedOmbretteDriver() const { return driverObject_.get(); }
  // A driver without the interface detaches.
  void setExtendedOmbretteDriver(ns::Object* driver);

  // Without data yet, an empty list named with the driver's key.
  void setInitialOmbretteData();

  CompoundForm* listForm() const { return myListForm_; }
  SimpleForm* valueForm() const { return myValueForm_; }
  CompoundPredicate* ombretteData() const { return myOmbretteData_.get(); }
  void setOmbretteData(CompoundPredicate* data) { myOmbretteData_ = data; }
  CompoundPredicate* foundPredicates() const { return foundPredicates_.get(); }
  void setFoundPredicates(CompoundPredicate* found) { foundPredicates_ = found; }
  CompoundPredicate* lastFoundPredicates() const { return lastFoundPredicates_.get(); }
  void setLastFoundPredicates(CompoundPredicate* found) { lastFoundPredicates_ = found; }
  Weight* weight() const { return myWeight_.get(); }
  void setWeight(Weight* weight) { myWeight_ = weight; }

  virtual void readCustomData() {}
  virtual void writeCustomData() {}
  virtual void readWeightParameters() {}
  virtual void writeWeightParameters() {}

  void newWeight() { newWeightWithName("no name"); }
  // A new weight in the plug-in's space, its creator the plug-in's name;
  // then the driver stores its settings in it.
  void newWeightWithName(const char* name);
  // The weight under the driver's key in its predicate base becomes the
  // object's (nothing when there is none); then the driver reads its
  // settings from it. Detached: no weight.
  void getWeightFromPrediBase();
  // Stores the weight under the driver's key, or removes the one stored
  // there when the object has none. Detached: nothing.
  void setWeightToPrediBase();

 private:
  CompoundForm* myListForm_;
  SimpleForm* myValueForm_;
  ns::Ref<CompoundPredicate> myOmbretteData_;
  ns::Ref<CompoundPredicate> foundPredicates_;
  ns::Ref<CompoundPredicate> lastFoundPredicates_;
  ns::Ref<Weight> myWeight_;
  ns::Ref<StringConverter> myConverter_;
  // The driver's predicate base, or null.
  PrediBase* driverPrediBase() const;

  ns::Ref<ns::Object> driverObject_;
  ExtendedOmbretteDriver* driver_ = nullptr;
};
