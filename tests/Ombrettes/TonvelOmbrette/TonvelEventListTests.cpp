// The events the harmonic plug-in makes from found predicates: notes,
// macros with their notes as satellites, and the found list left holding
// only what gave an event.
#include <gtest/gtest.h>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/TQFoundation/OrderedList.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"
#include "tests/Ombrettes/TonvelOmbrette/TonvelFixture.h"

namespace {

using ns::Ref;

Ref<CompoundPredicate> fullNote(double e, double h, double d) {
  return listPredicate("Note", {valuePredicate("E", e).get(), valuePredicate("H", h).get(),
                                valuePredicate("D", d).get()});
}

Ref<CompoundPredicate> macro(double x, GenericPredicate* notes) {
  auto m = listPredicate("Macro", {valuePredicate("MacroE", x).get()});
  if (notes) m->addValue(notes);
  return m;
}

std::string childNames(const CompoundPredicate& list) {
  std::string out;
  for (std::uint32_t i = 0; i < list.count(); ++i)
    out += (i ? " " : "") + ns::as<GenericPredicate>(list.getValueAt(i))->name()->str();
  return out;
}

// "space: coordinates [satellites]" per event, in the list's order.
std::string describe(const MatrixEvent& e) {
  std::string out = std::to_string(e.space()) + ":";
  for (double c : e.makePointer()) out += " " + std::to_string(static_cast<int>(c));
  if (ns::Array* satellites = e.satellites()) {
    out += " [";
    for (const auto& s : *satellites) out += describe(*ns::as<MatrixEvent>(s.get())) + ";";
    out += "]";
  }
  return out;
}

std::vector<std::string> eventsOf(OmbretteDriver& driver) {
  const Ref<ns::Object> held = driver.perform("eventList");
  std::vector<std::string> out;
  auto* list = ns::as<OrderedList>(held.get());
  for (std::uint64_t i = 0; list && i < list->count(); ++i)
    out.push_back(describe(*ns::as<MatrixEvent>(list->objectAtIndex(i))));
  return out;
}

using TonvelEvents = TonvelFixture;

TEST_F(TonvelEvents, FoundPredicatesBecomeNoteAndMacroEventsAndTheRestLeave) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  // Inside a macro a note needs only "H"; nothing is removed there.
  auto macroNotes =
      listPredicate("Notes", {fullNote(4, 67, 1).get(), note(5, 64).get(),
                              listPredicate("Note", {valuePredicate("H", 60).get()}).get(),
                              listPredicate("Rest", {valuePredicate("E", 6).get()}).get()});
  auto emptyNotes = listPredicate("Notes", {listPredicate("Rest").get()});
  auto found = listPredicate(
      "Note", {
                  fullNote(2, 62, 1).get(),                                       // kept
                  listPredicate("Rest", {valuePredicate("E", 1).get()}).get(),    // no "H"
                  listPredicate("Pitch", {valuePredicate("H", 61).get()}).get(),  // no "E"
                  macro(3, macroNotes.get()).get(),                               // kept
                  macro(7, nullptr).get(),                                        // no "Notes"
                  macro(8, emptyNotes.get()).get(),  // notes give nothing
                  note(0, 60).get(),                 // kept, no "D"
              });
  driver->setFoundPredicates(found.get());
  driver->perform("makeEventList");
  EXPECT_EQ(eventsOf(*driver), (std::vector<std::string>{"1: 3 [11: 4 67 1;11: 5 64 0;11: 0 60 0;]",
                                                         "11: 0 60 0", "11: 2 62 1"}));
  EXPECT_EQ(childNames(*found), "Note Macro Note");
  EXPECT_EQ(macroNotes->count(), 4u);
  EXPECT_EQ(emptyNotes->count(), 1u);

  // A new search's list replaces the events; an empty one leaves none.
  driver->setFoundPredicates(listPredicate("Note").get());
  driver->perform("makeEventList");
  EXPECT_TRUE(eventsOf(*driver).empty());
}

TEST_F(TonvelEvents, WithoutReductionOrMacrosNothingIsRemoved) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  const char* selector = "eventList:addEventsFromPredicate:reducePredicate:allowMacro:";
  for (bool reduce : {false, true}) {
    auto found =
        listPredicate("Note", {macro(3, listPredicate("Notes", {note(1, 60).get()}).get()).get(),
                               listPredicate("Pitch", {valuePredicate("H", 61).get()}).get()});
    auto events = ns::Array::mutableArray();
    driver->perform(selector,
                    {events, found, ns::Number::withBool(reduce), ns::Number::withBool(false)});
    // Without macros a macro is read as a note when it has an "H" below it.
    EXPECT_EQ(events->count(), 2u) << reduce;
    EXPECT_EQ(found->count(), 2u) << reduce;
    auto* first = ns::as<MatrixEvent>(events->objectAtIndex(0));
    EXPECT_EQ(first->space(), 11) << reduce;
    EXPECT_EQ(first->satellites(), nullptr);
  }
}

}  // namespace
