/*
 * Keeps a list of distinct weights and acts as delegate of the browser that shows it. Weights come
 * in singly, from arrays or from a walk through a score tree, and all three ways end in addWeight,
 * which drops duplicates and marks the browser's column stale. A click runs setSelectedCell, which
 * stores the row and passes the weight to the inspector reached through the owner. The owner, its
 * distributor and the scores are addressed by selector name, so each is asked whether it responds
 * before it is sent a message.
 */
#include "Frameworks/Ombrette/WeightViews/WeightListManager.h"

#include <QLayout>

#include "Frameworks/Ombrette/Weight/WeightWatcher.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Number.h"

// The layout loader binds the browser's action by the string "setSelectedCell:", so that name here
// and the one there must stay the same.
NS_REGISTER_CLASS_WITH(WeightListManager, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setWeightList:", &WeightListManager::setWeightList);
  NS_OPERATION(c, "appendList:", &WeightListManager::appendList);
  NS_OPERATION(c, "addWeight:", &WeightListManager::addWeight);
  NS_OPERATION(c, "updateWeightListFromLG:", &WeightListManager::updateWeightListFromLG);
  NS_OPERATION(c, "weightList", &WeightListManager::weightList);
  NS_OPERATION(c, "count", &WeightListManager::count);
  NS_OPERATION(c, "selected", &WeightListManager::selected);
  NS_OPERATION(c, "setSelectedCell:", &WeightListManager::setSelectedCell);
  NS_OPERATION(c, "browser:numberOfRowsInColumn:", &WeightListManager::browserNumberOfRowsInColumn);
  NS_OPERATION(c, "browser:willDisplayCell:atRow:column:",
               &WeightListManager::browserWillDisplayCellAtRowColumn);
  NS_OPERATION(c, "browser:isColumnValid:", &WeightListManager::browserIsColumnValid);
  NS_OPERATION(c, "awakeFromNib", &WeightListManager::awakeFromNib);
  NS_OPERATION(c, "windowShouldClose:", &WeightListManager::windowShouldClose);
})

namespace {

// The manager with its panel and one-column browser, the owner's outlet
// "weightListManager".
bool loadWeightListManager(ns::NibLoading& nib) {
  auto manager = ns::make<WeightListManager>();
  manager->setOwner(nib.owner());
  auto panel = ns::make<ns::Window>();
  panel->setTitle("Weights");
  panel->setDelegate(manager.get());
  auto browser = ns::make<ns::Browser>();
  browser->setDelegate(manager.get());
  ns::bindAction(*browser, manager.get(), "setSelectedCell:");
  panel->contentView()->layout()->addWidget(browser->widget());
  manager->setInspectorPanel(panel.get());
  manager->setBrowser(browser.get());
  // The delegate has to be set by now, since loading the column asks it for the number of rows.
  // The list is still empty, so the column starts with none.
  browser->loadColumnZero();
  // Must follow setInspectorPanel: awakeFromNib returns at once without a panel, and the saved
  // frame would not be restored.
  manager->awakeFromNib();
  nib.addTopLevelObject(manager.get());
  return nib.connect(nib.owner(), "weightListManager", manager.get());
}

// Building a std::string from a null pointer is undefined, so a missing text becomes an empty one.
// A weight without a creator, named "Melody", is then titled ": Melody".
const char* orEmpty(const char* s) { return s ? s : ""; }

// A null target, an unknown selector and an answer that is no number all give 0. For gather this
// means that a score without "daughterCount" is a leaf.
std::int64_t intAnswer(ns::Object* target, std::string_view selector,
                       std::initializer_list<ns::Ref<ns::Object>> args = {}) {
  if (!target || !target->respondsTo(selector)) return 0;
  const ns::Ref<ns::Object> answer = target->perform(selector, args);
  auto* n = ns::as<ns::Number>(answer.get());
  return n ? n->longLongValue() : 0;
}

}  // namespace

std::string weightRowTitle(const Weight& weight) {
  return std::string(orEmpty(weight.ombretteName())) + ": " + orEmpty(weight.nameString());
}

NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "WeightListManager",
                [](ns::NibLoading& nib) { return loadWeightListManager(nib); })

WeightListManager::WeightListManager() : myWeightList(ns::Array::mutableArray()) {}

WeightListManager::~WeightListManager() {
  if (myInspectorPanel) myInspectorPanel->close();
}

// The list is emptied before the argument is read, so the argument must be another array than the
// manager's own.
void WeightListManager::setWeightList(ns::Array* weights) {
  myWeightList->empty();
  appendList(weights);
}

void WeightListManager::appendList(ns::Array* weights) {
  if (!weights) return;
  for (std::size_t i = 0; i < weights->count(); ++i) addWeight(weights->objectAtIndex(i));
}

// Anything but a Weight is ignored. Duplicates are found by identity, so two equal but separate
// weights are both listed.
void WeightListManager::addWeight(ns::Object* weight) {
  if (!ns::as<Weight>(weight)) return;
  if (myWeightList->indexOfObjectIdenticalTo(weight) == ns::NotFound)
    myWeightList->addObject(weight);
  // The flag has to fall before the browser validates its columns: browserIsColumnValid answers
  // with it, and a stale column 0 is what makes the browser load its rows again.
  browserValid = false;
  if (myBrowser) myBrowser->validateVisibleColumns();
}

