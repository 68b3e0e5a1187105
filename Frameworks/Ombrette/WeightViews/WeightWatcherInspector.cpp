/*
 * Shows and edits a weight watcher through three panels: a settings form with a browser of
 * weights, a plot of the selected weight and a plot of the combined value. An edit in a control
 * runs a take action, which writes to the watcher, tells the owner and then reads everything back
 * through displayWeightWatcher(). The selection kept in selIndex ties the browser, the fields and
 * the single-weight plot together. The browser asks this object for its rows, and browserValid
 * decides whether it reloads them. makeInterface() has to run before awakeFromNib(), which places
 * the panel made there.
 */
#include "Frameworks/Ombrette/WeightViews/WeightWatcherInspector.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <optional>

#include "Frameworks/Ombrette/WeightViews/WeightInspector.h"
#include "Frameworks/TQAppKit/NSControlTQAppKitPatchesNSControl.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Binding.h"

// These names are how the methods are reached by message: makeInterface() binds the browser to
// "setSelectedCell:", for one, so a name changed here breaks its senders without a compile error.
NS_REGISTER_CLASS_WITH(WeightWatcherInspector, ns::Object, 0, [](ns::Class& c) {
  using W = WeightWatcherInspector;
  NS_OPERATION(c, "owner", &W::owner);
  NS_OPERATION(c, "awakeFromNib", &W::awakeFromNib);
  NS_OPERATION(c, "windowShouldClose:", &W::windowShouldClose);
  NS_OPERATION(c, "setWeightWatcher:", &W::setWeightWatcher);
  NS_OPERATION(c, "takeWeightWatcherFrom:", &W::takeWeightWatcherFrom);
  NS_OPERATION(c, "setSelectedCell:", &W::setSelectedCell);
  NS_OPERATION(c, "takeNameFrom:", &W::takeNameFrom);
  NS_OPERATION(c, "takeBaryWeightFrom:", &W::takeBaryWeightFrom);
  NS_OPERATION(c, "takeDeformationFrom:", &W::takeDeformationFrom);
  NS_OPERATION(c, "takeToleranceFrom:", &W::takeToleranceFrom);
  NS_OPERATION(c, "takeLowNormFrom:", &W::takeLowNormFrom);
  NS_OPERATION(c, "takeHighNormFrom:", &W::takeHighNormFrom);
  NS_OPERATION(c, "takeInversionFrom:", &W::takeInversionFrom);
  NS_OPERATION(c, "takeProductFrom:", &W::takeProductFrom);
  NS_OPERATION(c, "setWeight:", &W::setWeight);
  NS_OPERATION(c, "removeWeight:", &W::removeWeight);
  NS_OPERATION(c, "displayWeightWatcher:", &W::displayWeightWatcher);
  NS_OPERATION(c, "browser:numberOfRowsInColumn:", &W::browserNumberOfRowsInColumn);
  NS_OPERATION(c, "browser:willDisplayCell:atRow:column:", &W::browserWillDisplayCellAtRowColumn);
  NS_OPERATION(c, "browser:isColumnValid:", &W::browserIsColumnValid);
})

