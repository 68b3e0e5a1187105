/*
 * Runs the window that shows a document's predicates as a column browser and edits them. A place
 * in the tree is a path of value indices from the root predicate: its last index is the row, its
 * length less one the column. Clicks arrive through setSelectedFrom, selections made in code
 * through selectPredicate, and both pass the result on to the document and the inspector. The
 * browser in turn asks the manager for rows, cells and column validity. Copying archives the
 * selection at once but only promises its text, which must be supplied before the manager goes
 * away.
 */
#include "Frameworks/Predicates/PredicateManager.h"

#include <algorithm>
#include <unordered_set>

#include "Frameworks/Ombrino/AbstractDistributor.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/PastedPredicate.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/Predicates/PredicatePath.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Frameworks/Predicates/TQPredicateConverter.h"
#include "Frameworks/TQFoundation/TQLisp2PropertyList.h"
#include "Frameworks/TQFoundation/TQPropertyList2Lisp.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"

using ns::Object;
using ns::Ref;
using Self = PredicateManager;

NS_REGISTER_CLASS_WITH(PredicateManager, TQSubDocumentWindowController, 1, [](ns::Class& c) {
  NS_OPERATION(c, "setBrowser:", &Self::setBrowser);
  NS_OPERATION(c, "browser", &Self::browser);
  NS_OPERATION(c, "browserWindow", &Self::browserWindow);
  NS_OPERATION(c, "distributor", &Self::distributor);
  NS_OPERATION(c, "setBrowserIsValid:", &Self::setBrowserIsValid);
  NS_OPERATION(c, "setDocumentEdited:", &Self::setDocumentEdited);
  NS_OPERATION(c, "setRootPredicate:", &Self::setRootPredicate);
  NS_OPERATION(c, "rootPredicate", &Self::rootPredicate);
  NS_OPERATION(c, "predicateList", &Self::predicateList);
  NS_OPERATION(c, "selectedPredicate", &Self::selectedPredicate);
  NS_OPERATION(c, "selected", &Self::selected);
  NS_OPERATION(c, "setSelectedPredicate:", &Self::setSelectedPredicate);
  NS_OPERATION(c, "setSelectedPredicateAndNotify:", &Self::setSelectedPredicateAndNotify);
  NS_OPERATION(c, "selectedCell", &Self::selectedCell);
  NS_OPERATION(c, "setNewSelectedCell:", &Self::setNewSelectedCell);
  NS_OPERATION(c, "setSelectedCell:", &Self::setSelectedCell);
  NS_OPERATION(c, "invalidate", &Self::invalidate);
  NS_OPERATION(c, "copyToPasteboard:", &Self::copyToPasteboard);
  NS_OPERATION(c, "pasteboard:provideDataForType:", &Self::pasteboardProvideDataForType);
  NS_OPERATION(c, "copy:", static_cast<void (Self::*)(ns::Object*)>(&Self::copy));
  NS_OPERATION(c, "cut:", &Self::cut);
  NS_OPERATION(c, "paste:", &Self::paste);
  NS_OPERATION(c, "parentOfPredicate:", &Self::parentOfPredicate);
  NS_OPERATION(c, "siblingOfPredicate:withOffset:", &Self::siblingOfPredicateWithOffset);
  NS_OPERATION(c, "before:", &Self::before);
  NS_OPERATION(c, "after:", &Self::after);
  NS_OPERATION(c, "removePredicate:", &Self::removePredicate);
  NS_OPERATION(c, "removePredicateAt:", &Self::removePredicateAt);
  NS_OPERATION(c, "deletePredicate:", &Self::deletePredicate);
  NS_OPERATION(c, "deletePredicateAt:", &Self::deletePredicateAt);
  NS_OPERATION(c, "selectPredicate:", &Self::selectPredicate);
  NS_OPERATION(c, "setSelectedFrom:", &Self::setSelectedFrom);
  NS_OPERATION(c, "selectedInColumn:", &Self::selectedInColumn);
  NS_OPERATION(c, "browser:selectedInColumn:", &Self::browserSelectedInColumn);
  NS_OPERATION(c, "browser:predicateAtRow:inColumn:", &Self::browserPredicateAtRowInColumn);
  NS_OPERATION(c, "browser:numberOfRowsInColumn:", &Self::browserNumberOfRowsInColumn);
  NS_OPERATION(c,
               "browser:willDisplayCell:atRow:column:", &Self::browserWillDisplayCellAtRowColumn);
  NS_OPERATION(c, "browser:isColumnValid:", &Self::browserIsColumnValid);
  NS_OPERATION(c, "windowDidBecomeKey:", &Self::windowDidBecomeKey);
  NS_OPERATION(c, "windowDidBecomeMain:", &Self::windowDidBecomeMain);
  NS_OPERATION(c, "windowTitleForDocumentDisplayName:", &Self::windowTitleForDocumentDisplayName);
  NS_OPERATION(c, "windowDidResignKey:", &Self::windowDidResignKey);
  NS_OPERATION(c, "predicateManagerDidBecomeActive", &Self::predicateManagerDidBecomeActive);
  NS_OPERATION(c, "windowWillClose:", &Self::windowWillClose);
  NS_OPERATION(c, "addSubDocumentsBrowser:", &Self::addSubDocumentsBrowser);
  NS_OPERATION(c, "addPredicateBrowser:", &Self::addPredicateBrowser);
  NS_OPERATION(c, "addOmbretteBrowser:", &Self::addOmbretteBrowser);
})

