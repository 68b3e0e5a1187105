#pragma once
// The find panel over predicates (layout "Find"): searches below its
// manager's selection, or its list of all predicates, for a name, type,
// form name or form within a number of levels, and shows what it found as
// math text. The manager is a predicate window, a form manager or a
// predicate-base document, held weakly: one that went leaves nothing to
// search.

#include <string>

#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/TextView.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Array.h"

class PredicateFinder : public ns::Object {
  NS_CLASS(PredicateFinder)
 public:
  // The controls the layout makes.
  struct Outlets {
    ns::Ref<ns::Window> findPanel;
    ns::Ref<ns::Cell> findName;
    ns::Ref<ns::Cell> findLevels;
    ns::Ref<ns::PopUpButton> findLevelsMenu;
    ns::Ref<ns::PopUpButton> findWhat;
    ns::Ref<ns::PopUpButton> findHow;
    ns::Ref<ns::TextView> mathText;
  };
  void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
  const Outlets& outlets() const { return outlets_; }

  // Restores the panel's frame kept under its title.
  void awakeFromNib();
  bool windowShouldClose(ns::Object* sender);
  void showFindPanel(ns::Object* sender);

  ns::Object* manager() const { return manager_.get(); }
  // None, a predicate window, a form manager or a predicate-base document;
  // anything else is ignored.
  PredicateFinder* setManager(ns::Object* manager);

  void changeFindLevels(ns::PopUpButton* sender);
  void doSearch(ns::Object* sender);
  ns::Array* foundPredicates() const { return foundPredicates_.get(); }
  ns::Ref<ns::Array> searchForPredicates();
  ns::Ref<ns::Array> searchForPredicatesWithNameInLevels(const char* name, std::int32_t levels);
  // "{", the math text of each found predicate, "," between two, "\n}\n".
  void getMathStringOfFound(ns::Object* textView);

 private:
  ns::Ref<ns::Object> searchRoot() const;

  ns::Weak<ns::Object> manager_;
  Outlets outlets_;
  ns::Ref<ns::Array> foundPredicates_;
};
