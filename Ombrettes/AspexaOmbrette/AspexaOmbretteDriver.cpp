/*
 * Makes weights from marks found by name. A doMake action clears the present weight, runs a find
 * method, has makeEventListOfType turn lastFoundPredicates into the sorted myEventList, and then
 * lets the AX object or makeCustomWeight build the weight that finish installs and announces.
 * Since each search feeds the list read right after it, the two steps must stay paired. The
 * preferences supply the names to search for and the index that becomes a mark's value. The driver
 * also loads, shows and closes the preference panels.
 */
#include "Ombrettes/AspexaOmbrette/AspexaOmbretteDriver.h"

#include <cmath>
#include <vector>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteObject.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"

using ns::Object;
using ns::Ref;
using Group = AspexaPreferences::Group;

// The menu items reach the show actions by these strings, so a name changed here has to be changed
// in insertCustomMenuCells too.
NS_REGISTER_CLASS_WITH(AspexaOmbretteDriver, OmbretteDriver, 0, [](ns::Class& c) {
  using D = AspexaOmbretteDriver;
  describeOmbrette<D>(c);
  NS_OPERATION(c, "customAwakeFromNib", &D::customAwakeFromNib);
  NS_OPERATION(c, "closeOmbretteWindows", &D::closeOmbretteWindows);
  NS_OPERATION(c, "windowDidResignKey:", &D::windowDidResignKey);
  NS_OPERATION(c, "findAbsDynEvents:", &D::findAbsDynEvents);
  NS_OPERATION(c, "findRelDynEvents:", &D::findRelDynEvents);
  NS_OPERATION(c, "findAbsTpoEvents:", &D::findAbsTpoEvents);
  NS_OPERATION(c, "findRelTpoEvents:", &D::findRelTpoEvents);
  NS_OPERATION(c, "findArtiEvents:", &D::findArtiEvents);
  NS_OPERATION(c, "findCustomEvents:", &D::findCustomEvents);
  NS_OPERATION(c, "makeEventListOfType:", &D::makeEventListOfType);
  NS_OPERATION(c, "eventList", &D::eventList);
  NS_OPERATION(c, "doMakeDynaWeight:", &D::doMakeDynaWeight);
  NS_OPERATION(c, "doMakeTempoWeight:", &D::doMakeTempoWeight);
  NS_OPERATION(c, "doMakeArtiWeight:", &D::doMakeArtiWeight);
  NS_OPERATION(c, "doMakeCustom1DWeight:", &D::doMakeCustom1DWeight);
  NS_OPERATION(c, "doMakeCustom2DWeight:", &D::doMakeCustom2DWeight);
  NS_OPERATION(c, "showArticulation:", &D::showArticulation);
  NS_OPERATION(c, "showArpeggio:", &D::showArpeggio);
  NS_OPERATION(c, "showOrnaments:", &D::showOrnaments);
  NS_OPERATION(c, "showTuning:", &D::showTuning);
  NS_OPERATION(c, "showOthers:", &D::showOthers);
  NS_OPERATION(c, "showAbsDynamics:", &D::showAbsDynamics);
  NS_OPERATION(c, "showRelDynamics:", &D::showRelDynamics);
  NS_OPERATION(c, "showRelTempo:", &D::showRelTempo);
  NS_OPERATION(c, "axObject", &D::axObject);
  NS_OPERATION(c, "preferences", &D::preferences);
  NS_OPERATION(c, "coordPopUp1", &D::coordPopUp1);
  NS_OPERATION(c, "coordPopUp2", &D::coordPopUp2);
})

AspexaOmbretteDriver::~AspexaOmbretteDriver() {
  // Closes what closeOmbretteWindows has not already taken out of the slots; frames are not saved
  // on this path.
  for (auto& p : panels_)
    if (Ref<ns::Window> panel = std::move(p)) panel->close();
}

// --- window and panels -------------------------------------------------------

