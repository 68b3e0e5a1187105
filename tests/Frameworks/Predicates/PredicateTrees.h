#pragma once
// Small predicate trees for the tests, built as the importers build them:
// list predicates from the shared list form, value predicates from the
// shared value form.

#include <initializer_list>
#include <string>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"

inline ns::Ref<SimplePredicate> valuePredicate(const char* name, double value) {
  auto p = ns::as<SimplePredicate>(SimpleForm::valueForm()->makePredicate());
  p->setNameString(name);
  p->setDoubleValue(value);
  return p;
}

inline ns::Ref<SimplePredicate> textPredicate(const char* name, const char* text) {
  auto p = ns::as<SimplePredicate>(SimpleForm::valueForm()->makePredicate());
  p->setNameString(name);
  p->setStringValueAtTo(0, text);
  return p;
}

inline ns::Ref<CompoundPredicate> listPredicate(
    const char* name, std::initializer_list<GenericPredicate*> children = {}) {
  auto p = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  p->setNameString(name);
  for (GenericPredicate* child : children) p->addValue(child);
  return p;
}

inline ns::Ref<CompoundPredicate> note(double onset, double pitch) {
  return listPredicate("Note",
                       {valuePredicate("E", onset).get(), valuePredicate("H", pitch).get()});
}

// The names of a search answer, joined by spaces ("" for no answer).
inline std::string names(const ns::Array* found) {
  std::string out;
  if (!found) return out;
  for (const auto& o : *found) {
    if (!out.empty()) out += ' ';
    out += ns::as<GenericPredicate>(o.get())->name()->str();
  }
  return out;
}