// The document's window: the browser fills it, the manager is the window's
// delegate.
NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "PrediBaseBrowser",
                [](ns::NibLoading& nib) {
                  auto window = ns::make<ns::Window>(false);
                  auto browser = ns::make<ns::Browser>();
                  nib.addTopLevelObject(window.get());
                  nib.addTopLevelObject(browser.get());
                  window->addSubview(*browser);
                  window->setDelegate(nib.owner());
                  return nib.connect(nib.owner(), "window", window.get()) &&
                         nib.connect(nib.owner(), "browser", browser.get());
                })

namespace {

constexpr const char* kPredType = PredicatePboardType;

// Lets callers message the inspector, finder or document without knowing its class. A null
// receiver or one lacking the operation is passed over, and a null argument is sent on as null.
void tell(Object* receiver, std::string_view selector, Object* argument) {
  if (receiver && receiver->respondsTo(selector))
    receiver->perform(selector, {Ref<Object>(argument)});
}

// The label in front of a browser cell: the role the container's compound form gives that row,
// empty if it gives none. Without such a form it is the row counted from one, so row 0 shows "1".
std::string roleOf(const GenericPredicate& container, int row) {
  if (auto* form = ns::as<CompoundForm>(container.form())) {
    Ref<ns::String> role = form->roleAtIndex(row);
    return role ? role->description() : "";
  }
  return std::to_string(row + 1);
}

std::string nameOf(const GenericPredicate& p) { return p.name() ? p.name()->description() : ""; }

// Whether a list is among its own elements, at any depth.
bool holdsItself(const Object* list, std::unordered_set<const Object*>& path) {
  auto* array = ns::as<ns::Array>(list);
  if (!array) return false;
  // The set holds the lists between the outermost one and this one, so a failed insert means this
  // list lies within itself.
  if (!path.insert(array).second) return true;
  for (const auto& element : *array)
    if (holdsItself(element.get(), path)) return true;
  // Taken out again on the way back, so one list appearing twice side by side is not mistaken for
  // a cycle.
  path.erase(array);
  return false;
}

// The predicate a Lisp text of nested lists describes; none when it
// describes none.
Ref<GenericPredicate> predicateOfLispText(const ns::String* text) {
  if (!text) return nullptr;
  Ref<ns::Array> lists = TQLisp2PropertyList::plistForCyclicLispString(text->str());
  std::unordered_set<const Object*> path;
  // Lists containing themselves are refused here, before the converter gets them.
  if (!lists || holdsItself(lists.get(), path)) return nullptr;
  return TQPredicateConverter::predicateForList(lists.get());
}

}  // namespace

// The pasteboard may still expect text from this manager as its owner, so the promise is met
// before the manager is gone.
PredicateManager::~PredicateManager() { provideLazyText(); }

Object* PredicateManager::distributor() const {
  auto* doc = ns::as<PrediBaseDocumentBasics>(document());
  return doc ? doc->distributor() : nullptr;
}

PrediBaseDocument* PredicateManager::prediBaseDocument() const {
  return ns::as<PrediBaseDocument>(document());
}

Object* PredicateManager::inspector() const {
  auto* d = ns::as<AbstractDistributor>(distributor());
  return d ? d->globalInspector() : nullptr;
}

