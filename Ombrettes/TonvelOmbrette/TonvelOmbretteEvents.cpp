// The driver's events: a note event per found note predicate, a macro event
// per found macro with its notes as satellites.
#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"

namespace {

constexpr std::uint8_t noteSpace = 11;  // E, H, D
constexpr std::uint8_t macroSpace = 1;  // E

void addEvent(ns::Object* list, MatrixEvent* event) {
  if (auto* ordered = ns::as<OrderedList>(list))
    ordered->addObject(event);
  else if (auto* array = ns::as<ns::Array>(list))
    array->addObject(event);
}

}  // namespace

void TonvelOmbretteDriver::makeEventList() {
  // Appended in arrival order and sorted once: a sorted list would insert
  // each event by a scan from the front.
  CompoundPredicate* found = foundPredicates();
  myEventList =
      OrderedList::arrayWithCapacity(found ? static_cast<std::uint32_t>(found->count()) : 0);
  if (found)
    eventListAddEventsFromPredicateReducePredicateAllowMacro(myEventList.get(), found, true, true);
  myEventList->sort();
}

void TonvelOmbretteDriver::eventListAddEventsFromPredicateReducePredicateAllowMacro(
    ns::Object* list, CompoundPredicate* predicate, bool reduce, bool allowMacro) {
  if (!list || !predicate) return;
  // Children leave the predicate as we go: j moves only past a kept one.
  for (std::uint32_t j = 0; j < predicate->count();) {
    ns::Ref<ns::Object> held(predicate->getValueAt(j));
    auto* child = ns::as<GenericPredicate>(held.get());
    ns::Ref<MatrixEvent> event;
    if (!child) {
      // Not a predicate: no event.
    } else if (allowMacro && child->hasPredicateOfNameString("MacroE")) {
      auto notes = ns::Array::mutableArray();
      if (auto* inner = ns::as<CompoundPredicate>(child->getFirstPredicateOfNameString("Notes")))
        eventListAddEventsFromPredicateReducePredicateAllowMacro(notes.get(), inner, reduce, false);
      if (notes->count() > 0) {
        event = ns::make<MatrixEvent>();
        event->initWithSpace(macroSpace);
        event->setDoubleValueAtIndex(child->doubleValueOf("MacroE"), 0);
        event->setSatellites(notes.get());
      }
    } else if ((!allowMacro || child->hasPredicateOfNameString("E")) &&
               child->hasPredicateOfNameString("H")) {
      event = ns::make<MatrixEvent>();
      event->initWithSpace(noteSpace);
      event->setDoubleValueAtIndex(child->doubleValueOf("E"), 0);
      event->setDoubleValueAtIndex(child->doubleValueOf("H"), 1);
      event->setDoubleValueAtIndex(child->doubleValueOf("D"), 3);
    }
    if (event) {
      addEvent(list, event.get());
      ++j;
    } else if (reduce && allowMacro) {
      predicate->removeValue(held.get());
    } else {
      ++j;
    }
  }
}