void AspexaOmbretteDriver::insertCustomMenuCells() {
  struct Item {
    const char* title;
    const char* action;
    // True sends the action to the preferences object, false to this driver.
    bool atPreferences;
  };
  static constexpr Item items[] = {
      {"Articulation Prefs", "showArticulation:", false},
      {"Absolute Dynamic Prefs", "showAbsDynamics:", false},
      {"Relative Dynamic Prefs", "showRelDynamics:", false},
      {"Tempo Prefs", "showRelTempo:", false},
      {"Load Preferences", "openPrefsFile:", true},
      {"Save Preferences As", "savePrefsFileAs:", true},
      {"Save Weight As", "saveWeightAs:", false},
  };
  for (const Item& item : items) {
    // The target is read once, while the menu is built, so myPreferences must be set by then for
    // its two items to reach it.
    Object* target = item.atPreferences ? static_cast<Object*>(myPreferences.get()) : this;
    ombretteMenu()->addItemWithTitle(item.title, item.action, "", target);
  }
}

void AspexaOmbretteDriver::customAwakeFromNib() {
  if (myValueNameField) myValueNameField->setText("AX");
}

void AspexaOmbretteDriver::setPanel(Panel which, ns::Window* window) {
  panels_[which] = window;
  // The title is also the key under which closeOmbretteWindows saves the frame, so a panel with a
  // changed title no longer finds its saved place.
  if (window) window->setFrameUsingName(window->title());
}

void AspexaOmbretteDriver::showSection(Panel which, const char* section) {
  // A section is loaded once, even when it gave no panel.
  if (!sectionLoaded_[which]) {
    // Set before the load, so that a call arriving here during the load does not start a second
    // one.
    sectionLoaded_[which] = true;
    loadNibSection(section);
  }
  showPanel(which);
}

void AspexaOmbretteDriver::showPanel(Panel which) {
  if (ns::Window* panel = panels_[which].get()) panel->makeKeyAndOrderFront();
}

void AspexaOmbretteDriver::hideWindow(Object* sender) {
  // The panels are ordered out and not closed: they keep their slots, and showPanel can bring them
  // back.
  for (const auto& panel : panels_)
    if (panel) panel->orderOut();
  OmbretteDriver::hideWindow(sender);
}

void AspexaOmbretteDriver::closeOmbretteWindows() {
  // Each panel is closed once: it leaves the driver before it closes.
  for (auto& p : panels_)
    if (Ref<ns::Window> panel = std::move(p)) {
      panel->saveFrameUsingName(panel->title());
      panel->close();
    }
  OmbretteDriver::closeOmbretteWindows();
}

// --- searches ----------------------------------------------------------------

void AspexaOmbretteDriver::findNames(const std::vector<std::string>& names) {
  FindPredicatesWindowController* find = findPredicatesWindowController();
  if (!find) return;
  initSearchWithFindPredicateSpecification(find);
  find->setCascadeSearch(false);
  for (const std::string& name : names) {
    // Nothing is named the empty text (the tempo list's unnamed cells).
    if (name.empty()) continue;
    // This overwrites the find window's own search string, the one findCustomEvents reads, so the
    // last name searched stays there afterwards.
    find->setFindString(name);
    doSearchWithFindPredicateSpecification(find);
  }
}

void AspexaOmbretteDriver::findGroup(Group group) {
  std::vector<std::string> names;
  // Without preferences the list stays empty, and findNames initialises a search but looks for
  // nothing.
  if (myPreferences)
    for (std::int64_t i = 0; i < AspexaPreferences::countOf(group); ++i) {
      const char* name =
          myPreferences->stringValueOfParameter(AspexaPreferences::nameKeyOf(group, i));
      // A parameter without a name becomes the empty text, which findNames passes over.
      names.emplace_back(name ? name : "");
    }
  findNames(names);
}

void AspexaOmbretteDriver::findAbsDynEvents(Object*) { findGroup(AspexaPreferences::AbsDyn); }
void AspexaOmbretteDriver::findRelDynEvents(Object*) { findGroup(AspexaPreferences::RelDyn); }
// These names are fixed, so this search needs no preferences; AbsTpo is likewise exempt from the
// assertion in makeEventListOfType.
void AspexaOmbretteDriver::findAbsTpoEvents(Object*) { findNames({"BPM", "Tempo"}); }
void AspexaOmbretteDriver::findRelTpoEvents(Object*) { findGroup(AspexaPreferences::RelTpo); }
// Finds the notes themselves. Their articulation is read later from the child "Art".
void AspexaOmbretteDriver::findArtiEvents(Object*) { findNames({"Note"}); }

