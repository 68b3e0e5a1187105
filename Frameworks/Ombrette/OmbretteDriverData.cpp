// The driver's binding to a predicate base and its plug-in data there: the
// model object per document, the data's layout ("Version", "Preferences" with
// "FindText" and "FindLevels", "Results" with "LastFoundPredicates") and
// their reading, rebuilding and writing.
#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/DistributorProtocols.h"
#include "Frameworks/Ombrino/PrediBase.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/ScopeExit.h"

using ns::Object;
using ns::Ref;

namespace {

// Binds the driver to a predicate base, which holds a model object and a data list, both filed
// under ombretteKey(). Setting a base swaps the model, creates the data on first use and then
// reads it: panel fields and search lists are filled from the data, and data of another version
// are rebuilt. Writing goes the other way, adding missing entries before storing the panel's
// values. Pending changes must be written before the base is swapped, since writing goes to the
// base bound at that moment.
PrediBase* asPrediBase(Object* o) { return dynamic_cast<PrediBase*>(o); }

// The first predicate of that name at any level below the list, or null.
GenericPredicate* childNamed(const CompoundPredicate* list, const char* name) {
  // A null list gives a null child, so lookups can be chained on data that do not exist yet.
  return list ? list->getFirstPredicateOfNameString(name) : nullptr;
}

CompoundPredicate* listNamed(const CompoundPredicate* list, const char* name) {
  return ns::as<CompoundPredicate>(childNamed(list, name));
}

// A new list predicate of the model object's list form.
Ref<CompoundPredicate> newList(const OmbretteObject& model, const std::string& name) {
  Ref<CompoundPredicate> list = ns::as<CompoundPredicate>(model.listForm()->makePredicate());
  list->setNameString(name.c_str());
  return list;
}

// The plug-in's hooks, sent by name by scripts.
[[maybe_unused]] const bool registered = [] {
  ns::Class& c = OmbretteDriver::staticClass();
  NS_OPERATION(c, "readCustomData", &OmbretteDriver::readCustomData);
  NS_OPERATION(c, "writeCustomData", &OmbretteDriver::writeCustomData);
  // Nothing reads the value; the registration is the side effect of initialising this constant.
  return true;
}();

}  // namespace

void NibDrivenOmbretteDriver::setPrediBase(Object* base) {
  Ref<Object> oldBase = prediBase_.get();
  PrediBase* newBase = asPrediBase(base);
  if (base && !newBase) {
    prediBase_ = base;  // nothing is bound to a base of another kind
    return;
  }
  // Has to run while prediBase_ is still the old base, because writeOmbretteData stores into
  // whatever prediBase() returns. That is also why prediBase_ is assigned last.
  if (dataChanged()) writeOmbretteData();
  Ref<OmbretteObject> current = ombretteObject_;
  // The old model lets go of the driver before another takes over. If the same base is set again,
  // the lookup below finds this same model and links it once more.
  if (current) current->setExtendedOmbretteDriver(nullptr);
  const std::string key = ombretteKey();
  if (!newBase) {
    if (PrediBase* old = asPrediBase(oldBase.get())) old->removeCustomObjectForKey(key);
  } else {
    // A model already filed under the key is reused with its state; only a newly made one goes
    // through initWithExtendedOmbretteDriver.
    Ref<OmbretteObject> model = ns::as<OmbretteObject>(newBase->customObjectForKey(key));
    if (!model) {
      ns::Class* cls = ombretteObjectClass();
      Ref<Object> made = cls ? cls->instantiate() : nullptr;
      model = ns::as<OmbretteObject>(made.get());
      // Falls back to the plain model class when the plug-in names no class, or names one whose
      // instance is not an OmbretteObject.
      if (!model) model = ns::make<OmbretteObject>();
      model->initWithExtendedOmbretteDriver(this);
      newBase->setCustomObjectForKey(model.get(), key);
    }
    setOmbretteObject(model.get());
    model->setExtendedOmbretteDriver(this);
  }
  prediBase_ = base;
}

void OmbretteDriver::setPrediBase(Object* base) {
  NibDrivenOmbretteDriver::setPrediBase(base);
  PrediBase* pb = asPrediBase(prediBase());
  if (!pb || !ombretteObject()) return;
  setTitleWithPrediBaseAndOmbretteKey();
  FindPredicatesWindowController* panel = findPredicatesWindowController();
  panel->setFindString("");
  panel->setFindLevels(-2);
  const std::string key = ombretteKey();
  // No data under the key means this base is new to the driver: an empty list is filed first, then
  // filled from the panel defaults by writeOmbretteData.
  if (!pb->predicateForKey(key)) {
    Ref<CompoundPredicate> data = newList(*ombretteObject(), key);
    pb->setPredicateForKey(data.get(), key);
    setOmbretteData(data.get());
    panel->setFindString("Note");
    panel->setFindLevels(-2);
    // Keeps writeOmbretteData from putting the current last-found list into the new data. That
    // list may still belong to the previous base, as readOmbretteData resets it only further down.
    // The flag falls at the end of this block, before that read.
    isInitializingForDocument_ = true;
    const auto done = ns::scopeExit([this] { isInitializingForDocument_ = false; });
    writeOmbretteData();
  }
  // Drops the previous weight first; readOmbretteData ends by reading the weight for this base.
  setWeight(nullptr);
  readOmbretteData();
}