namespace {

const char* const className_ = "WeightWatcherInspector";  // the key of its saved frame
// What the panel is called: the watcher, with the score it belongs to.
const char* const panelTitle = "Weight Watcher";

// Reads a cell directly and any other sender through its "doubleValue" answer. A null sender, one
// that can't answer or an answer that isn't a number gives nullopt, on which take() changes
// nothing.
std::optional<double> doubleOf(ns::Object* sender) {
  if (auto* cell = ns::as<ns::Cell>(sender)) return doubleValue(*cell);
  if (!sender || !sender->respondsTo("doubleValue")) return std::nullopt;
  const ns::Ref<ns::Object> answer = sender->perform("doubleValue");
  auto* n = ns::as<ns::Number>(answer.get());
  if (!n) return std::nullopt;
  return n->doubleValue();
}

// The integer the sender answers, as a flag.
std::optional<bool> flagOf(ns::Object* sender) {
  // A button is on in any state but 0. Another cell's number is cut to an integer first, so 0.7
  // reads as off and 1.5 as on.
  if (auto* cell = ns::as<ns::Cell>(sender))
    return cell->isButton() ? cell->state() != 0
                            : static_cast<std::int64_t>(doubleValue(*cell)) != 0;
  if (!sender || !sender->respondsTo("intValue")) return std::nullopt;
  const ns::Ref<ns::Object> answer = sender->perform("intValue");
  auto* n = ns::as<ns::Number>(answer.get());
  if (!n) return std::nullopt;
  return n->longLongValue() != 0;
}

// Gives an empty string when there is no score, no "nameString" or an answer that isn't a string,
// so titles can be built without further checks.
std::string scoreName(ns::Object* score) {
  if (!score || !score->respondsTo("nameString")) return {};
  const ns::Ref<ns::Object> name = score->perform("nameString");
  auto* s = ns::as<ns::String>(name.get());
  return s ? s->str() : std::string();
}

// Adding the content to the layout gives it a Qt parent, so the widget passed in belongs to the
// panel's content view from then on.
ns::Ref<ns::Window> panelWith(const char* title, QWidget* content) {
  auto panel = ns::make<ns::Window>();
  panel->setTitle(title);
  panel->contentView()->layout()->addWidget(content);
  return panel;
}

// The inspector with its panels, the owner's outlet "weightWatcherInspector".
bool loadWeightWatcherInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<WeightWatcherInspector>();
  inspector->setOwner(nib.owner());
  inspector->makeInterface();
  inspector->awakeFromNib();
  nib.addTopLevelObject(inspector.get());
  return nib.connect(nib.owner(), "weightWatcherInspector", inspector.get());
}

}  // namespace

NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "WeightWatcherInspector",
                [](ns::NibLoading& nib) { return loadWeightWatcherInspector(nib); })

WeightWatcherInspector::WeightWatcherInspector() : myBrowser(ns::make<ns::Browser>()) {
  myBrowser->setDelegate(this);
}

WeightWatcherInspector::~WeightWatcherInspector() {
  // The delegate is cleared before closing, so that a closing panel can't call back into an
  // inspector that is being destroyed.
  for (ns::Window* w :
       {myInspectorPanel.get(), myWeightViewPanel.get(), myWeightSumViewPanel.get()})
    if (w) {
      w->setDelegate(nullptr);
      w->close();
    }
}

void WeightWatcherInspector::makeInterface() {
  auto* settings = new QWidget;
  auto* form = new QFormLayout(settings);
  // With a null action the field gets no connection and just shows a value, as Min, Max, Mean and
  // Norm Mean do.
  auto field = [form, this](const char* label, void (WeightWatcherInspector::*take)(ns::Object*)) {
    auto* edit = new QLineEdit;
    form->addRow(label, edit);
    auto cell = ns::make<ns::Cell>(edit);
    if (take) {
      // The connection lives as long as the Qt control, which may be longer than the inspector or
      // the cell. It holds both weakly and does nothing once either has gone.
      ns::Weak<WeightWatcherInspector> self(this);
      ns::Weak<ns::Cell> sender(cell.get());
      QObject::connect(edit, &QLineEdit::editingFinished, edit, [self, sender, take] {
        if (self && sender) ns::runAction([&] { (self.get()->*take)(sender.get()); });
      });
    }
    return cell;
  };
  auto box = [form, this](const char* label, void (WeightWatcherInspector::*take)(ns::Object*)) {
    auto* check = new QCheckBox(label);
    form->addRow(check);
    auto cell = ns::make<ns::Cell>(check);
    ns::Weak<WeightWatcherInspector> self(this);
    ns::Weak<ns::Cell> sender(cell.get());
    // Unlike toggled, clicked isn't emitted by setChecked(), so a state set by the program doesn't
    // start another edit.
    QObject::connect(check, &QCheckBox::clicked, check, [self, sender, take] {
      if (self && sender) ns::runAction([&] { (self.get()->*take)(sender.get()); });
    });
    return cell;
  };
  using W = WeightWatcherInspector;
  ns::bindAction(*myBrowser, this, "setSelectedCell:");
  form->addRow(myBrowser->widget());
  c_.name = field("Name", &W::takeNameFrom);
  c_.baryWeight = field("Factor", &W::takeBaryWeightFrom);
  c_.deformation = field("Deformation", &W::takeDeformationFrom);
  c_.tolerance = field("Tolerance", &W::takeToleranceFrom);
  c_.lowNorm = field("Low Norm", &W::takeLowNormFrom);
  c_.highNorm = field("High Norm", &W::takeHighNormFrom);
  c_.invert = box("Invert", &W::takeInversionFrom);
  c_.product = box("Product", &W::takeProductFrom);
  c_.min = field("Min", nullptr);
  c_.max = field("Max", nullptr);
  c_.mean = field("Mean", nullptr);
  c_.normMean = field("Norm Mean", nullptr);
  myInspectorPanel = panelWith(panelTitle, settings);
  // This panel alone reports to the inspector, so it is the one whose frame windowShouldClose()
  // saves.
  myInspectorPanel->setDelegate(this);
  myWeightView = ns::make<WeightView>();
  myWeightView->widget()->setMinimumSize(300, 150);
  myWeightViewPanel = panelWith("", myWeightView->widget());
  myWeightSumView = ns::make<WeightWatcherView>();
  myWeightSumView->widget()->setMinimumSize(300, 150);
  myWeightSumViewPanel = panelWith("", myWeightSumView->widget());
}