Object* PredicateManager::finder() const {
  auto* d = ns::as<AbstractDistributor>(distributor());
  return d ? d->predicateFinder() : nullptr;
}

void PredicateManager::windowDidLoad() {
  TQSubDocumentWindowController::windowDidLoad();
  // Held before the document's selection is cleared below, since the window is to open on it at
  // the end.
  Ref<Object> opening(prediBaseDocument() ? prediBaseDocument()->selected() : nullptr);
  if (browser_) {
    browser_->setDelegate(this);
    ns::bindAction(*browser_, this, "setSelectedFrom:");
    browser_->setAcceptsArrowKeys(true);
    browser_->setSendsActionOnArrowKeys(true);
    browser_->loadColumnZero();  // the root came before the window
  }
  browserIsValid_ = false;
  if (PrediBaseDocument* doc = prediBaseDocument()) doc->setSelectedObject(nullptr);
  setSelectedPredicate(nullptr);
  updateTitle();
  if (ns::Window* w = window()) {
    auto file = ns::Menu::withTitle("File");
    file->addItemWithTitle("New Predicate Window", "addPredicateBrowser:", "", this);
    file->addItemWithTitle("Documents Browser", "addSubDocumentsBrowser:", "", this);
    // Saving and reverting are aimed at the document, while the two items above go to this manager
    // and "Close" goes to the window.
    for (auto [title, action, key] : {std::tuple{"Save", "saveDocument:", "s"},
                                      {"Save As...", "saveDocumentAs:", "S"},
                                      {"Revert to Saved", "revertDocumentToSaved:", ""}})
      file->addItemWithTitle(title, action, key, document());
    file->addItemWithTitle("Close", "performClose:", "w", w);
    w->addMenu(file.get());
    auto edit = ns::Menu::withTitle("Edit");
    for (auto [title, action, key] :
         {std::tuple{"Cut", "cut:", "x"}, {"Copy", "copy:", "c"}, {"Paste", "paste:", "v"}})
      edit->addItemWithTitle(title, action, key, this);
    w->addMenu(edit.get());
    auto* coordinator = ns::as<Distributor>(distributor());
    // The submenu belongs to the coordinator's shared menu cell, so it is added here rather than
    // built anew.
    if (coordinator && coordinator->ombrettesMenuCell())
      w->addMenu(coordinator->ombrettesMenuCell()->submenu());
    if (coordinator) coordinator->setupToolbarWithWindow(w);
  }
  invalidate();
  // The window opens on what the document had selected.
  if (placeOfPredicate(opening.get()).column >= 0) selectPredicate(opening.get());
}

void PredicateManager::setDocumentEdited(bool edited) {
  if (ns::Window* w = window()) w->setDocumentEdited(edited);
}

void PredicateManager::setRootPredicate(Object* root) {
  // A new list of the document's predicates most often still holds what was
  // shown (a plug-in stored its data beside the scores): it stays shown.
  const Ref<Object> shown(selectedPredicate_);
  // A root of another class leaves the tree empty. Without a browser the root is merely stored,
  // and windowDidLoad loads the first column later.
  rootPredicate_ = ns::as<GenericPredicate>(root);
  if (!browser_) return;
  browser_->loadColumnZero();
  if (shown && placeOfPredicate(shown.get()).column >= 0) selectPredicate(shown.get());
}

// Changes the selection from code and tells the others. The argument is held throughout, because
// replacing the old selection may release what owned it. The document hears before the inspector.
void PredicateManager::setSelectedPredicateAndNotify(Object* predicate) {
  Ref<Object> keep(predicate);
  setSelectedPredicate(predicate);
  invalidate();
  if (PrediBaseDocument* doc = prediBaseDocument()) doc->setSelectedObject(predicate);
  tell(inspector(), "setSelectedObject:", predicate);
}

// The browser puts the question to browserIsColumnValid for its visible columns, so
// browserIsValid_ has to be settled before this is called.
void PredicateManager::invalidate() {
  if (browser_) browser_->validateVisibleColumns();
}

// --- editing -----------------------------------------------------------------

