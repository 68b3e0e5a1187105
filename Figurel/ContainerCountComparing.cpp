/*
 * Orders two containers by their number of elements, even when they are of different kinds:
 * countOf tries four classes in turn and raises for anything else, and countCompare makes -1, 0 or
 * 1 of the two counts.
 */
#include "Figurel/ContainerCountComparing.h"

#include "Platform/Foundation/CountedSet.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Set.h"

namespace figurel {

namespace {

std::size_t countOf(const ns::Object& o) {
  if (const auto* a = ns::as<ns::Array>(&o)) return a->count();
  if (const auto* s = ns::as<ns::Set>(&o)) return s->count();
  if (const auto* c = ns::as<ns::CountedSet>(&o)) return c->count();
  if (const auto* d = ns::as<ns::Dictionary>(&o)) return d->count();
  ns::Exception::raise(ns::InvalidArgumentException,
                       "countCompare: " + o.className() + " has no count");
}

}  // namespace

int countCompare(const ns::Object& receiver, const ns::Object& other) {
  const std::size_t a = countOf(receiver), b = countOf(other);
  // Compared, not subtracted: the counts are unsigned, so 2 - 3 would wrap round to a huge value.
  return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace figurel