void AspexaOmbretteDriver::findCustomEvents(Object*) {
  FindPredicatesWindowController* find = findPredicatesWindowController();
  // The list holds a copy of the string, so setFindString cannot change the name while it is being
  // searched.
  if (find) findNames({find->findString()});
}

// --- event lists -------------------------------------------------------------

namespace {

// The first child of that name anywhere below q, or none.
GenericPredicate* child(const GenericPredicate& q, const std::string& name) {
  // An empty name matches nothing, so a custom weight with an empty value name gets no events.
  return name.empty() ? nullptr : q.getFirstPredicateOfNameString(name.c_str());
}

// Bit k of space says that the event has a value on dimension k, counted in the order E, H, L, D,
// G, C. E with H and D is 1 + 2 + 8 = 11.
Ref<MatrixEvent> eventOfSpace(std::uint8_t space) {
  auto e = ns::make<MatrixEvent>();
  e->initWithSpace(space);
  return e;
}

struct Coordinate {
  std::string name;  // the child that gives it
  std::int64_t dimension;
};

std::optional<Coordinate> coordinateOf(ns::PopUpButton* popUp) {
  ns::MenuItem* item = popUp ? popUp->selectedItem() : nullptr;
  // The range keeps the shift that builds the space, and the letter looked up for the error text,
  // within the six dimensions.
  if (!item || item->tag() < 0 || item->tag() > 5) return std::nullopt;
  // The title serves as the child's name and the tag as its dimension, so the pop-up's titles must
  // be spelled like the children they stand for.
  return Coordinate{item->title(), item->tag()};
}

}  // namespace