void PredicateManager::copyToPasteboard(ns::Pasteboard* pasteboard) {
  if (!pasteboard || !selectedPredicate_) return;
  // Archived now, so later edits to the selection do not alter what was copied.
  Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(selectedPredicate_.get());
  // Both types are declared but only the archive is supplied. Being the owner, the manager is
  // asked for the text through pasteboardProvideDataForType when someone wants it.
  const std::int64_t count = pasteboard->declareTypesOwner({kPredType, ns::StringPboardType}, this);
  pasteboard->setDataForType(*data, kPredType);
  // The change count identifies this very copy. It is kept for the general pasteboard alone, the
  // one provideLazyText looks at.
  if (pasteboard == &ns::Pasteboard::general()) textPromise_ = count;
}

void PredicateManager::pasteboardProvideDataForType(ns::Pasteboard* pasteboard,
                                                    const std::string& type) {
  if (!pasteboard || type != ns::StringPboardType) return;
  // Marked as met before the work begins, so provideLazyText does not try again, even if the
  // conversion fails.
  if (pasteboard == &ns::Pasteboard::general()) textPromise_ = -1;
  // The text is made from the archive on the pasteboard, not from the present selection, which may
  // have moved on since the copy.
  Ref<Object> predicate = readPastedPredicate(pasteboard->dataForType(kPredType).get());
  if (!predicate) return;
  Ref<ns::Array> lists = TQPredicateConverter::listForPredicateUseNames(predicate.get(), true);
  if (!lists) return ns::beep();
  pasteboard->setStringForType(TQPropertyList2Lisp::macroStringForArraysOf(lists.get()),
                               ns::StringPboardType);
}

// Supplies the promised text while the manager still can. If the promise was made at count 7 and
// something else was copied since, the count is no longer 7 and the newer contents are left alone.
// A promise of -1 means none is open.
void PredicateManager::provideLazyText() {
  ns::Pasteboard& general = ns::Pasteboard::general();
  if (textPromise_ >= 0 && general.changeCount() == textPromise_)
    pasteboardProvideDataForType(&general, ns::StringPboardType);
  textPromise_ = -1;
}

void PredicateManager::copy(Object*) {
  if (!selectedPredicate_) return ns::beep();
  copyToPasteboard(&ns::Pasteboard::general());
}

void PredicateManager::cut(Object*) {
  if (!selectedPredicate_) return ns::beep();
  // Copying must come first, as it reads the selection and removal changes it. The reference keeps
  // the predicate alive across both.
  Ref<Object> cutting = selectedPredicate_;
  copyToPasteboard(&ns::Pasteboard::general());
  removePredicate(cutting.get());
}

void PredicateManager::paste(Object*) {
  ns::Pasteboard& pb = ns::Pasteboard::general();
  // The archived form is listed first and so preferred; the text is parsed when no archive is
  // offered.
  const auto type = pb.availableTypeFromArray({kPredType, ns::StringPboardType});
  Ref<Object> pasted;
  try {
    if (type == kPredType)
      pasted = readPastedPredicate(pb.dataForType(kPredType).get());
    else if (type == ns::StringPboardType)
      pasted = predicateOfLispText(pb.stringForType(ns::StringPboardType).get());
  } catch (const ns::Exception& e) {
    ns::log::info(std::string("Pasted text gives no predicate: ") + e.what());
    pasted = nullptr;
  }
  PrediBaseDocument* doc = prediBaseDocument();
  // Text that parses badly, an empty pasteboard and an object that is no predicate all end here
  // with a beep and an unchanged document.
  if (!doc || !ns::as<GenericPredicate>(pasted.get())) return ns::beep();
  doc->addPredicate(pasted.get());
}

// Finds the column in the tree but takes the parent from the browser's selection one column to the
// left, so the predicate should lie below what is selected. One in column 0 has no parent here,
// although the root contains it.
Object* PredicateManager::parentOfPredicate(Object* predicate) {
  const Place place = placeOfPredicate(predicate);
  return place.column > 0 ? selectedInColumn(place.column - 1) : nullptr;
}

// Looks up the neighbour within the parent, so a predicate in column 0 has none. An offset past
// either end gives null.
Object* PredicateManager::siblingOfPredicateWithOffset(Object* predicate, std::int32_t offset) {
  auto* parent = ns::as<GenericPredicate>(parentOfPredicate(predicate));
  if (!parent) return nullptr;
  const std::uint64_t index = parent->indexOfValue(predicate);
  if (index >= parent->count()) return nullptr;
  // Signed 64-bit arithmetic lets a step before the start show up as negative: index 0 with offset
  // -1 gives -1 rather than a huge unsigned number.
  const auto at = static_cast<std::int64_t>(index) + offset;
  if (at < 0 || static_cast<std::uint64_t>(at) >= parent->count()) return nullptr;
  return parent->getValueAt(static_cast<std::uint32_t>(at));
}

