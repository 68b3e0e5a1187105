#pragma once
// The comparison interface by which ordered lists order their elements. A
// class declares it by deriving from Ordering (and naming the protocol
// "Ordering" on its class object). Each class defines its own answers; the
// ordered list relies on compareTo for sorting, smallerThan for sorted
// insertion and equalTo for removing neighbours, and does not check that the
// answers agree with each other.

#include <cstdint>

#include "Platform/Foundation/Object.h"

class Ordering {
 public:
  virtual ~Ordering() = default;
  // Negative (as a rule -1) when the receiver orders before the argument, 0
  // when equal in the order, positive (as a rule 1) after.
  virtual std::int64_t compareTo(const ns::Object* other) const = 0;
  virtual bool equalTo(const ns::Object* other) const = 0;
  virtual bool largerThan(const ns::Object* other) const = 0;
  virtual bool smallerThan(const ns::Object* other) const = 0;
  virtual bool smallerEqualThan(const ns::Object* other) const = 0;
  virtual bool largerEqualThan(const ns::Object* other) const = 0;
};

// The Ordering view of an object, or null when it does not declare it.
inline const Ordering* orderingOf(const ns::Object* o) { return dynamic_cast<const Ordering*>(o); }