// This can't recurse without end: setWeightWatcher(nullptr) clears watching_ before it displays
// anything, so the calls that come back here during that display skip the branch.
WeightWatcher* WeightWatcherInspector::weightWatcher() {
  // A watcher that went leaves the inspector empty.
  if (watching_ && !myWeightWatcher) setWeightWatcher(nullptr);
  return myWeightWatcher.get();
}

// Restores the frame that windowShouldClose() stored under the same key.
void WeightWatcherInspector::awakeFromNib() {
  if (myInspectorPanel) myInspectorPanel->setFrameUsingName(className_);
}

bool WeightWatcherInspector::windowShouldClose(ns::Object*) {
  if (myInspectorPanel) myInspectorPanel->saveFrameUsingName(className_);
  return true;
}

// Null empties the inspector, while an object of another class is ignored and the present watcher
// stays.
void WeightWatcherInspector::setWeightWatcher(ns::Object* watcher) {
  auto* ww = ns::as<WeightWatcher>(watcher);
  if (watcher && !ww) return;
  // Both fields are set before anything is shown, because the browser and display methods called
  // below ask weightWatcher() again.
  myWeightWatcher = ww;
  watching_ = ww != nullptr;
  std::string title = panelTitle;
  // With a score named "Trio" the title reads "Weight Watcher — Trio"; without a watcher it stays
  // "Weight Watcher".
  if (ww) title += " \u2014 " + scoreName(ww->ownerLG());
  if (myInspectorPanel) myInspectorPanel->setTitle(title);
  revalidate();
  setSelectedCell(myBrowser.get());
  displayWeightWatcher(this);
}

// A sender that can't answer "weightWatcher" empties the inspector rather than leaving the former
// watcher on show.
void WeightWatcherInspector::takeWeightWatcherFrom(ns::Object* sender) {
  if (sender && sender->respondsTo("weightWatcher")) {
    const ns::Ref<ns::Object> held = sender->perform("weightWatcher");
    setWeightWatcher(held.get());
  } else {
    setWeightWatcher(nullptr);
  }
}

// With a selection the display gets a null sender, which leaves the combined plot alone, since
// moving between rows doesn't change the combined value. Without a selection the sender is passed
// on.
void WeightWatcherInspector::setSelectedCell(ns::Object* sender) {
  selIndex = browserSelection(sender);
  if (selIndex != WeightListManager::noSelection) {
    myBrowser->validateVisibleColumns();
    displayWeightWatcher(nullptr);
  } else {
    displayWeightWatcher(sender);
  }
  // This has to come last: displayWeightWatcher() revalidates the browser and so clears the flag.
  browserValid = true;
}

// No selection becomes 2147483647. The take actions hand the index to the watcher as it is,
// whereas selectedWeight() compares it with the count first.
std::int32_t WeightWatcherInspector::row() const {
  return selIndex == WeightListManager::noSelection ? std::numeric_limits<std::int32_t>::max()
                                                    : static_cast<std::int32_t>(selIndex);
}

