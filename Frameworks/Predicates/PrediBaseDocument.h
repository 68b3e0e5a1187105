#pragma once
// The working predicate-base document: a coordinator of its own (made on
// first use, closing its drivers before the document closes), the compound
// predicate "Scores" that receives imported scores, a fresh "List Of ALL
// Predicates" for its windows, and the forms kept under "Forms". Storing a
// different predicate under a key gives every predicate window a new root;
// any change of the change count revalidates them.

#include "Frameworks/Ombrino/PrediBaseDocumentBasics.h"
#include "Frameworks/Predicates/FormListProtocol.h"
#include "Frameworks/Predicates/GenericPredicate.h"

class Distributor;

class PrediBaseDocument : public PrediBaseDocumentBasics, public FormListProtocol {
  NS_CLASS(PrediBaseDocument)
 public:
  PrediBaseDocument();
  ~PrediBaseDocument() override;

  ns::Object* distributor() override;
  GenericPredicate* scorePredicate();
  ns::Ref<GenericPredicate> predicateList();
  GenericPredicate* formList() override;

  ns::Object* addPredicate(ns::Object* predicate);
  ns::Object* addPredicateBefore(ns::Object* predicate, ns::Object* successor);
  ns::Object* addForm(ns::Object* form) override;
  ns::Object* addPredicateForm(ns::Object* form);
  bool mustInvalidate() const { return mustInvalidate_; }

  void willSetPredicateForKey(ns::Object* predicate, std::string_view key) override;
  void didSetPredicateForKey(ns::Object* predicate, std::string_view key) override;
  void invalidateSetRoot(bool setRoot);
  void invalidate();
  void updateChangeCount(int kind) override;
  void setDocumentEdited(bool edited);

  // The predicate windows: the predicate manager's layout when it is loaded.
  void addPredicateBrowserForPredicate(ns::Object* predicate);
  void addPredicateBrowser();
  void addPredicateBrowser(ns::Object* sender);
  void addOmbretteBrowser(ns::Object* sender);

  void makeWindowControllers() override;
  void close() override;

 private:
  bool useOwnDistributor_ = true;
  ns::Ref<Distributor> myDistributor_;
  bool mustInvalidate_ = false;
};
