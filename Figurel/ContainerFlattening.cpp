/*
 * Copies the elements of nested collections into one mutable list or set. A single visitor,
 * forEachElement, both decides what counts as a collection and walks it, so the test and the
 * traversal cannot disagree. The two factory functions create the container and pass it to the
 * recursive function, which fills it in visiting order.
 */
#include "Figurel/ContainerFlattening.h"

#include "Platform/Foundation/CountedSet.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"

namespace figurel {

namespace {

// Answers false without a visit when the object is none of the four kinds; an empty collection
// still answers true.
template <class Visit>
bool forEachElement(const ns::Object& collection, Visit visit) {
  if (const auto* a = ns::as<ns::Array>(&collection)) {
    for (const auto& o : *a) visit(o.get());
  } else if (const auto* s = ns::as<ns::Set>(&collection)) {
    for (const auto& o : *s) visit(o.get());
  } else if (const auto* c = ns::as<ns::CountedSet>(&collection)) {
    for (const auto& o : *c) visit(o.get());
  } else if (const auto* d = ns::as<ns::Dictionary>(&collection)) {
    for (const auto& [key, value] : *d) visit(value.get());
  } else {
    return false;
  }
  return true;
}

// Kind and mutability are tested together, so an immutable list or set raises just as a
// non-collection does.
void add(ns::Object& container, ns::Object* element) {
  auto* a = ns::as<ns::Array>(&container);
  auto* s = ns::as<ns::Set>(&container);
  if (a && a->isMutable()) return a->addObject(element);
  if (s && s->isMutable()) return s->addObject(element);
  ns::Exception::raise(ns::InternalInconsistencyException,
                       "NSObject (ContainerFlattening) container does not respond to -addObject:.");
}

}  // namespace

bool isCollection(const ns::Object* object) {
  return object && forEachElement(*object, [](ns::Object*) {});
}

// With depth 1, (1, (2, (3))) gives 1, 2, (3): the inner list is entered at depth 0, where (3) is
// added whole. A negative depth only moves further from 0, so it never stops the descent.
void appendFlattenedToContainerDepth(const ns::Object& receiver, ns::Object& container,
                                     std::int32_t depth) {
  const bool ok = forEachElement(receiver, [&](ns::Object* element) {
    if (depth != 0 && isCollection(element))
      appendFlattenedToContainerDepth(*element, container, depth - 1);
    else
      add(container, element);
  });
  if (!ok)
    ns::Exception::raise(
        ns::InternalInconsistencyException,
        "NSObject (ContainerFlattening) container does not respond to -objectEnumerator.");
}

ns::Ref<ns::Array> flattenedArrayWithDeph(const ns::Object& receiver, std::int32_t depth) {
  auto a = ns::Array::mutableArray();
  appendFlattenedToContainerDepth(receiver, *a, depth);
  return a;
}

ns::Ref<ns::Set> flattenedSetWithDeph(const ns::Object& receiver, std::int32_t depth) {
  auto s = ns::Set::mutableSet();
  appendFlattenedToContainerDepth(receiver, *s, depth);
  return s;
}

}  // namespace figurel