// Removes the predicate wherever it lies in the tree, marks the document changed and selects what
// takes its place. Returns the removed predicate, or null if it was not found or not removed, in
// which case nothing is marked or selected anew.
Ref<Object> PredicateManager::removePredicate(Object* predicate) {
  if (!rootPredicate_) return nullptr;
  Ref<Object> keep(predicate);
  const auto path = pathToPredicate(*rootPredicate_, predicate);
  if (!path) return nullptr;
  // The container is the one the walk went through, whatever the browser shows.
  GenericPredicate* container = rootPredicate_.get();
  // Stops one index short of the path's end. For the path 2, 0, 1 it goes to value 2 of the root,
  // then to value 0 of that, which contains the predicate at row 1.
  for (std::size_t i = 0; container && i + 1 < path->size(); ++i)
    container = ns::as<GenericPredicate>(container->getValueAt((*path)[i]));
  if (!container) return nullptr;
  Ref<GenericPredicate> holder(container);
  Ref<Object> removed = container->removeValue(predicate);
  if (!removed) return nullptr;
  if (ns::Document* doc = document()) doc->updateChangeCount(ns::Document::ChangeDone);
  const int row = static_cast<int>(path->back());
  const int column = static_cast<int>(path->size()) - 1;
  // The value that moved into the freed row is selected next, or the last one if the end was
  // removed: with three values and row 2 gone, two remain and row 1 is chosen. An emptied
  // container is selected itself.
  Object* next = holder.get();
  if (const std::uint64_t n = holder->count(); n > 0)
    next = holder->getValueAt(static_cast<std::uint32_t>(std::min<std::uint64_t>(row, n - 1)));
  // Reloaded before the new selection is announced, since the column still shows the removed row.
  if (browser_) browser_->reloadColumn(column);
  setSelectedPredicateAndNotify(next);
  // The container sits one column left of its values. This has to follow the selection change,
  // because the column is remembered for the predicate selected at that moment.
  noteSelectionColumn(next == holder.get() ? column - 1 : column);
  return removed;
}

// The index counts within the parent of the selected predicate, not within the selection itself.
// Afterwards that parent becomes the selection, unlike removePredicate, which moves to a
// neighbour.
Ref<Object> PredicateManager::removePredicateAt(std::uint64_t index) {
  auto* container = ns::as<GenericPredicate>(parentOfPredicate(selectedPredicate_.get()));
  if (!container || index >= container->count()) return nullptr;
  Ref<GenericPredicate> holder(container);
  Ref<Object> removed =
      container->removeValue(container->getValueAt(static_cast<std::uint32_t>(index)));
  if (!removed) return nullptr;
  if (ns::Document* doc = document()) doc->updateChangeCount(ns::Document::ChangeDone);
  selectPredicate(holder.get());
  return removed;
}

PredicateManager* PredicateManager::deletePredicate(Object* predicate) {
  removePredicate(predicate);
  return this;
}

PredicateManager* PredicateManager::deletePredicateAt(std::uint64_t index) {
  removePredicateAt(index);
  return this;
}

// --- selection and browser --------------------------------------------------

int PredicateManager::selectionColumn() const {
  if (!selectedPredicate_) return -1;
  // The remembered column counts while the same predicate is selected; after a change that did not
  // note one, the tree is searched.
  if (columnKnownFor_ == selectedPredicate_.get()) return knownColumn_;
  return placeOfPredicate(selectedPredicate_.get()).column;
}

// Call it after the selection has been set: it pairs the column with the present selection, and
// with none it records -1.
void PredicateManager::noteSelectionColumn(int column) {
  columnKnownFor_ = selectedPredicate_.get();
  knownColumn_ = selectedPredicate_ ? column : -1;
}

// Turns a path into a browser position: 2, 0, 1 becomes row 1 in column 2. A predicate outside the
// tree gives the default place, which callers tell by its column.
PredicateManager::Place PredicateManager::placeOfPredicate(const Object* predicate) const {
  if (!rootPredicate_) return {};
  const auto path = pathToPredicate(*rootPredicate_, predicate);
  if (!path) return {};
  return {static_cast<int>(path->back()), static_cast<int>(path->size()) - 1};
}

