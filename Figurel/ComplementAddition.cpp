/*
 * Builds differences and unions as new sets and leaves the arguments as they are. complementOfSet
 * and complementInSet both rest on complement, the second with its arguments swapped, and support
 * goes through setAt to check each element's type.
 */
#include "Figurel/ComplementAddition.h"

#include "Platform/Foundation/Exception.h"

namespace figurel {

ns::Ref<ns::Set> complement(const ns::Set& a, const ns::Set& b) {
  auto out = ns::Set::mutableSet();
  // {1, 2, 3} without {2, 5} gives {1, 3}: members found only in b have no effect.
  for (const auto& m : a)
    if (!b.containsObject(m.get())) out->addObject(m.get());
  return out;
}

ns::Ref<ns::Set> complementOfSet(const ns::Set& receiver, const ns::Set& set) {
  return complement(receiver, set);
}

ns::Ref<ns::Set> complementInSet(const ns::Set& receiver, const ns::Set& set) {
  return complement(set, receiver);
}

bool isSupersetOfSet(const ns::Set& receiver, const ns::Set& set) {
  // An empty set passes for any receiver, even an empty one.
  for (const auto& m : set)
    if (!receiver.containsObject(m.get())) return false;
  return true;
}

const ns::Set& setAt(const ns::Array& sets, std::size_t index) {
  const auto* s = ns::as<ns::Set>(sets.objectAtIndex(index));
  if (!s)
    ns::Exception::raise(ns::InvalidArgumentException,
                         "a list of sets holds " + sets.objectAtIndex(index)->className());
  // The reference is good only as long as something, such as the list, holds the set.
  return *s;
}

ns::Ref<ns::Set> support(const ns::Array& sets) {
  auto out = ns::Set::mutableSet();
  for (std::size_t i = 0; i < sets.count(); ++i)
    for (const auto& m : setAt(sets, i)) out->addObject(m.get());
  return out;
}

}  // namespace figurel
