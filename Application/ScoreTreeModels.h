#pragma once
// What the trees of the score importers share: immutable numbers and their
// decimal texts for the small values that fill a score (keys, channels,
// velocities), made once for the run, the making of model predicates, whose
// name, form and tag the predicates made like them share (see
// GenericPredicate::Alike), and the appending of a note's value predicates.
// Values are replaced, never changed, so sharing them changes no answer.

#include <cstdint>

#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/String.h"

class ScoreTreeModels {
 public:
  static constexpr int smallValues = 256;

  // The number and the "%d" text of a value from 0 below smallValues.
  // Inline, as the importers ask for some of them at every note.
  static ns::Number* integer(int value) { return small().integers[value]; }
  static ns::String* decimal(int value) { return small().decimals[value]; }
  static bool isSmall(std::int64_t value) { return value >= 0 && value < smallValues; }

  // A list predicate of the shared list form, named.
  static ns::Ref<CompoundPredicate> list(const ns::String* name);
  // A value predicate of the shared value form, named and tagged.
  static ns::Ref<SimplePredicate> value(const ns::String* name, std::int64_t tag);

  // Appends to a fresh list a value predicate made like the model, holding a
  // share of the value (immutable, not null), and answers it. Fresh
  // children: appended without the duplicate scan, so each comes at the index
  // of its insertion. Always inline: a call costs a quarter of making a child.
  [[gnu::always_inline]] static SimplePredicate* add(CompoundPredicate& list,
                                                     const SimplePredicate& model,
                                                     ns::Object* value) {
    return adopt(list, SimplePredicate::like(model, value));
  }
  // The same, taking over the caller's reference to the value.
  [[gnu::always_inline]] static SimplePredicate* addTaking(CompoundPredicate& list,
                                                           const SimplePredicate& model,
                                                           ns::Ref<ns::Object> value) {
    return adopt(list, SimplePredicate::likeTaking(model, std::move(value)));
  }

 private:
  struct SmallValues {
    ns::Ref<ns::Number> integers[smallValues];
    ns::Ref<ns::String> decimals[smallValues];
    SmallValues();
  };
  static const SmallValues& small() {
    static const SmallValues* values = new SmallValues();
    return *values;
  }
  [[gnu::always_inline]] static SimplePredicate* adopt(CompoundPredicate& list,
                                                       ns::Ref<SimplePredicate> child) {
    SimplePredicate* const made = child.get();
    list.adoptValue(std::move(child));
    return made;
  }
};