Weight* WeightWatcherInspector::selectedWeight() {
  WeightWatcher* ww = weightWatcher();
  // As an unsigned number a negative row is huge, so the one comparison rejects it as well as a
  // row past the end.
  return ww && static_cast<std::uint64_t>(row()) < ww->count() ? ww->weightObjectAt(row())
                                                               : nullptr;
}

void WeightWatcherInspector::edited() {
  if (ns::Object* o = owner_.get(); o && o->respondsTo("setLGEdited:"))
    o->perform("setLGEdited:", {ns::Number::withBool(true)});
}

// The flag is cleared first because validateVisibleColumns() relies on browserIsColumnValid() to
// find column 0 stale. A browser without columns yet has nothing to validate and loads its first
// one instead.
void WeightWatcherInspector::revalidate() {
  browserValid = false;
  if (myBrowser->lastColumn() < 0)
    myBrowser->loadColumnZero();
  else
    myBrowser->validateVisibleColumns();
}

void WeightWatcherInspector::takeNameFrom(ns::Object* sender) {
  auto* cell = ns::as<ns::Cell>(sender);
  if (!cell) return;
  // The name is set on the weight object itself, while the other settings of a row go to the
  // watcher's entry for it.
  if (Weight* w = selectedWeight()) w->setNameString(cell->stringValue().c_str());
  edited();
  displayWeightWatcher(this);
}

// The display comes after the setter and reads the watcher again, so the fields show the value the
// watcher holds rather than the text typed in.
template <class Value, class Set>
void WeightWatcherInspector::take(std::optional<Value> value, Set set) {
  if (!value) return;
  if (WeightWatcher* ww = weightWatcher()) set(*ww, *value, row());
  edited();
  displayWeightWatcher(this);
}

void WeightWatcherInspector::takeBaryWeightFrom(ns::Object* sender) {
  take(doubleOf(sender), [](WeightWatcher& w, double v, std::int32_t i) {
    w.setBaryWeightAt(v, static_cast<std::uint32_t>(i));
  });
}

void WeightWatcherInspector::takeDeformationFrom(ns::Object* sender) {
  take(doubleOf(sender), [](WeightWatcher& w, double v, std::int32_t i) {
    w.setDeformationAt(v, static_cast<std::uint32_t>(i));
  });
}

void WeightWatcherInspector::takeToleranceFrom(ns::Object* sender) {
  take(doubleOf(sender),
       [](WeightWatcher& w, double v, std::int32_t i) { w.setToleranceAt(v, i); });
}

void WeightWatcherInspector::takeLowNormFrom(ns::Object* sender) {
  take(doubleOf(sender), [](WeightWatcher& w, double v, std::int32_t i) { w.setLowNormAt(v, i); });
}

void WeightWatcherInspector::takeHighNormFrom(ns::Object* sender) {
  take(doubleOf(sender), [](WeightWatcher& w, double v, std::int32_t i) { w.setHighNormAt(v, i); });
}

void WeightWatcherInspector::takeInversionFrom(ns::Object* sender) {
  take(flagOf(sender), [](WeightWatcher& w, bool on, std::int32_t i) { w.setInversionAt(on, i); });
}

// The row is ignored: sum or product is a setting of the whole watcher.
void WeightWatcherInspector::takeProductFrom(ns::Object* sender) {
  take(flagOf(sender), [](WeightWatcher& w, bool on, std::int32_t) { w.setProduct(on); });
}

void WeightWatcherInspector::setWeight(ns::Object*) {
  WeightWatcher* ww = weightWatcher();
  WeightListManager* m = myWeightListManager.get();
  if (ww) ww->addWeightObject(m ? m->selected() : nullptr);
  edited();
  setSelectedCell(nullptr);
  revalidate();
  // setSelectedCell(nullptr) above displays with a null sender in both its branches, so this call
  // with a sender is what brings the new weight into the combined plot.
  displayWeightWatcher(this);
}