void PredicateManager::selectPredicate(Object* predicate) {
  Ref<Object> keep(predicate);
  // Read before the loop, whose actions already move the selection and would hide where it stood.
  const int former = selectionColumn();
  const auto path = rootPredicate_ ? pathToPredicate(*rootPredicate_, predicate) : std::nullopt;
  const int column = path ? static_cast<int>(path->size()) - 1 : -1;
  if (!browser_) {
    // Without a browser only the selection changes.
  } else if (!path) {
    // A predicate that is not in the tree ends with nothing selected, and the first column is
    // loaded afresh.
    browser_->reloadColumn(0);
  } else {
    // Goes from left to right because choosing a row fills the next column, which must be there
    // before a row in it can be chosen. Rows already selected are skipped, so a path sharing its
    // start with the present one touches just the part that differs.
    for (int i = 0; i <= column; ++i) {
      const int row = static_cast<int>((*path)[static_cast<std::size_t>(i)]);
      if (browser_->selectedRowInColumn(i) == row) continue;
      browser_->selectRowInColumn(row, i);
      // Runs setSelectedFrom, the browser's action, so the manager's selection follows step by
      // step.
      browser_->sendAction();
    }
  }
  if (browser_ && column >= 0) setNewSelectedCell(browser_->selectedCellInColumn(column));
  // Moving to a column further right, say from 1 to 2, makes the columns due for another check;
  // staying or moving left keeps the flag as it was.
  browserIsValid_ = browserIsValid_ && !(former < column);
  setSelectedPredicateAndNotify(path ? predicate : nullptr);
  noteSelectionColumn(column);
}

// The browser's action: takes the clicked predicate from the browser as the new selection, then
// informs the document and the inspector and brings the window forward. The former column is read
// first, as the new one overwrites it.
void PredicateManager::setSelectedFrom(ns::Browser* sender) {
  if (!sender) return;
  const int former = selectionColumn();
  const int column = sender->selectedColumn();
  Ref<Object> selection(browserSelectedInColumn(sender, column));
  setSelectedPredicate(selection.get());
  noteSelectionColumn(column);
  setNewSelectedCell(sender->selectedCell());
  browserIsValid_ = browserIsValid_ && !(former < column);
  if (PrediBaseDocument* doc = prediBaseDocument()) doc->setSelectedObject(selection.get());
  tell(inspector(), "setSelectedObject:", selection.get());
  if (ns::Window* w = window()) w->makeKeyAndOrderFront(this);
}

// Walks the tree itself by the rows selected in the browser, without relying on the objects kept
// in the cells. A column without a selection, or a row the container no longer has, gives null.
Object* PredicateManager::selectedInColumn(int column) const {
  if (column < 0 || !browser_) return nullptr;
  Object* p = rootPredicate_.get();
  for (int i = 0; i <= column; ++i) {
    auto* container = ns::as<GenericPredicate>(p);
    const int row = browser_->selectedRowInColumn(i);
    if (!container || row < 0 || static_cast<std::uint64_t>(row) >= container->count())
      return nullptr;
    p = container->getValueAt(static_cast<std::uint32_t>(row));
  }
  return p;
}

Object* PredicateManager::browserSelectedInColumn(ns::Browser* browser, int column) {
  return browser
             ? browserPredicateAtRowInColumn(browser, browser->selectedRowInColumn(column), column)
             : nullptr;
}

Object* PredicateManager::browserPredicateAtRowInColumn(ns::Browser* browser, int, int column) {
  if (!browser || column < 0) return nullptr;
  ns::BrowserCell* cell = browser->selectedCellInColumn(column);
  return cell ? cell->representedObject() : nullptr;
}

// Column 0 lists the root's values, and a later column lists those of the predicate selected to
// its left. A selection that is no predicate gives null, which the browser sees as zero rows.
GenericPredicate* PredicateManager::containerOfColumn(int column) {
  if (column == 0) return rootPredicate_.get();
  if (!browser_) return nullptr;
  ns::BrowserCell* left = browser_->selectedCellInColumn(column - 1);
  return left ? ns::as<GenericPredicate>(left->representedObject()) : nullptr;
}

int PredicateManager::browserNumberOfRowsInColumn(ns::Browser*, int column) {
  GenericPredicate* container = containerOfColumn(column);
  return container ? static_cast<int>(container->count()) : 0;
}

