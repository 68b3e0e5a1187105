/*
 * Fills the table of small numbers and their texts, and makes model predicates by asking the
 * shared list or value form for a new predicate and naming it. The table is built whole at the
 * first lookup and only read by index after that.
 */
#include "Application/ScoreTreeModels.h"

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/CLocale.h"

ScoreTreeModels::SmallValues::SmallValues() {
  for (int i = 0; i < smallValues; ++i) {
    integers[i] = ns::Number::withInt(i);
    decimals[i] = ns::String::with(ns::format("%d", i));
  }
}

ns::Ref<CompoundPredicate> ScoreTreeModels::list(const ns::String* name) {
  // The list form makes compound predicates only.
  ns::Ref<CompoundPredicate> made = ns::Ref<CompoundPredicate>(
      static_cast<CompoundPredicate*>(CompoundForm::listForm()->makePredicate().get()));
  // Without a name the predicate keeps what the form gave it; value() has no such test and passes
  // its name on.
  if (name) made->setName0(name);
  return made;
}

ns::Ref<SimplePredicate> ScoreTreeModels::value(const ns::String* name, std::int64_t tag) {
  // The value form makes simple predicates only.
  ns::Ref<SimplePredicate> made = ns::Ref<SimplePredicate>(
      static_cast<SimplePredicate*>(SimpleForm::valueForm()->makePredicate().get()));
  made->setName0(name);
  made->setTag(tag);
  return made;
}
