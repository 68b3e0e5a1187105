/*
 * Keeps a tree of simplex sets and lists, and builds, flattens, searches, trims and archives it.
 * Lists refer to their elements instead of copying them, so a change to a shared element shows in
 * every list that holds it. setInitialSetAt refuses an element that would close a loop, and the
 * recursive methods rely on that to end. A list is also searched by its recorded space, which
 * convertToInitialList and makeListWith bring up to date but setInitialSetAt and restrictTo leave
 * alone.
 */
#include "Frameworks/Gestura/InitialSet.h"

#include <vector>

#include "Frameworks/Gestura/GraphWalk.h"
#include "Frameworks/Gestura/LocalGestura.h"
#include "Frameworks/Gestura/SpaceBindings.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

using ns::Ref;

// The 1 is the class version; initWithCoder refuses anything above it, so a new archive layout has
// to change both places.
NS_REGISTER_CLASS_WITH(InitialSet, TqRefCountObject, 1, [](ns::Class& c) {
  using S = InitialSet;
  bindSpaceProtocol<InitialSet>(c);
  NS_OPERATION(c, "isInitialSimplex", &S::isInitialSimplex);
  NS_OPERATION(c, "isInitialList", &S::isInitialList);
  NS_OPERATION(c, "isFlat", &S::isFlat);
  NS_OPERATION(c, "simplex", &S::simplex);
  NS_OPERATION(c, "setSimplex:", &S::setSimplex);
  NS_OPERATION(c, "listCount", &S::listCount);
  NS_OPERATION(c, "initialSetAt:", &S::initialSetAt);
  NS_OPERATION(c, "setInitialSet:at:", &S::setInitialSetAt);
  NS_OPERATION(c, "lastInitialSet", &S::lastInitialSet);
  NS_OPERATION(c, "indexOfObject:", &S::indexOfObject);
  NS_OPERATION(c, "contains:", &S::contains);
  NS_OPERATION(c, "convertToInitialList", &S::convertToInitialList);
  NS_OPERATION(c, "wrapSelfInList", &S::wrapSelfInList);
  NS_OPERATION(c, "realizeAsList", &S::realizeAsList);
  NS_OPERATION(c, "makeListWith:", &S::makeListWith);
  NS_OPERATION(c, "flatten", &S::flatten);
  NS_OPERATION(c, "restrictTo:", &S::restrictTo);
  NS_OPERATION(c, "excludeFrom:", &S::excludeFrom);
  NS_OPERATION(c, "veryNearInitialSetTo:", &S::veryNearInitialSetTo);
})

InitialSet::InitialSet() : myList(ns::Array::mutableArray()), mySimplex(ns::make<Simplex>()) {}

bool InitialSet::isFlat() const {
  if (!isList) return false;
  // A set emptied by restrictTo is neither a simplex set nor a list, so one such element makes the
  // list not flat.
  for (const auto& e : myList->items())
    if (!static_cast<InitialSet&>(*e).isInitialSimplex()) return false;
  return true;
}

InitialSet* InitialSet::setSimplex(Simplex* s) {
  // An emptied set fails this test as well, so it cannot be given a new simplex here.
  if (!isInitialSimplex() || !s) return nullptr;
  mySimplex = s;
  return this;
}

InitialSet* InitialSet::initialSetAt(std::int32_t i) const {
  return ns::as<InitialSet>(myList->objectAt(static_cast<std::uint64_t>(i)));
}

bool InitialSet::isWithin(const InitialSet* s) const {
  bool found = false;
  // The walk goes down from s and looks for the receiver. The assignment in the visitor both
  // records the hit and stops the walk.
  walkOnce<InitialSet>(
      {s}, [](const InitialSet& set) -> const ns::Array& { return *set.myList; },
      [&](const InitialSet* set) { return found = set == this; });
  return found;
}

InitialSet* InitialSet::setInitialSetAt(InitialSet* s, std::int32_t i) {
  // isWithin covers s being the receiver and s holding it at any depth. An element already in the
  // list is accepted again. With two elements, index 2 appends and 3 is refused.
  if (!s || i < 0 || i > listCount() || isWithin(s)) return nullptr;
  myList->insertObjectAtIndex(s, static_cast<std::size_t>(i));
  return this;
}

InitialSet* InitialSet::lastInitialSet() const {
  return static_cast<InitialSet*>(myList->lastObject());
}

std::uint64_t InitialSet::indexOfObject(const ns::Object* o) const {
  return myList->indexOfObjectIdenticalTo(o);
}

bool InitialSet::contains(const ns::Object* o) const { return indexOfObject(o) != ns::NotFound; }

// ---- lists

InitialSet* InitialSet::convertToInitialList() {
  // Elements of spaces 1 and 6 give 7; an empty list gives 0. A simplex set converted directly
  // loses its simplex, which is why realizeAsList first stores a copy of itself as an element.
  std::uint8_t space = 0;
  for (const auto& e : myList->items()) space |= static_cast<InitialSet&>(*e).space();
  // A list's simplex only carries its space.
  mySimplex = ns::make<Simplex>();
  mySimplex->setSpaceTo(space);
  isList = true;
  return this;
}

Ref<InitialSet> InitialSet::wrapSelfInList() {
  // Instantiating the receiver's own class keeps a subclass's lists in that subclass; the casts in
  // LGInitialSet depend on it. The new list cannot lie below the receiver, so no loop check is
  // needed.
  Ref<InitialSet> list = ns::as<InitialSet>(classObject().instantiate());
  list->myList->addObject(this);
  list->convertToInitialList();
  return list;
}

InitialSet* InitialSet::realizeAsList() {
  // The copy has to be taken before the elements are removed. It also keeps the set from holding
  // itself.
  const Ref<ns::Object> former = copy();
  myList->removeAllObjects();
  myList->addObject(former.get());
  return convertToInitialList();
}

