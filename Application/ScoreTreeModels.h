#pragma once
// What the trees of the score importers share: immutable numbers and their
// decimal texts for the small values that fill a score (keys, channels,
// velocities), made once for the run, and the making of model predicates,
// whose name, form and tag the predicates made like them share (see
// GenericPredicate::Alike). Values are replaced, never changed, so sharing
// them changes no answer.

#include <cstdint>

#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/String.h"

class CompoundPredicate;
class SimplePredicate;

class ScoreTreeModels {
 public:
  static constexpr int smallValues = 256;

  // The number and the "%d" text of a value from 0 below smallValues.
  static ns::Number* integer(int value);
  static ns::String* decimal(int value);

  // A list predicate of the shared list form, named.
  static ns::Ref<CompoundPredicate> list(const ns::String* name);
  // A value predicate of the shared value form, named and tagged.
  static ns::Ref<SimplePredicate> value(const ns::String* name, std::int64_t tag);
};
