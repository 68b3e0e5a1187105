#pragma once
// TqPrediBase: the four lists of a predicate base (predicates, forms,
// plug-in data, weights) and their two outside forms.
//
// - The single archive: writePred: writes one root list of the four lists
//   (ending before the first missing one); readPred: reads that and the
//   older archive of four successive objects.
// - The property list: predsToPlist makes the dictionary ("FormList",
//   "PredicateList" in the shared layout, "OmbretteList", "WeightList"
//   always empty, "ReferencedFormList"); plistToPreds makes the lists back,
//   resolving forms by name in the current form manager's formList.
//
// Reading keeps the old lists or property list, and logs why, when the file
// cannot be read or holds lists of the wrong kinds. Archives may create only
// the classes a predicate base holds.

#include <string>
#include <string_view>

#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Dictionary.h"

class TqPrediBase : public ns::Object {
  NS_CLASS(TqPrediBase)
 public:
  TqPrediBase() = default;

  void newPlist();
  void releasePredLists();

  // True when the file held a property-list dictionary.
  bool readPlist(const std::string& path);
  // Atomically, when there is a property list; raises when the write fails.
  void writePlist(const std::string& path);
  // True when the file held a predicate base's archive.
  bool readPred(const std::string& path);
  void writePred(const std::string& path);

  // The readers of both forms, on bytes already read.
  bool readPlistData(std::string_view bytes);
  bool readPredData(const ns::Data& data);
  ns::Ref<ns::Data> predData() const;

  void predsToPlist();
  void plistToPreds();

  static void setFormManager(ns::Object* manager);

  ns::Dictionary* propertyList() const { return plist.get(); }
  GenericPredicate* predicateList() const { return myPredicateList.get(); }
  GenericPredicate* formList() const { return myFormList.get(); }
  GenericPredicate* ombretteList() const { return myOmbretteList.get(); }
  ns::Array* weigthList() const { return myWeightList.get(); }
  void setPredicateList(GenericPredicate* list) { myPredicateList = list; }
  void setFormList(GenericPredicate* list) { myFormList = list; }
  void setOmbretteList(GenericPredicate* list) { myOmbretteList = list; }
  void setWeightList(ns::Array* list) { myWeightList = list; }

 private:
  ns::Ref<ns::Dictionary> plist;
  ns::Ref<GenericPredicate> myPredicateList;
  ns::Ref<GenericPredicate> myFormList;
  ns::Ref<GenericPredicate> myOmbretteList;
  ns::Ref<ns::Array> myWeightList;
};