Ref<InitialSet> InitialSet::makeListWith(InitialSet* p) {
  Ref<InitialSet> r = isList ? Ref<InitialSet>(this) : wrapSelfInList();
  if (!p) return r;
  const Ref<InitialSet> q = p->isList ? Ref<InitialSet>(p) : p->wrapSelfInList();
  // A copy of the array, because p may be the receiver: r and q are then the same list, and it
  // grows while the loop runs.
  const std::vector<Ref<ns::Object>> elements = q->myList->items();
  for (const auto& e : elements) {
    auto* element = static_cast<InitialSet*>(e.get());
    // An element that is or holds r is passed over, and its space is not added.
    if (!r->setInitialSetAt(element, r->listCount())) continue;
    r->setSpaceTo(r->space() | element->space());
  }
  return r;
}

Ref<InitialSet> InitialSet::flatten() {
  if (isInitialSimplex()) return wrapSelfInList();
  if (!isList) return nullptr;
  // The list gathered here is always a fresh one from wrapSelfInList, so extending it in place
  // leaves the receiver's lists alone. {A, {B, C}} starts as {A} and becomes {A, B, C}.
  Ref<InitialSet> flat;
  const std::vector<Ref<ns::Object>> elements = myList->items();
  for (const auto& e : elements) {
    const Ref<InitialSet> part = static_cast<InitialSet&>(*e).flatten();
    if (part) flat = flat ? flat->makeListWith(part.get()) : part;
  }
  return flat;
}

InitialSet* InitialSet::restrictTo(ns::Object* score) {
  auto* lg = ns::as<LocalGestura>(score);
  if (!lg) return this;
  if (isInitialSimplex()) {
    // One point outside the frame drops the whole simplex. Since elements are shared, other lists
    // holding this set see it emptied too.
    for (std::int32_t i = 0; i < mySimplex->pointCount(); ++i)
      if (!lg->frameContains(mySimplex->pointAt(i).get())) {
        mySimplex = nullptr;
        break;
      }
    return this;
  }
  // Runs backwards so that a removal does not shift the elements still to be visited. Sublists
  // that end up empty are removed like emptied simplex sets.
  for (std::int32_t i = listCount() - 1; i >= 0; --i) {
    InitialSet* element = initialSetAt(i);
    element->restrictTo(lg);
    if (!element->simplex() && element->listCount() == 0)
      myList->removeObjectAtIndex(static_cast<std::size_t>(i));
  }
  return this;
}

InitialSet* InitialSet::excludeFrom(ns::Object*) { return this; }

InitialSet* InitialSet::veryNearInitialSetTo(MatrixEvent* e) {
  // For a list this is the recorded space, which must cover its elements' dimensions or they are
  // never looked at.
  if (!e || (space() & e->space()) == 0) return nullptr;
  if (isList) {
    for (std::int32_t i = 0; i < listCount(); ++i)
      if (initialSetAt(i)->veryNearInitialSetTo(e)) return initialSetAt(i);
    return nullptr;
  }
  if (!mySimplex) return nullptr;
  const Ref<MatrixEvent> projected = e->projectTo(mySimplex->space());
  return projected && mySimplex->isVeryNearTo(projected.get()) ? this : nullptr;
}

// ---- space

InitialSet* InitialSet::setSpaceAtTo(std::int64_t index, bool flag) {
  if (!mySimplex) return nullptr;
  mySimplex->setSpaceAtTo(index, flag);
  return this;
}

InitialSet* InitialSet::setSpaceTo(std::uint8_t space) {
  // On a list this changes only the recorded space, not the elements.
  if (!mySimplex) return nullptr;
  mySimplex->setSpaceTo(space);
  return this;
}

// ---- copies and archives

Ref<ns::Object> InitialSet::copy() const {
  Ref<InitialSet> c = ns::as<InitialSet>(classObject().instantiate());
  // Each entry is copied by itself, so an element listed twice becomes two separate copies.
  for (const auto& e : myList->items()) c->myList->addObject(e->copy());
  c->mySimplex = mySimplex ? ns::as<Simplex>(mySimplex->copy()) : nullptr;
  c->isList = isList;
  return c;
}

void InitialSet::encodeWithCoder(ns::Coder& coder) const {
  coder.encodeObject(myList.get());
  coder.encodeObject(mySimplex.get());
  coder.encodeValue("c", static_cast<std::int8_t>(isList ? 1 : 0));
}

Ref<ns::Object> InitialSet::initWithCoder(ns::Coder& coder) {
  auto refuse = [](const std::string& why) {
    ns::Exception::raise(ns::ArchiverArchiveInconsistency, "initial set: " + why);
  };
  if (coder.versionForClassName("InitialSet") > 1) refuse("a version above 1");
  // Everything is decoded and checked before a field is assigned, so a refused archive leaves the
  // receiver's fields as they were. The order must match encodeWithCoder.
  const Ref<ns::Array> list = coder.decodeObjectOf<ns::Array>();
  const Ref<Simplex> simplex = coder.decodeObjectOf<Simplex>();
  const bool listFlag = coder.decodeValue<std::int8_t>("c") != 0;
  if (!list) refuse("no list");
  for (const auto& e : list->items()) {
    auto* element = ns::as<InitialSet>(e.get());
    if (!element) refuse("an element that is no initial set");
    if (isWithin(element)) refuse("a list that holds itself");
  }
  if (!listFlag && list->count() > 0) refuse("a simplex set with elements");
  // Later insertions and removals need a mutable array, whatever kind the archive held.
  myList = ns::as<ns::Array>(list->mutableCopy());
  mySimplex = simplex;
  isList = listFlag;
  return Ref<ns::Object>(this);
}