// The comparisons rely on the order of the types: up to RelTpo they are marks placed by an onset,
// Arti stands for notes, and from Custom1D on the pop-ups choose the coordinates. The list is
// replaced first, so a missing search result or an exception leaves an empty list and not the
// previous one.
void AspexaOmbretteDriver::makeEventListOfType(std::int64_t type) {
  myEventList = OrderedList::arrayWithCapacity(0);
  CompoundPredicate* lastFound = lastFoundPredicates();
  if (!lastFound) return;
  const AspexaPreferences* prefs = myPreferences.get();
  // Names become indices only through the preferences. Absolute tempo and custom events take their
  // values from the predicates and can do without.
  NS_PARAMETER_ASSERT(prefs || type == AbsTpo || type >= Custom1D);
  std::optional<Coordinate> c1, c2;
  std::string valueName;
  if (type >= Custom1D) {
    c1 = coordinateOf(myCoordPopUp1.get());
    if (type == Custom2D) c2 = coordinateOf(myCoordPopUp2.get());
    if (!c1 || (type == Custom2D && !c2))
      ns::Exception::raise("Aspexa", "Choose the coordinates of the custom weight.");
    // Equal dimensions would set the same bit twice, and the second coordinate would overwrite the
    // first.
    if (c2 && c1->dimension == c2->dimension)
      ns::Exception::raise("Aspexa",
                           "The two coordinates of a custom 2D weight must be two dimensions; "
                           "both pop-ups give " +
                               std::string(1, "EHLDGC"[c1->dimension]) + ".");
    valueName = myValueNameField ? myValueNameField->text().toStdString() : "";
  }
  // One BPM predicate without an onset may serve as a starting mark, placed at -1. The flag spans
  // all result lists, so further ones are treated like other marks without an onset.
  bool bpmTaken = false;
  std::size_t unusable = 0;
  std::vector<Ref<MatrixEvent>> events;
  for (std::uint32_t r = 0; r < lastFound->count(); ++r) {
    auto* results = ns::as<GenericPredicate>(lastFound->getValueAt(r));
    if (!results) continue;
    // Predicates leave their result list after the walk, never during it.
    std::vector<Ref<Object>> leaving;
    for (std::uint32_t i = 0; i < results->count(); ++i) {
      auto* q = ns::as<GenericPredicate>(results->getValueAt(i));
      if (!q) continue;
      Ref<MatrixEvent> e;
      if (type <= RelTpo) {
        GenericPredicate* onset = child(*q, "E");
        const bool firstBpm = !onset && !bpmTaken && std::string(q->nameString()) == "BPM";
        if (!onset && !firstBpm) {
          leaving.emplace_back(q);
          continue;
        }
        std::int64_t index = 0;
        if (type == AbsDyn) index = prefs->indexOfAbsDynName(q->nameString());
        if (type == RelDyn) index = prefs->indexOfRelDynName(q->nameString());
        if (type == RelTpo) index = prefs->indexOfRelTpoName(q->nameString());
        // A name the preferences do not list gives no event, yet the predicate stays in its result
        // list, unlike one without an onset. Leaving before the next line also keeps it from using
        // up the single BPM place.
        if (index == notFound) continue;
        bpmTaken = bpmTaken || firstBpm;
        const bool hasSpan = child(*q, "D") != nullptr;
        // E is bit 0 and D is bit 3, so a mark with a span has space 1 + 8 = 9 and one without has
        // 1.
        e = eventOfSpace(hasSpan ? 9 : 1);
        e->setDoubleValueAtIndex(onset ? onset->doubleValue() : -1, 0);
        if (hasSpan) e->setDoubleValueAtIndex(q->doubleValueOf("D"), 3);
        // An absolute tempo is a number of its own, from the child "BPM" if there is one and else
        // from the predicate. The relative and dynamic marks carry their index in the preferences
        // instead.
        if (type == AbsTpo)
          e->setDoubleValue(child(*q, "BPM") ? q->doubleValueOf("BPM") : q->doubleValue());
        else
          e->setDoubleValue(static_cast<double>(index));
      } else if (type == Arti) {
        // One of the two is enough; only a note with neither leaves the results.
        if (!child(*q, "E") && !child(*q, "H")) {
          leaving.emplace_back(q);
          continue;
        }
        const bool d = child(*q, "D"), g = child(*q, "G");
        // E and H are always set and make 3. D adds 8 and G adds 16, so a note with both has 27.
        e = eventOfSpace(3 | (d ? 8 : 0) | (g ? 16 : 0));
        e->setDoubleValueAtIndex(q->doubleValueOf("E"), 0);
        e->setDoubleValueAtIndex(q->doubleValueOf("H"), 1);
        if (d) e->setDoubleValueAtIndex(q->doubleValueOf("D"), 3);
        if (g) e->setDoubleValueAtIndex(q->doubleValueOf("G"), 4);
        // A note without an articulation is kept, with notFound as its value, whereas a dynamic
        // mark with an unlisted name is skipped.
        const GenericPredicate* art = child(*q, "Art");
        const std::int64_t index =
            art ? prefs->indexOfArtiName(art->stringValue()->UTF8String()) : notFound;
        e->setDoubleValue(static_cast<double>(index));
      } else {
        // The coordinates and the value must all be present; a predicate lacking one of them
        // leaves the results.
        if (!child(*q, c1->name) || (c2 && !child(*q, c2->name)) || !child(*q, valueName)) {
          leaving.emplace_back(q);
          continue;
        }
        // Dimensions 0 and 2 give 1 | 4 = 5. The largest shift is 5, so the result fits the eight
        // bits.
        e = eventOfSpace(
            static_cast<std::uint8_t>((1 << c1->dimension) | (c2 ? 1 << c2->dimension : 0)));
        e->setDoubleValueAtIndex(q->doubleValueOf(c1->name.c_str()),
                                 static_cast<std::int32_t>(c1->dimension));
        if (c2)
          e->setDoubleValueAtIndex(q->doubleValueOf(c2->name.c_str()),
                                   static_cast<std::int32_t>(c2->dimension));
        e->setDoubleValue(q->doubleValueOf(valueName.c_str()));
      }
      // Marks that are not finite, or a tempo that is none, give no event.
      bool finite = std::isfinite(e->doubleValue()) || type == Arti;
      // Only dimensions the event's space contains are tested; the others hold no coordinate of
      // this mark.
      for (std::int32_t k = 0; k < 6; ++k)
        finite = finite && (!e->spaceAt(k) || std::isfinite(e->doubleValueAtIndex(k)));
      if (!finite || (type == AbsTpo && !(e->doubleValue() > 0))) {
        // The predicate stays among the results and is merely counted, for one log line after the
        // walk.
        ++unusable;
        continue;
      }
      events.push_back(e);
    }
    // The references in leaving keep each predicate alive until it has been removed, even if the
    // list held the last other one.
    for (const auto& q : leaving) results->removeValue(q.get());
  }
  if (unusable)
    ns::log::error("Aspexa: " + std::to_string(unusable) +
                   " found predicates with values that are not finite, or a tempo of 0 or "
                   "below, give no event");
  for (const auto& e : events) myEventList->myArray()->addObject(e.get());
  // The events were gathered result list by result list, so they are put in order only here.
  myEventList->sort();
}

