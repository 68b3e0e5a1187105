#pragma once
// A search request as the "Import" tab states it, and the search it selects.
// `findWhat` (0 name, 2 type, 4 form name, 6 form) plus `findHow` (0 the
// predicate itself, 1 a predicate below it) choose the test; a sum outside
// 1..7 falls back to the name test. The empty find text searches nothing.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "Frameworks/Predicates/CompoundPredicate.h"

class FindPredicateSpecification {
 public:
  virtual ~FindPredicateSpecification() = default;

  virtual std::string findString() const = 0;
  virtual int findWhat() const = 0;
  virtual int findHow() const = 0;
  // 0 the driver's own document, -n n generations up, +n the open
  // sub-document with that global number.
  virtual int findSource() const = 0;
  // -2 unlimited, 0 none.
  virtual std::int32_t findLevels() const = 0;
  virtual bool cascadeSearch() const = 0;
};

// The test selector for a `findWhat` and `findHow` pair.
const char* findTestSelector(int findWhat, int findHow);

// A new list predicate named with the find text holding what the request
// finds below the root, save the kept-out predicates and any predicate that
// holds one at any depth, or nothing when that is nothing.
ns::Ref<CompoundPredicate> findPredicatesBelow(
    const GenericPredicate& root, const FindPredicateSpecification& request,
    std::initializer_list<const GenericPredicate*> keptOut = {});