// Adds to the present list without clearing it. The set of visited scores lasts for one call, so a
// later call walks the same tree afresh.
void WeightListManager::updateWeightListFromLG(ns::Object* score) {
  std::unordered_set<const ns::Object*> visited;
  gather(score, visited);
}

void WeightListManager::gather(ns::Object* score, std::unordered_set<const ns::Object*>& visited) {
  // The score is marked before its daughters are entered. With A holding B and B holding A, the
  // second arrival at A finds it in the set and turns back.
  if (!score || !visited.insert(score).second) return;
  if (score->isKindOfClassNamed("PerformanceOperator") && score->respondsTo("weightWatcher")) {
    const ns::Ref<ns::Object> held = score->perform("weightWatcher");
    if (auto* watcher = ns::as<WeightWatcher>(held.get()))
      for (std::int32_t i = 0; i < static_cast<std::int32_t>(watcher->count()); ++i)
        addWeight(watcher->weightObjectAt(i));
  }
  // The daughters are walked for every kind of score, as operators may lie below scores that have
  // no watcher.
  const std::int64_t daughters = intAnswer(score, "daughterCount");
  for (std::int64_t i = 0; i < daughters; ++i) {
    const ns::Ref<ns::Object> daughter =
        score->perform("daughterAt:", {ns::Number::withLongLong(i)});
    gather(daughter.get(), visited);
  }
}

// noSelection is the largest 64-bit integer, so the test against the count covers it as well as a
// row past the end of the list.
Weight* WeightListManager::selected() const {
  if (selIndex < 0 || static_cast<std::uint64_t>(selIndex) >= count()) return nullptr;
  return ns::as<Weight>(myWeightList->objectAtIndex(static_cast<std::size_t>(selIndex)));
}

// The flag is down only while the browser validates, so column 0 is reloaded by this call and then
// counts as valid until addWeight marks it stale again.
void WeightListManager::revalidate() {
  browserValid = false;
  if (myBrowser) myBrowser->validateVisibleColumns();
  browserValid = true;
}

std::int64_t browserSelection(ns::Object* sender) {
  auto* b = ns::as<ns::Browser>(sender);
  // Both a browser without a column and a column without a selected row come to -1 here, which the
  // next line turns into noSelection.
  const int row = b && b->lastColumn() >= 0 ? b->selectedRowInColumn(b->lastColumn()) : -1;
  return row >= 0 ? row : WeightListManager::noSelection;
}

// The index is stored first because selected() reads it at the end. With no row selected the
// inspector is sent null. A missing link on the way from owner to inspector ends the call, but the
// selection stays.
void WeightListManager::setSelectedCell(ns::Object* sender) {
  selIndex = browserSelection(sender);
  revalidate();
  ns::Object* owner = owner_.get();
  if (!owner || !owner->respondsTo("distributor")) return;
  const ns::Ref<ns::Object> distributor = owner->perform("distributor");
  if (!distributor || !distributor->respondsTo("globalInspector")) return;
  const ns::Ref<ns::Object> inspector = distributor->perform("globalInspector");
  if (inspector && inspector->respondsTo("setSelectedObject:"))
    inspector->perform("setSelectedObject:", {ns::Ref<ns::Object>(selected())});
}

std::int32_t WeightListManager::browserNumberOfRowsInColumn(ns::Browser*, std::int32_t column) {
  return column == 0 ? static_cast<std::int32_t>(count()) : 0;
}

void WeightListManager::browserWillDisplayCellAtRowColumn(ns::Browser*, ns::BrowserCell* cell,
                                                          std::int32_t row, std::int32_t column) {
  if (column != 0 || !cell || row < 0 || static_cast<std::uint64_t>(row) >= count()) return;
  if (auto* w = ns::as<Weight>(myWeightList->objectAtIndex(static_cast<std::size_t>(row))))
    cell->setStringValue(weightRowTitle(*w));
  cell->setLoaded(true);
  // A leaf opens no further column, in keeping with browserNumberOfRowsInColumn, which has rows
  // for column 0 alone.
  cell->setLeaf(true);
}

bool WeightListManager::browserIsColumnValid(ns::Browser*, std::int32_t column) {
  return column != 0 || browserValid;
}

void WeightListManager::awakeFromNib() {
  if (!myInspectorPanel) return;
  // windowShouldClose saves the frame under this same name; the two must agree for the panel to
  // return to its place.
  myInspectorPanel->setFrameUsingName("WeightListManager");
  myInspectorPanel->setBecomesKeyOnlyIfNeeded(true);
}

bool WeightListManager::windowShouldClose(ns::Object*) {
  if (myInspectorPanel) myInspectorPanel->saveFrameUsingName("WeightListManager");
  return true;
}

// Without an owner the message takes the base class's course.
ns::Ref<ns::Object> WeightListManager::forwardInvocation(std::string_view selector, ns::Args args) {
  ns::Object* owner = owner_.get();
  if (!owner) return Object::forwardInvocation(selector, args);
  return owner->perform(selector, args);
}
