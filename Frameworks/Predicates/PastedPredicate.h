#pragma once
// The "pred" pasteboard type: one predicate or form archived alone. Read
// back, it may create only the classes a predicate base holds.

#include "Platform/Foundation/Data.h"

inline constexpr const char* PredicatePboardType = "pred";

// The archived object; none for missing or unreadable data (logged).
ns::Ref<ns::Object> readPastedPredicate(const ns::Data* data);
