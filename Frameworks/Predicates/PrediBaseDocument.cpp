#include "Frameworks/Predicates/PrediBaseDocument.h"

#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/GenericForm.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/WindowController.h"
#include "Platform/Foundation/Binding.h"

using ns::Object;
using ns::Ref;
using Self = PrediBaseDocument;

NS_REGISTER_CLASS_WITH(PrediBaseDocument, PrediBaseDocumentBasics, 0, [](ns::Class& c) {
  c.addProtocol("FormListProtocol");
  NS_OPERATION(c, "scorePredicate", &Self::scorePredicate);
  NS_OPERATION(c, "predicateList", &Self::predicateList);
  NS_OPERATION(c, "formList", &Self::formList);
  NS_OPERATION(c, "addPredicate:", &Self::addPredicate);
  NS_OPERATION(c, "addPredicate:Before:", &Self::addPredicateBefore);
  NS_OPERATION(c, "addForm:", &Self::addForm);
  NS_OPERATION(c, "addPredicateForm:", &Self::addPredicateForm);
  NS_OPERATION(c, "invalidateSetRoot:", &Self::invalidateSetRoot);
  NS_OPERATION(c, "invalidate", &Self::invalidate);
  NS_OPERATION(c, "setDocumentEdited:", &Self::setDocumentEdited);
  NS_OPERATION(
      c, "addPredicateBrowser:", static_cast<void (Self::*)(Object*)>(&Self::addPredicateBrowser));
  NS_OPERATION(c, "addOmbretteBrowser:", &Self::addOmbretteBrowser);
})

namespace {
constexpr const char* kScores = "Scores";
constexpr const char* kForms = "Forms";

Ref<GenericPredicate> newList(const char* name) {
  Ref<GenericPredicate> list = CompoundForm::listForm()->makePredicate();
  list->setNameString(name);
  return list;
}
}  // namespace

PrediBaseDocument::PrediBaseDocument() { scorePredicate(); }

PrediBaseDocument::~PrediBaseDocument() = default;

Object* PrediBaseDocument::distributor() {
  if (!useOwnDistributor_) return PrediBaseDocumentBasics::distributor();
  if (!myDistributor_) {
    myDistributor_ = ns::make<Distributor>();
    myDistributor_->setupOmbretteMenuCell();
    myDistributor_->insertBuildInOmbretteMenuItems();
  }
  return myDistributor_.get();
}

GenericPredicate* PrediBaseDocument::scorePredicate() {
  if (auto* scores = ns::as<GenericPredicate>(predicateForKey(kScores))) return scores;
  Ref<GenericPredicate> scores = newList(kScores);
  setPredicateForKey(scores.get(), kScores);
  return scores.get();
}

Ref<GenericPredicate> PrediBaseDocument::predicateList() {
  Ref<GenericPredicate> list = newList("List Of ALL Predicates");
  if (TQFileDictionary* d = predicateDictionary()) {
    const Ref<ns::Array> all = d->allValues();
    for (const auto& p : *all) list->setValue(p.get());
  }
  return list;
}

GenericPredicate* PrediBaseDocument::formList() {
  return ns::as<GenericPredicate>(predicateForKey(kForms));
}

Object* PrediBaseDocument::addPredicate(Object* predicate) {
  if (ns::as<GenericForm>(predicate)) return addForm(predicate);
  return addPredicateBefore(predicate, nullptr);
}

Object* PrediBaseDocument::addPredicateBefore(Object* predicate, Object* successor) {
  if (!predicate) {
    ns::beep();
    return this;
  }
  auto* container = ns::as<GenericPredicate>(selected());
  if (!container) container = ns::as<GenericPredicate>(predicateForKey(kScores));
  if (container) {
    const std::uint64_t at = successor ? container->indexOfValue(successor) : container->count();
    if (at >= container->count())
      container->setValue(predicate);
    else
      container->setValueAtTo(at, predicate);
  } else if (!successor) {
    setPredicateForKey(predicate, kScores);
  }
  updateChangeCount(ns::Document::ChangeDone);
  return this;
}

Object* PrediBaseDocument::addForm(Object* form) {
  if (!ns::as<GenericForm>(form)) {
    ns::beep();
    return this;
  }
  addPredicateForm(form);
  updateChangeCount(ns::Document::ChangeDone);
  return this;
}

Object* PrediBaseDocument::addPredicateForm(Object* object) {
  auto* form = ns::as<GenericForm>(object);
  if (!form) return this;
  if (GenericPredicate* forms = formList()) forms->setValue(form);
  if (form->count() >= 2) {
    Ref<GenericForm> keep(form);
    for (std::uint64_t i = 0; i < form->count(); ++i)
      addPredicateForm(form->getValueAt(static_cast<std::uint32_t>(i)));
  }
  return this;
}

void PrediBaseDocument::willSetPredicateForKey(Object* predicate, std::string_view key) {
  TQFileDictionary* d = predicateDictionary();
  mustInvalidate_ = !d || d->objectForKey(key) != predicate;
}

void PrediBaseDocument::didSetPredicateForKey(Object*, std::string_view) {
  if (mustInvalidate_) invalidateSetRoot(true);
  mustInvalidate_ = false;
}

void PrediBaseDocument::invalidateSetRoot(bool setRoot) {
  Ref<GenericPredicate> list = predicateList();
  for (const auto& controller : std::vector(windowControllers())) {
    if (setRoot && controller->respondsTo("setRootPredicate:"))
      controller->perform("setRootPredicate:", {Ref<Object>(list.get())});
    if (controller->respondsTo("setBrowserIsValid:"))
      controller->perform("setBrowserIsValid:", {ns::Number::withBool(false)});
    if (controller->respondsTo("invalidate")) controller->perform("invalidate");
  }
}

void PrediBaseDocument::invalidate() { invalidateSetRoot(false); }

void PrediBaseDocument::updateChangeCount(int kind) {
  ns::Document::updateChangeCount(kind);
  invalidate();
}

void PrediBaseDocument::setDocumentEdited(bool edited) {
  if (edited) updateChangeCount(ns::Document::ChangeDone);
}

void PrediBaseDocument::addPredicateBrowserForPredicate(Object* predicate) {
  ns::Class* managerClass = ns::Class::named("PredicateManager");
  Ref<Object> made = managerClass ? managerClass->instantiate() : nullptr;
  auto* manager = ns::as<ns::WindowController>(made.get());
  if (!manager) return;
  manager->initWithWindowNibName("PrediBaseBrowser");
  if (manager->respondsTo("setRootPredicate:"))
    manager->perform("setRootPredicate:", {Ref<Object>(predicate)});
  addWindowController(manager);
  manager->window();
  manager->showWindow(nullptr);
  if (manager->respondsTo("setDocumentEdited:"))
    manager->perform("setDocumentEdited:", {ns::Number::withBool(isDocumentEdited())});
}

void PrediBaseDocument::addPredicateBrowser() {
  Ref<GenericPredicate> list = predicateList();
  addPredicateBrowserForPredicate(list.get());
}

void PrediBaseDocument::addPredicateBrowser(Object*) { addPredicateBrowser(); }

void PrediBaseDocument::addOmbretteBrowser(Object*) {}

void PrediBaseDocument::makeWindowControllers() {
  addPredicateBrowser();
  showWindows();
}

void PrediBaseDocument::close() {
  if (!mayClose()) return;
  Ref<Self> keep(this);
  if (auto* d = ns::as<Distributor>(distributor()))
    d->makeOmbrettesPerformSelector("closeOmbrette");
  PrediBaseDocumentBasics::close();
}
