/*
 * Lets the user search a tree of predicates from a panel and shows the matches as math text. The
 * layout builds the panel, hands its controls to the finder through setOutlets and then wakes it.
 * A search takes its starting point from the weakly held manager, turns the pop-up tags into the
 * name of a test operation and has the starting predicate collect the matches. doSearch keeps the
 * result in foundPredicates_, from which the text view is filled; the two search methods
 * themselves store nothing.
 */
#include "Frameworks/Predicates/PredicateFinder.h"

#include <array>

#include "Frameworks/Predicates/FormManager.h"
#include "Frameworks/Predicates/GenericPredicate.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/Predicates/PredicateManager.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/String.h"

using ns::Object;
using ns::Ref;
using Self = PredicateFinder;

// The layout below names "changeFindLevels:" and "doSearch:" as strings, so they must stay the
// same as the ones registered here.
NS_REGISTER_CLASS_WITH(PredicateFinder, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "awakeFromNib", &Self::awakeFromNib);
  NS_OPERATION(c, "windowShouldClose:", &Self::windowShouldClose);
  NS_OPERATION(c, "showFindPanel:", &Self::showFindPanel);
  NS_OPERATION(c, "manager", &Self::manager);
  NS_OPERATION(c, "setManager:", &Self::setManager);
  NS_OPERATION(c, "changeFindLevels:", &Self::changeFindLevels);
  NS_OPERATION(c, "doSearch:", &Self::doSearch);
  NS_OPERATION(c, "searchForPredicates", &Self::searchForPredicates);
  NS_OPERATION(c,
               "searchForPredicatesWithName:inLevels:", &Self::searchForPredicatesWithNameInLevels);
  NS_OPERATION(c, "getMathStringOfFound:", &Self::getMathStringOfFound);
})

namespace {

Ref<ns::PopUpButton> popUp(std::initializer_list<std::pair<const char*, std::int64_t>> items) {
  auto button = ns::make<ns::PopUpButton>();
  for (auto [title, tag] : items) button->addItem(title, "", tag);
  return button;
}

// A missing button or selection counts as tag 0, which stands for "Name", "is" and "None" in the
// pop-ups below.
std::int64_t selectedTag(const ns::PopUpButton* button) {
  ns::MenuItem* item = button ? button->selectedItem() : nullptr;
  return item ? item->tag() : 0;
}

// The test operation by the sum of the what and how tags.
const char* testForTagSum(std::int64_t sum) {
  // The order follows the tags: the what tag is even and picks a pair, the how tag adds 0 for "is"
  // or 1 for "has". "Form Name" (4) with "has" (1) gives 5, "hasPredicateOfFormName:". A sum
  // outside 0 to 7 falls back to "isPredicateOfName:".
  static constexpr std::array<const char*, 8> tests{
      "isPredicateOfName:",  "hasPredicateOfName:",    "isPredicateOfType:",
      "hasPredicateOfType:", "isPredicateOfFormName:", "hasPredicateOfFormName:",
      "isPredicateOfForm:",  "hasPredicateOfForm:"};
  return sum >= 0 && sum < 8 ? tests[static_cast<std::size_t>(sum)] : tests[0];
}

}  // namespace

// The panel, its fields, the what, how and levels pop-ups and the text view;
// the coordinator that loads it gets the finder as its "predicateFinder".
NS_REGISTER_NIB(
    "Ombrette", ns::NibRegistry::BundleKind::Framework, "Find", [](ns::NibLoading& nib) {
      auto finder = ns::make<PredicateFinder>();
      PredicateFinder::Outlets o;
      o.findPanel = ns::make<ns::Window>(true);
      o.findPanel->setTitle("Find Predicates");
      o.findPanel->setDelegate(finder.get());
      auto fields = ns::make<ns::Matrix>(2, 1, ns::Matrix::CellKind::TextField);
      o.findName = fields->cellAtRowColumn(0, 0);
      o.findLevels = fields->cellAtRowColumn(1, 0);
      // The same value as the tag of "All Levels", the first item of the levels pop-up, so field
      // and pop-up begin in agreement.
      o.findLevels->setStringValue("-2");
      o.findLevelsMenu = popUp({{"All Levels", -2}, {"None", 0}, {"1", 1}, {"2", 2}, {"3", 3}});
      ns::bindAction(*o.findLevelsMenu, finder.get(), "changeFindLevels:");
      o.findWhat = popUp({{"Name", 0}, {"Type", 2}, {"Form Name", 4}, {"Form", 6}});
      o.findHow = popUp({{"is", 0}, {"has", 1}});
      o.mathText = ns::make<ns::TextView>();
      o.findPanel->addSubview(*fields);
      for (auto* button : {o.findLevelsMenu.get(), o.findWhat.get(), o.findHow.get()})
        o.findPanel->addSubview(*button);
      o.findPanel->addSubview(*o.mathText);
      auto menu = ns::Menu::withTitle("Find");
      menu->addItemWithTitle("Find", "doSearch:", "f", finder.get());
      o.findPanel->addMenu(menu.get());
      nib.addTopLevelObject(finder.get());
      nib.addTopLevelObject(fields.get());
      // The outlets are moved away here, so the panel must be complete by now. awakeFromNib reads
      // the panel from them and has to come after.
      finder->setOutlets(std::move(o));
      finder->awakeFromNib();
      return nib.connect(nib.owner(), "predicateFinder", finder.get());
    })