Ref<OrderedList> AspexaOmbretteDriver::takeEventList(std::int64_t type) {
  makeEventListOfType(type);
  // Each call makes a new list instead of emptying the old one, so a list already handed to the AX
  // object is not changed by the next search.
  return myEventList;
}

// --- weights -----------------------------------------------------------------

Ref<Weight> AspexaOmbretteDriver::clearWeight() {
  // Holding a reference keeps the old weight alive past setWeight(nullptr), so that
  // weightDidChange can still be given it.
  Ref<Weight> previous = weight();
  setWeight(nullptr);
  return previous;
}

void AspexaOmbretteDriver::finish(Weight* weight, Weight* previous) {
  // The weight is installed and named before the change is announced, so a listener that asks for
  // it gets the finished one. A null weight is announced as well.
  setWeight(weight);
  if (weight) weight->setOmbretteName(classOmbretteName());
  weightDidChange(previous);
}

void AspexaOmbretteDriver::doMakeDynaWeight(Object* sender) {
  // Tested before anything is cleared, so a missing AX object does not cost the present weight.
  NS_PARAMETER_ASSERT(myAXObject);
  Ref<Weight> previous = clearWeight();
  // The absolute list has to be taken before the relative search starts, because takeEventList
  // reads whatever was found last.
  findAbsDynEvents(sender);
  myAXObject->setAbsDynEventList(takeEventList(AbsDyn).get());
  findRelDynEvents(sender);
  myAXObject->setRelDynEventList(takeEventList(RelDyn).get());
  finish(myAXObject->makeDynWeight(), previous.get());
}

void AspexaOmbretteDriver::doMakeTempoWeight(Object* sender) {
  NS_PARAMETER_ASSERT(myAXObject);
  Ref<Weight> previous = clearWeight();
  findAbsTpoEvents(sender);
  myAXObject->setAbsTpoEventList(takeEventList(AbsTpo).get());
  findRelTpoEvents(sender);
  myAXObject->setRelTpoEventList(takeEventList(RelTpo).get());
  finish(myAXObject->makeTpoWeight(), previous.get());
}

void AspexaOmbretteDriver::doMakeArtiWeight(Object* sender) {
  NS_PARAMETER_ASSERT(myAXObject);
  Ref<Weight> previous = clearWeight();
  findArtiEvents(sender);
  myAXObject->setArtiEventList(takeEventList(Arti).get());
  finish(myAXObject->makeArtiWeight(), previous.get());
}

void AspexaOmbretteDriver::makeCustomWeight(std::int64_t type, const char* name, bool keepEmpty) {
  Ref<Weight> previous = clearWeight();
  // Without a weight of its own until one is made.
  const auto announce = ns::scopeExit([&] {
    // makeEventListOfType may raise after the old weight is gone, and an empty list returns early;
    // both still announce the loss here. Once finish has installed a weight, this stays silent, so
    // the change is told once.
    if (!weight()) weightDidChange(previous.get());
  });
  findCustomEvents(nullptr);
  makeEventListOfType(type);
  // With keepEmpty an empty list goes on to give a weight without events; otherwise the driver is
  // left with none.
  if (myEventList->count() == 0 && !keepEmpty) return;
  auto w = ns::make<Weight>();
  w->sort();
  // The first event can speak for all, since the events of one custom list get their space from
  // the same pop-up choices.
  if (auto* first = ns::as<MatrixEvent>(myEventList->objectAt(0))) w->setSpaceTo(first->space());
  for (const auto& e : *myEventList->myArray()) w->addEvent(e.get());
  w->setNameString(name);
  finish(w.get(), previous.get());
}

void AspexaOmbretteDriver::doMakeCustom1DWeight(Object*) {
  makeCustomWeight(Custom1D, "AX Custom 1D", false);
}

void AspexaOmbretteDriver::doMakeCustom2DWeight(Object*) {
  makeCustomWeight(Custom2D, "AX Custom 2D", true);
}
