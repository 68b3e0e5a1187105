#pragma once
// A predicate base archived by the older NeXTSTEP system: four root objects
// in order, the score predicate, one object the program does not use, the
// predicate list (a compound predicate) and the weight list (weights only).
// The archive may create only the classes a predicate base holds; anything
// else, a missing object or one of the wrong kind raises with the byte
// offset the read had reached, so a caller gets all four or nothing.

#include <vector>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Platform/Foundation/Data.h"

struct OldPrediBaseArchive {
  ns::Ref<GenericPredicate> score;
  ns::Ref<CompoundPredicate> predicates;
  std::vector<ns::Ref<Weight>> weights;

  static OldPrediBaseArchive read(const ns::Data& data);
};