void WeightWatcherInspector::removeWeight(ns::Object*) {
  if (!ns::runAlertPanel("Remove Weight",
                         "Do you really want to remove this weight from the Weight Watcher of "
                         "the selected LG?",
                         {"Remove", "Cancel"}))
    return;
  // The index is read before the selection is reset below, as row() depends on it.
  if (WeightWatcher* ww = weightWatcher())
    (void)ww->removeWeightObjectAt(static_cast<std::uint32_t>(row()));
  edited();
  setSelectedCell(nullptr);
  revalidate();
}

// Refreshes the fields, the browser and the plot of the selected weight from the watcher. A
// non-null w implies a non-null ww, which is why the entry's settings are read after testing w
// alone. Without a selected weight the text fields go blank and Invert goes off.
void WeightWatcherInspector::displayWeightWatcher(ns::Object* sender) {
  WeightWatcher* ww = weightWatcher();
  Weight* w = selectedWeight();
  const std::int32_t i = row();
  auto show = [](const ns::Ref<ns::Cell>& cell, const std::string& text) {
    if (cell) cell->setStringValue(text);
  };
  auto number = [](double v) { return numberText(v).toStdString(); };
  show(c_.name, w && w->nameString() ? w->nameString() : "");
  show(c_.baryWeight, w ? number(ww->baryWeightAt(i)) : "");
  show(c_.deformation, w ? number(ww->deformationAt(i)) : "");
  show(c_.tolerance, w ? number(ww->toleranceAt(i)) : "");
  show(c_.lowNorm, w ? number(ww->lowNormAt(i)) : "");
  show(c_.highNorm, w ? number(ww->highNormAt(i)) : "");
  if (c_.invert) c_.invert->setState(w && ww->isInvertedAt(i));
  show(c_.min, w ? number(w->minWeight()) : "");
  show(c_.max, w ? number(w->maxWeight()) : "");
  show(c_.mean, w ? number(w->meanWeight()) : "");
  show(c_.normMean, w ? number(w->meanNormalizedWeight()) : "");
  // Product depends on the watcher alone, so it is shown even when no row is selected.
  if (c_.product) c_.product->setState(ww && ww->isProduct());
  revalidate();
  if (myWeightViewPanel) myWeightViewPanel->setTitle(w ? weightRowTitle(*w) : std::string());
  if (myWeightView)
    myWeightView->displayWeightWithInversionAndDeformation(w, w && ww->isInvertedAt(i),
                                                           w ? ww->deformationAt(i) : 0);
  // The sender serves as a flag: null means that the combined value needs no new plot.
  if (!sender) return;
  if (myWeightSumView) myWeightSumView->displayWeightWatcher(ww);
  if (myWeightSumViewPanel) myWeightSumViewPanel->setTitle(ww ? scoreName(ww->ownerLG()) : "");
}

// The list is flat: columns after the first have no rows, and without a watcher neither has the
// first.
std::int32_t WeightWatcherInspector::browserNumberOfRowsInColumn(ns::Browser*,
                                                                 std::int32_t column) {
  WeightWatcher* ww = weightWatcher();
  return column == 0 && ww ? static_cast<std::int32_t>(ww->count()) : 0;
}

void WeightWatcherInspector::browserWillDisplayCellAtRowColumn(ns::Browser*, ns::BrowserCell* cell,
                                                               std::int32_t row,
                                                               std::int32_t column) {
  WeightWatcher* ww = weightWatcher();
  if (column != 0 || !cell || !ww || row < 0 || static_cast<std::uint64_t>(row) >= ww->count())
    return;
  Weight* w = ww->weightObjectAt(row);
  // An entry that isn't a Weight keeps its cell's text but is still marked as loaded below.
  if (w && w->isKindOfClassNamed("Weight")) cell->setStringValue(weightRowTitle(*w));
  cell->setLoaded(true);
  // A leaf has no further column, in keeping with the row count of 0 for columns past the first.
  cell->setLeaf(true);
}

// Later columns hold no rows and so can't go stale; column 0 is reloaded whenever revalidate() has
// cleared the flag.
bool WeightWatcherInspector::browserIsColumnValid(ns::Browser*, std::int32_t column) {
  return column != 0 || browserValid;
}
