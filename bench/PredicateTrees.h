#pragma once
// Score trees for the benchmarks, built as the importer builds them: list
// predicates from the shared list form, value predicates from the shared
// value form.

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"

namespace benchtrees {

inline ns::Ref<GenericPredicate> value(const char* name, double v) {
  ns::Ref<GenericPredicate> p = SimpleForm::valueForm()->makePredicate();
  p->setNameString(name);
  p->setDoubleValue(v);
  return p;
}

inline ns::Ref<CompoundPredicate> list(const char* name) {
  auto p = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  p->setNameString(name);
  return p;
}

}  // namespace benchtrees