void PredicateManager::browserWillDisplayCellAtRowColumn(ns::Browser*, ns::BrowserCell* cell,
                                                         int row, int column) {
  GenericPredicate* container = containerOfColumn(column);
  if (!cell || !container || row < 0 || static_cast<std::uint64_t>(row) >= container->count())
    return;
  Object* value = container->getValueAt(static_cast<std::uint32_t>(row));
  // Stored in the cell because containerOfColumn and browserSelectedInColumn later read it back to
  // learn which predicate a cell shows.
  cell->setRepresentedObject(value);
  const std::string role = roleOf(*container, row);
  if (auto* simple = ns::as<SimplePredicate>(value)) {
    Ref<ns::String> text = simple->stringValue();
    // For a first row with no compound form, the name "x" and the value "5", the cell reads "1:x:
    // 5". A predicate that is not simple gets "1:x" and can open a further column.
    cell->setStringValue(role + ":" + nameOf(*simple) + ": " + (text ? text->description() : ""));
    cell->setLeaf(true);
  } else {
    auto* p = ns::as<GenericPredicate>(value);
    cell->setStringValue(role + ":" + (p ? nameOf(*p) : ""));
    cell->setLeaf(false);
    if (p) {
      const std::string type = p->typeString() ? p->typeString() : "";
      cell->setImage(ns::Image::imageNamed(type));
      // The highlighted image goes by the type name with "H" added.
      cell->setAlternateImage(ns::Image::imageNamed(type + "H"));
    }
  }
  cell->setLoaded(true);
}

// Columns left of the selected one are valid. With the flag down, the selected column and the
// first one asked about to its right are not, and the latter raises the flag. With column 1
// selected, columns 1 and 2 are reloaded, while 3 and later passes are accepted until the flag is
// lowered again.
bool PredicateManager::browserIsColumnValid(ns::Browser* browser, int column) {
  const int selected = browser ? browser->selectedColumn() : -1;
  if (column < selected || browserIsValid_) return true;
  if (column > selected) browserIsValid_ = true;
  return false;
}

// --- window ------------------------------------------------------------------

void PredicateManager::windowDidBecomeKey(Object* notification) {
  // The document still hears of it: its place in its parent's activation.
  tell(document(), "windowDidBecomeKey:", notification);
  predicateManagerDidBecomeActive();
}

// Points the shared inspector and finder at this window's document. The inspector gets its manager
// before the object to show, and the finder gets the document rather than this window, so its
// searches start from the document's selection or list.
void PredicateManager::predicateManagerDidBecomeActive() {
  PrediBaseDocument* doc = prediBaseDocument();
  auto* coordinator = ns::as<AbstractDistributor>(distributor());
  if (!doc || !coordinator) return;
  coordinator->setActiveOmbrette(nullptr);
  coordinator->setPrediBase(doc);
  Object* inspecting = coordinator->globalInspector();
  tell(inspecting, "setManager:", doc);
  // The document takes over this window's own selection, whatever it had selected before.
  doc->setSelectedObject(selectedPredicate_.get());
  tell(inspecting, "setSelectedObject:", selectedPredicate_.get());
  tell(coordinator->predicateFinder(), "setManager:", doc);
}

void PredicateManager::windowWillClose(Object* notification) {
  // An unexpected notification is logged, yet the cleanup below still runs.
  if (!ns::as<ns::Window>(notification)) ns::log::error("PredicateManager warning: not a window");
  provideLazyText();
  if (PrediBaseDocument* doc = prediBaseDocument()) doc->setSelectedObject(nullptr);
  Object* inspecting = inspector();
  // The inspector lets go of its object before its manager. With its manager cleared too, the
  // finder has no root to search.
  tell(inspecting, "setSelectedObject:", nullptr);
  tell(inspecting, "setManager:", nullptr);
  tell(finder(), "setManager:", nullptr);
}

void PredicateManager::addSubDocumentsBrowser(Object* sender) {
  // Sent by name, so it works for a document of any class that answers it; the two methods below
  // need a PrediBaseDocument and otherwise do nothing.
  tell(document(), "addSubDocumentsBrowser:", sender);
}

void PredicateManager::addPredicateBrowser(Object* sender) {
  if (PrediBaseDocument* doc = prediBaseDocument()) doc->addPredicateBrowser(sender);
}

void PredicateManager::addOmbretteBrowser(Object* sender) {
  if (PrediBaseDocument* doc = prediBaseDocument()) doc->addOmbretteBrowser(sender);
}