void PredicateFinder::awakeFromNib() {
  if (ns::Window* panel = outlets_.findPanel.get()) panel->setFrameUsingName(panel->title());
}

// Saves the frame under the panel's title, the key awakeFromNib restores it by. A title changed in
// between would lose the saved place.
bool PredicateFinder::windowShouldClose(Object*) {
  if (ns::Window* panel = outlets_.findPanel.get()) panel->saveFrameUsingName(panel->title());
  return true;
}

void PredicateFinder::showFindPanel(Object* sender) {
  if (ns::Window* panel = outlets_.findPanel.get()) panel->makeKeyAndOrderFront(sender);
}

PredicateFinder* PredicateFinder::setManager(Object* manager) {
  // Null passes the test and clears the manager; an object of another kind leaves the former one
  // in place.
  if (!manager || ns::as<PredicateManager>(manager) || ns::as<PrediBaseDocument>(manager) ||
      ns::as<FormManager>(manager))
    manager_ = manager;
  return this;
}

// Copies the chosen tag into the levels field, which is where searchForPredicates reads the depth.
void PredicateFinder::changeFindLevels(ns::PopUpButton* sender) {
  if (outlets_.findLevels) outlets_.findLevels->setStringValue(std::to_string(selectedTag(sender)));
}

void PredicateFinder::doSearch(Object*) {
  const std::string text = outlets_.findName ? outlets_.findName->stringValue() : "";
  // With the name "NIL" no new search runs and the former result is shown again. Otherwise the
  // result is replaced, even by null when there is nothing to search.
  if (text != "NIL") foundPredicates_ = searchForPredicates();
  getMathStringOfFound(outlets_.mathText.get());
}

Ref<Object> PredicateFinder::searchRoot() const {
  // A strong reference taken from the weak one keeps the manager alive while its selection and
  // list are read.
  Ref<Object> manager(manager_.get());
  // The manager's selection when it is a predicate, else all it holds.
  const auto pick = [](Object* selection, Ref<Object> all) {
    return ns::as<GenericPredicate>(selection) ? Ref<Object>(selection) : std::move(all);
  };
  if (auto* window = ns::as<PredicateManager>(manager.get()))
    return pick(window->selected(), Ref<Object>(window->predicateList()));
  if (auto* doc = ns::as<PrediBaseDocument>(manager.get()))
    return pick(doc->selected(), doc->predicateList());
  if (auto* forms = ns::as<FormManager>(manager.get()))
    return pick(forms->selected(), Ref<Object>(forms->formList()));
  return nullptr;
}

Ref<ns::Array> PredicateFinder::searchForPredicates() {
  Ref<Object> root = searchRoot();
  auto* predicate = ns::as<GenericPredicate>(root.get());
  if (!predicate) return nullptr;
  const std::int64_t sum =
      selectedTag(outlets_.findWhat.get()) + selectedTag(outlets_.findHow.get());
  // A missing name field searches for the empty text. In the levels, text that does not begin with
  // a number reads as 0 through atoi, as does an empty field.
  const std::string text = outlets_.findName ? outlets_.findName->stringValue() : "";
  const std::string levels = outlets_.findLevels ? outlets_.findLevels->stringValue() : "";
  return predicate->getAllPredicatesOfWithInLevels(testForTagSum(sum), ns::String::with(text).get(),
                                                   std::atoi(levels.c_str()));
}

// Searches by exact operation rather than by the panel's controls: the pop-ups and fields have no
// say here, but the starting point is the same.
Ref<ns::Array> PredicateFinder::searchForPredicatesWithNameInLevels(const char* name,
                                                                    std::int32_t levels) {
  Ref<Object> root = searchRoot();
  auto* predicate = ns::as<GenericPredicate>(root.get());
  if (!predicate || !name) return nullptr;
  return predicate->getAllPredicatesOfWithInLevels(
      "isPredicateOfName:", ns::String::with(name).get(), levels);
}

void PredicateFinder::getMathStringOfFound(Object* textView) {
  if (!textView || !textView->respondsTo("setString:")) return;
  Ref<ns::String> text = ns::String::mutableWith("{");
  // Without a result the text is just the opening brace and the closing lines, so an earlier
  // display is still overwritten.
  if (foundPredicates_) {
    bool first = true;
    for (const auto& found : *foundPredicates_) {
      auto* predicate = ns::as<GenericPredicate>(found.get());
      // Skipping comes before the comma is written, so an element that is no predicate leaves no
      // stray separator. For A, a non-predicate and B the text is "{A,B" and the closing lines.
      if (!predicate) continue;
      if (!first) text->append(",");
      first = false;
      predicate->appendToMathStringAndTabs(text.get(), 0);
    }
  }
  text->append("\n}\n");
  textView->perform("setString:", {Ref<Object>(text.get())});
}