void OmbretteDriver::readOmbretteData() {
  PrediBase* pb = asPrediBase(prediBase());
  OmbretteObject* model = ombretteObject();
  if (!pb || !model) return;
  const std::string key = ombretteKey();
  setOmbretteData(ns::as<CompoundPredicate>(pb->predicateForKey(key)));
  Ref<CompoundPredicate> data = ombretteData();

  FindPredicatesWindowController* panel = findPredicatesWindowController();
  GenericPredicate* findText = childNamed(data.get(), "FindText");
  // Absent entries fall back to the same defaults that new data get, "Note" and -2.
  panel->setFindString(findText ? findText->stringValue()->str() : "Note");
  GenericPredicate* findLevels = childNamed(data.get(), "FindLevels");
  panel->setFindLevels(findLevels ? findLevels->intValue() : -2);

  setLastFoundPredicates(nullptr);
  setFoundPredicates(nullptr);
  setLastFoundPredicates(listNamed(data.get(), "LastFoundPredicates"));

  GenericPredicate* version = childNamed(data.get(), "Version");
  // Missing data also land here, since they have no version. The rebuild keeps what was read
  // above: the panel still holds the old find text and levels, and writeOmbretteData puts the old
  // last-found list into the new "Results".
  if (!version || version->stringValue()->str() != ombretteVersion()) {
    // The plug-in takes what it needs from the old data first.
    readCustomData();
    pb->removePredicateForKey(key);
    data = newList(*ombretteObject(), key);
    pb->setPredicateForKey(data.get(), key);
    setOmbretteData(data.get());
    writeOmbretteData();
  }
  if (!lastFoundPredicates()) {
    Ref<CompoundPredicate> lastFound = newList(*model, "LastFoundPredicates");
    setLastFoundPredicates(lastFound.get());
    CompoundPredicate* results = listNamed(data.get(), "Results");
    // Covers data of the right version that lack "Results"; without it the new last-found list
    // would belong to no data and later searches would not be stored.
    if (!results && data) {
      Ref<CompoundPredicate> made = newList(*model, "Results");
      data->setValue(made.get());
      results = made.get();
    }
    if (results) results->setValue(lastFound.get());
  }
  // Searches append their result, so the last entry is the newest: with a count of 3, index 2
  // becomes the found predicates. An empty list gives null, and the test also keeps n - 1 from
  // wrapping round.
  CompoundPredicate* lastFound = lastFoundPredicates();
  const std::uint64_t n = lastFound->count();
  setFoundPredicates(
      n ? ns::as<CompoundPredicate>(lastFound->getValueAt(static_cast<std::uint32_t>(n - 1)))
        : nullptr);
  // After a rebuild this is the second call, now against the new data.
  readCustomData();
  readWeight();
}

namespace {

// The child of that name at any level below the list, added to parent
// (made from the form) when the list has none.
GenericPredicate* ensureChild(CompoundPredicate& data, CompoundPredicate& parent, const char* name,
                              GenericForm& form) {
  // Searches all of the data and not just parent, so an entry that sits at another level is reused
  // instead of duplicated.
  if (GenericPredicate* found = childNamed(&data, name)) return found;
  Ref<ns::Object> made = form.makePredicate();
  auto* child = ns::as<GenericPredicate>(made.get());
  child->setNameString(name);
  parent.setValue(child);
  return child;
}

}  // namespace

void OmbretteDriver::writeOmbretteData() {
  // The changed flag is cleared on every way out, including the early return when there is no base
  // or no data.
  const auto cleared = ns::scopeExit([this] { setDataChanged(false); });
  PrediBase* pb = asPrediBase(prediBase());
  Ref<CompoundPredicate> data = ombretteData();
  if (!pb || !data) return;
  OmbretteObject* model = ombretteObject();
  GenericForm& list = *model->listForm();
  GenericForm& value = *model->valueForm();
  GenericPredicate* version = ensureChild(*data, *data, "Version", value);
  auto* preferences = ns::as<CompoundPredicate>(ensureChild(*data, *data, "Preferences", list));
  auto* results = ns::as<CompoundPredicate>(ensureChild(*data, *data, "Results", list));
  // Added only when the data have no such list at any level, so repeated writes do not add it
  // twice.
  if (!isInitializingForDocument_ && results && !childNamed(data.get(), "LastFoundPredicates"))
    if (CompoundPredicate* lastFound = lastFoundPredicates()) results->setValue(lastFound);
  // If "Preferences" exists but is not a list, the find entries go directly below the data.
  CompoundPredicate& prefs = preferences ? *preferences : *data;
  GenericPredicate* findText = ensureChild(*data, prefs, "FindText", value);
  GenericPredicate* findLevels = ensureChild(*data, prefs, "FindLevels", value);

  FindPredicatesWindowController* panel = findPredicatesWindowController();
  version->setStringValue(ns::String::with(ombretteVersion()).get());
  findText->setStringValue(ns::String::with(panel->findString()).get());
  findLevels->setIntValue(panel->findLevels());
  // Custom data and weight are written after the standard entries exist and before the list is
  // filed under its key again.
  writeCustomData();
  writeWeight();
  pb->setPredicateForKey(data.get(), ombretteKey());
}

void OmbretteDriver::readCustomData() {
  if (OmbretteObject* model = ombretteObject()) model->readCustomData();
}

void OmbretteDriver::writeCustomData() {
  if (OmbretteObject* model = ombretteObject()) model->writeCustomData();
}
