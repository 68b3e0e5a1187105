#include "Application/ScoreTreeModels.h"

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/CLocale.h"

namespace {

struct SmallValues {
  ns::Ref<ns::Number> integers[ScoreTreeModels::smallValues];
  ns::Ref<ns::String> decimals[ScoreTreeModels::smallValues];

  SmallValues() {
    for (int i = 0; i < ScoreTreeModels::smallValues; ++i) {
      integers[i] = ns::Number::withInt(i);
      decimals[i] = ns::String::with(ns::format("%d", i));
    }
  }
};

const SmallValues& small() {
  static const SmallValues* values = new SmallValues();
  return *values;
}

}  // namespace

ns::Number* ScoreTreeModels::integer(int value) { return small().integers[value]; }

ns::String* ScoreTreeModels::decimal(int value) { return small().decimals[value]; }

ns::Ref<CompoundPredicate> ScoreTreeModels::list(const ns::String* name) {
  // The list form makes compound predicates only.
  ns::Ref<CompoundPredicate> made = ns::Ref<CompoundPredicate>(
      static_cast<CompoundPredicate*>(CompoundForm::listForm()->makePredicate().get()));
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
