#pragma once
// Where the performance of an event is known before a field is integrated:
// one simplex (a simplex set), a list of initial sets, or the empty set that
// restricting a simplex set to a frame leaves. The space of a set is the
// space of its simplex; a list keeps an empty simplex that carries the union
// of its elements' spaces as recorded when it was made or extended.
//
// A list never holds itself, directly or deeper: such an element is refused,
// and so is an archive that describes one. Elements may be shared; flatten
// answers lists that share the receiver's simplex sets.
//
// Archive (class version 1): the list array, the simplex (may be none) and
// the list flag as "c". Version 0 stored an immutable list.

#include <cstdint>

#include "Frameworks/Gestura/Simplex.h"
#include "Platform/Foundation/Array.h"

class InitialSet : public TqRefCountObject, public SpaceProtocol {
  NS_CLASS(InitialSet)
 public:
  // A simplex set with an empty simplex of space 0.
  InitialSet();

  // Kinds.
  bool isInitialSimplex() const { return !isList && mySimplex; }
  bool isInitialList() const { return isList; }
  // A list whose elements are all simplex sets (an empty list is flat).
  bool isFlat() const;

  // The simplex of a simplex set, none otherwise.
  Simplex* simplex() const { return isInitialSimplex() ? mySimplex.get() : nullptr; }
  // Replaces the simplex of a simplex set; none (and no change) otherwise.
  InitialSet* setSimplex(Simplex* s);

  // Elements.
  std::int32_t listCount() const { return static_cast<std::int32_t>(myList->count()); }
  InitialSet* initialSetAt(std::int32_t i) const;
  // Inserts before index i (i = count appends). None for an index past the
  // count, a missing element, or one that is or holds the receiver.
  InitialSet* setInitialSetAt(InitialSet* s, std::int32_t i);
  InitialSet* lastInitialSet() const;
  // By identity; the largest signed integer when absent.
  std::uint64_t indexOfObject(const ns::Object* o) const;
  bool contains(const ns::Object* o) const;

  // Becoming and making lists.
  // A list whose space is the union of its elements' spaces.
  InitialSet* convertToInitialList();
  // A new list of the receiver's class holding the receiver itself.
  ns::Ref<InitialSet> wrapSelfInList();
  // The receiver becomes a list holding a copy of its former self.
  InitialSet* realizeAsList();
  // The receiver (a list) or a new list wrapping it, extended by the
  // elements of a list argument or by a simplex argument as one element.
  ns::Ref<InitialSet> makeListWith(InitialSet* p);
  // A flat list of the simplex sets below, shared; elements that flatten to
  // none are passed over; none when nothing remains.
  ns::Ref<InitialSet> flatten();
  // Drops the simplices with a point outside the score's frame (an object
  // that is no score changes nothing); answers the receiver.
  InitialSet* restrictTo(ns::Object* score);
  // Answers the receiver unchanged.
  InitialSet* excludeFrom(ns::Object* score);
  // The element (or simplex set) within whose neighbourhood the event lies.
  InitialSet* veryNearInitialSetTo(MatrixEvent* e);

  // The space protocol of the simplex; an empty set answers 0 or none.
  InitialSet* setSpaceAtTo(std::int64_t index, bool flag) override;
  InitialSet* setSpaceTo(std::uint8_t space) override;
  std::uint8_t space() const override { return mySimplex ? mySimplex->space() : 0; }

  // A deep copy: copies of the elements and of the simplex.
  ns::Ref<ns::Object> copy() const override;

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

 protected:
  // Whether the receiver is s or lies below it.
  bool isWithin(const InitialSet* s) const;

 private:
  ns::Ref<ns::Array> myList;
  ns::Ref<Simplex> mySimplex;
  bool isList = false;
};
