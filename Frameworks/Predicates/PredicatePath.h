#pragma once
// Where a predicate lies below a root: the value indices from the root down
// to it, at each level the first value that is the predicate or holds it.
// Each predicate is visited once, so a tree that holds itself ends.

#include <cstdint>
#include <optional>
#include <vector>

#include "Frameworks/Predicates/GenericPredicate.h"

// None when the target is the root itself or not below it.
std::optional<std::vector<std::uint32_t>> pathToPredicate(const GenericPredicate& root,
                                                          const ns::Object* target);
