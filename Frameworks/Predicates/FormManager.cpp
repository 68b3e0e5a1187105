/*
 * Runs the panel that shows and edits the list of all forms in a column browser. The nib block
 * builds the panel, wires the manager and wakes it last. Display and editing find the list behind
 * a column by walking the rows selected to its left, starting at myFormList_. Edits of the
 * selection change that list or a form in it, count a change on the document and go through
 * setSelectedObject, which brings fields, browser and inspector into step. Saving writes the list
 * as a whole, and loading replaces it only after the file has passed its checks.
 */
#include "Frameworks/Predicates/FormManager.h"

#include <algorithm>
#include <filesystem>

#include "Frameworks/Ombrino/AbstractDistributor.h"
#include "Frameworks/Ombrino/PrediBaseDocumentBasics.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/PastedPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"

using ns::Object;
using ns::Ref;
using Self = FormManager;

NS_REGISTER_CLASS_WITH(FormManager, ns::WindowController, 0, [](ns::Class& c) {
  c.addProtocol("FormListProtocol");
  NS_OPERATION(c, "setOwner:", &Self::setOwner);
  NS_OPERATION(c, "setBrowser:", &Self::setBrowser);
  NS_OPERATION(c, "setBrowserWindow:", &Self::setBrowserWindow);
  NS_OPERATION(c, "setX:", &Self::setX);
  NS_OPERATION(c, "setY:", &Self::setY);
  NS_OPERATION(c, "awakeFromNib", &Self::awakeFromNib);
  NS_OPERATION(c, "formList", &Self::formList);
  NS_OPERATION(c, "selected", &Self::selected);
  NS_OPERATION(c, "selectedCell", &Self::selectedCell);
  NS_OPERATION(c, "setSelectedCell:", &Self::setSelectedCell);
  NS_OPERATION(c, "manager", &Self::manager);
  NS_OPERATION(c, "setManager:", &Self::setManager);
  NS_OPERATION(c, "signInManager:", &Self::signInManager);
  NS_OPERATION(c, "signOutManager:", &Self::signOutManager);
  NS_OPERATION(c, "setDocumentEdited:", &Self::setDocumentEdited);
  NS_OPERATION(c, "invalidate", &Self::invalidate);
  NS_OPERATION(c, "addForm:", &Self::addForm);
  NS_OPERATION(c, "addPredicateForm:", &Self::addPredicateForm);
  NS_OPERATION(c, "addPredicate:", &Self::addPredicate);
  NS_OPERATION(c, "addPredicate:Before:", &Self::addPredicateBefore);
  NS_OPERATION(c, "newForm:", &Self::newForm);
  NS_OPERATION(c, "before:", &Self::before);
  NS_OPERATION(c, "after:", &Self::after);
  NS_OPERATION(c, "removePredicate:", &Self::removePredicate);
  NS_OPERATION(c, "removePredicateAt:", &Self::removePredicateAt);
  NS_OPERATION(c, "deletePredicate:", &Self::deletePredicate);
  NS_OPERATION(c, "deletePredicateAt:", &Self::deletePredicateAt);
  NS_OPERATION(c, "deleteForm:", &Self::deleteForm);
  NS_OPERATION(c, "copyToPasteboard:", &Self::copyToPasteboard);
  // The cast picks the menu action: the class also has the inherited copy(), so the bare name
  // would be ambiguous.
  NS_OPERATION(c, "copy:", static_cast<void (Self::*)(ns::Object*)>(&Self::copy));
  NS_OPERATION(c, "cut:", &Self::cut);
  NS_OPERATION(c, "paste:", &Self::paste);
  NS_OPERATION(c, "pasteboard:provideDataForType:", &Self::pasteboardProvideDataForType);
  NS_OPERATION(c, "save:", &Self::save);
  NS_OPERATION(c, "saveAs:", &Self::saveAs);
  NS_OPERATION(c, "loadFile:", &Self::loadFile);
  NS_OPERATION(c, "setFilename:", &Self::setFilename);
  NS_OPERATION(c, "revertToSaved:", &Self::revertToSaved);
  NS_OPERATION(c, "setSelectedObject:", &Self::setSelectedObject);
  NS_OPERATION(c, "setSelectedFrom:", &Self::setSelectedFrom);
  NS_OPERATION(c, "selectedInColumn:", &Self::selectedInColumn);
  NS_OPERATION(c, "browser:selectedInColumn:", &Self::browserSelectedInColumn);
  NS_OPERATION(c, "browser:predicateAtRow:inColumn:", &Self::browserPredicateAtRowInColumn);
  NS_OPERATION(c, "browser:numberOfRowsInColumn:", &Self::browserNumberOfRowsInColumn);
  NS_OPERATION(c,
               "browser:willDisplayCell:atRow:column:", &Self::browserWillDisplayCellAtRowColumn);
  NS_OPERATION(
      c, "browser:selectCellWithString:inColumn:", &Self::browserSelectCellWithStringInColumn);
  NS_OPERATION(c, "browser:isColumnValid:", &Self::browserIsColumnValid);
  NS_OPERATION(c, "windowShouldClose:", &Self::windowShouldClose);
  NS_OPERATION(c, "windowDidBecomeKey:", &Self::windowDidBecomeKey);
})

namespace {

constexpr const char* kPredType = PredicatePboardType;
constexpr const char* kPanelTitle = "Forms";

// A receiver that is null or lacks the selector is skipped, so callers can pass a weak inspector
// that is already gone.
void tell(Object* receiver, std::string_view selector, Object* argument) {
  if (receiver && receiver->respondsTo(selector))
    receiver->perform(selector, {Ref<Object>(argument)});
}

std::string lastPathComponent(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

// The panel with the browser, the column and row fields and the menus; the
// coordinator that loads it gets the manager and the panel.
NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "FormBrowser",
                [](ns::NibLoading& nib) {
                  auto manager = ns::make<FormManager>();
                  auto panel = ns::make<ns::Window>(true);
                  panel->setTitle(kPanelTitle);
                  panel->setDelegate(manager.get());
                  auto browser = ns::make<ns::Browser>();
                  auto fields = ns::make<ns::Matrix>(1, 2, ns::Matrix::CellKind::TextField);
                  panel->addSubview(*browser);
                  panel->addSubview(*fields);
                  auto forms = ns::Menu::withTitle("Form");
                  for (auto [title, action, key] : {std::tuple{"New Form", "newForm:", "n"},
                                                    {"Delete Form", "deleteForm:", ""},
                                                    {"Save", "save:", "s"},
                                                    {"Save As...", "saveAs:", "S"},
                                                    {"Revert to Saved", "revertToSaved:", ""}})
                    forms->addItemWithTitle(title, action, key, manager.get());
                  panel->addMenu(forms.get());
                  auto edit = ns::Menu::withTitle("Edit");
                  for (auto [title, action, key] : {std::tuple{"Cut", "cut:", "x"},
                                                    {"Copy", "copy:", "c"},
                                                    {"Paste", "paste:", "v"}})
                    edit->addItemWithTitle(title, action, key, manager.get());
                  panel->addMenu(edit.get());
                  // The owner has to be set before awakeFromNib, which takes the inspector from
                  // it; browser and window are used there too.
                  manager->setOwner(nib.owner());
                  manager->setBrowser(browser.get());
                  manager->setBrowserWindow(panel.get());
                  manager->setX(fields->cellAtRowColumn(0, 0));
                  manager->setY(fields->cellAtRowColumn(0, 1));
                  nib.addTopLevelObject(manager.get());
                  nib.addTopLevelObject(fields.get());
                  manager->awakeFromNib();
                  return nib.connect(nib.owner(), "globalFormManager", manager.get()) &&
                         nib.connect(nib.owner(), "globalFormBrowser", panel.get());
                })

FormManager::FormManager() {
  // The list is itself an instance of the list form and gets that form as its first value, so a
  // new manager does not start empty.
  GenericForm* listForm = CompoundForm::listForm();
  myFormList_ = listForm->makePredicate();
  myFormList_->setNameString("List Of ALL Forms");
  myFormList_->setValue(listForm);
}

void FormManager::setBrowser(ns::Browser* browser) {
  browser_ = browser;
  if (!browser_) return;
  browser_->setDelegate(this);
  ns::bindAction(*browser_, this, "setSelectedFrom:");
}

void FormManager::awakeFromNib() {
  if (browser_) browser_->loadColumnZero();
  // The frame is looked up under the window's title. setFilename later replaces that title with a
  // path, so the lookup belongs here, while the title is still the panel's own.
  if (browserWindow_) browserWindow_->setFrameUsingName(browserWindow_->title());
  auto* coordinator = ns::as<AbstractDistributor>(owner_.get());
  if (coordinator) inspector_ = coordinator->globalInspector();
  tell(inspector(), "setManager:", this);
  if (browser_) {
    // No column narrower than the first one as it is laid out.
    browser_->setMinColumnWidth(browser_->columnWidth(0));
    browser_->setMaxVisibleColumns(10);
  }
  // The program's form manager is where readers find forms by name.
  if (coordinator && coordinator->isGlobalDistributor() && !GenericPredicate::formManager())
    GenericPredicate::setFormManager(this);
}

Object* FormManager::inspector() const { return inspector_.get(); }

// Null clears the manager. An object that is not a PredicateManager is ignored and the former one
// stays; the answer is self in each case.
FormManager* FormManager::setManager(Object* manager) {
  if (manager == manager_.get()) return this;
  if (!manager || manager->isKindOfClassNamed("PredicateManager")) manager_ = manager;
  return this;
}

// The manager's whole list goes in as a single value, so its forms appear under one row of column
// 0 and not mixed with the others.
void FormManager::signInManager(Object* manager) {
  if (!manager || !manager->respondsTo("formList")) return;
  Ref<Object> forms = manager->perform("formList");
  if (!myFormList_ || !forms) return;
  myFormList_->setValue(forms.get());
  browserIsValid_ = false;
  invalidate();
}

// Asks the manager for its list again and removes that object, so the manager must still answer
// the list it signed in with.
void FormManager::signOutManager(Object* manager) {
  if (!manager || !manager->respondsTo("formList")) return;
  Ref<Object> forms = manager->perform("formList");
  if (!myFormList_ || !forms) return;
  myFormList_->removeValue(forms.get());
  browserIsValid_ = false;
  invalidate();
}

void FormManager::setDocumentEdited(bool edited) {
  edited_ = edited;
  if (browserWindow_) browserWindow_->setDocumentEdited(edited);
  browserIsValid_ = false;
}

// browserIsColumnValid answers false for each column, so whenever the browser asks, no column
// counts as up to date.
void FormManager::invalidate() {
  if (browser_) browser_->validateVisibleColumns();
}

// --- editing -----------------------------------------------------------------

void FormManager::markChanged() {
  if (ns::Document* doc = document()) doc->updateChangeCount(ns::Document::ChangeDone);
}

// Anything but a form gives a beep and leaves the list alone, yet the answer is self either way.
// The browser is not refreshed here.
Object* FormManager::addForm(Object* form) {
  if (!ns::as<GenericForm>(form)) {
    ns::beep();
    return this;
  }
  addPredicateForm(form);
  markChanged();
  return this;
}

// Enters the form in the list and then, depth first, the forms among its values, so a pasted
// compound form brings its parts along. Values that are not forms are passed over.
void FormManager::addFormOnce(Object* object, std::vector<const Object*>& added) {
  auto* form = ns::as<GenericForm>(object);
  if (!form || std::find(added.begin(), added.end(), form) != added.end()) return;
  // Recorded before the descent, so a form that holds itself, directly or through another, ends
  // the recursion at the second meeting.
  added.push_back(form);
  myFormList_->setValue(form);
  if (form->count() < 2) return;
  for (std::uint64_t i = 0; i < form->count(); ++i)
    addFormOnce(form->getValueAt(static_cast<std::uint32_t>(i)), added);
}

FormManager* FormManager::addPredicateForm(Object* form) {
  if (!myFormList_) return this;
  Ref<Object> keep(form);
  std::vector<const Object*> added;  // a form reached again is not entered again
  addFormOnce(form, added);
  browserIsValid_ = false;
  return this;
}

// Puts the form into the selected compound form, if there is one, and also into the list of all
// forms, then selects it. With values A, B, C and successor B, at is 1 and setValueAtTo gets that
// place. With no successor, or one the selection does not hold, at is not below the count and
// setValue takes the form.
FormManager* FormManager::addPredicateBefore(Object* form, Object* successor) {
  if (!ns::as<GenericForm>(form)) {
    ns::beep();
    return this;
  }
  Ref<Object> keep(form);
  // Only a compound form takes forms in: a simple one would lose its value.
  if (auto* selection = ns::as<CompoundForm>(selected_.get())) {
    const std::uint64_t at = successor ? selection->indexOfValue(successor) : ns::NotFound;
    if (at >= selection->count())
      selection->setValue(form);
    else
      selection->setValueAtTo(at, form);
  }
  addPredicateForm(form);
  markChanged();
  invalidate();
  columnChanged_ = placeOfPredicate(form).column;
  setSelectedObject(form);
  return this;
}

FormManager* FormManager::newForm(Object*) {
  auto form = ns::make<SimpleForm>();
  return addPredicate(form.get());
}

// What removePredicate, before and after work on: the selection itself, not the list it sits in,
// or the list of all forms when no predicate is selected. deleteForm differs, as it takes the
// selection out of its container.
GenericPredicate* FormManager::container() const {
  if (auto* selection = ns::as<GenericPredicate>(selected_.get())) return selection;
  return myFormList_.get();
}

// The index becomes signed before the offset is added, so index 0 with offset -1 gives -1 and no
// neighbour instead of wrapping to a huge value. In a list of 3, index 2 with offset 1 gives 3,
// which is outside too.
Object* FormManager::neighbour(Object* value, int offset) {
  GenericPredicate* c = container();
  if (!c) return nullptr;
  const std::uint64_t index = c->indexOfValue(value);
  if (index >= c->count()) return nullptr;
  const auto at = static_cast<std::int64_t>(index) + offset;
  if (at < 0 || static_cast<std::uint64_t>(at) >= c->count()) return nullptr;
  return c->getValueAt(static_cast<std::uint32_t>(at));
}

// Hands the value back as an owning reference, so the caller can still use it after the container
// let it go. Null means that nothing was removed or marked changed.
Ref<Object> FormManager::removePredicate(Object* value) {
  // Held because setSelectedObject may drop selected_, which could be the last reference to the
  // container.
  Ref<GenericPredicate> c(container());
  if (!c) return nullptr;
  Ref<Object> removed = c->removeValue(value);
  if (!removed) return nullptr;
  markChanged();
  browserIsValid_ = false;
  invalidate();
  setSelectedObject(c.get());
  return removed;
}

Ref<Object> FormManager::removePredicateAt(std::uint64_t index) {
  GenericPredicate* c = container();
  if (!c || index >= c->count()) return nullptr;
  return removePredicate(c->getValueAt(static_cast<std::uint32_t>(index)));
}

FormManager* FormManager::deletePredicate(Object* value) {
  removePredicate(value);
  return this;
}

FormManager* FormManager::deletePredicateAt(std::uint64_t index) {
  removePredicateAt(index);
  return this;
}

FormManager* FormManager::deleteForm(Object*) {
  auto* form = ns::as<GenericForm>(selected_.get());
  if (!form || form->isLocked()) return this;
  // The column it was chosen in; the list of all forms may hold it too.
  int column = browser_ ? browser_->selectedColumn() : -1;
  // The chosen column counts only if its selected row really is this form. Otherwise the first
  // column on the path that holds it is taken, or -1, for which containerOfColumn gives null and
  // nothing is removed.
  if (browserSelectedInColumn(browser_.get(), column) != form)
    column = placeOfPredicate(form).column;
  Ref<GenericPredicate> from(containerOfColumn(column));
  if (!from) return this;
  Ref<Object> removed = from->removeValue(form);
  if (!removed) return this;
  markChanged();
  browserIsValid_ = false;
  if (browser_) browser_->reloadColumn(column);
  // The list of all forms is the root of the browser and not a row in it, so an empty selection
  // stands for it; a form that lost the value becomes the selection itself.
  setSelectedObject(from.get() == myFormList_.get() ? nullptr : from.get());
  return this;
}

// The archive is made and handed over at once, not on demand, which is why
// pasteboardProvideDataForType has nothing to do. Later edits of the form do not reach it.
void FormManager::copyToPasteboard(ns::Pasteboard* pasteboard) {
  if (!pasteboard || !selected_) return;
  Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(selected_.get());
  pasteboard->declareTypesOwner({kPredType}, this);
  pasteboard->setDataForType(*data, kPredType);
}

void FormManager::copy(Object*) {
  if (!selected_) return ns::beep();
  copyToPasteboard(&ns::Pasteboard::general());
}

void FormManager::cut(Object* sender) {
  if (!selected_) return ns::beep();
  copyToPasteboard(&ns::Pasteboard::general());
  deleteForm(sender);  // a locked form stays where it is
}

// Data of another type leaves pasted null, and a predicate that is no form fails the same test, so
// both end in a beep.
void FormManager::paste(Object*) {
  ns::Pasteboard& pb = ns::Pasteboard::general();
  Ref<Object> pasted;
  if (pb.availableTypeFromArray({kPredType}) == kPredType)
    pasted = readPastedPredicate(pb.dataForType(kPredType).get());
  if (!ns::as<GenericForm>(pasted.get())) return ns::beep();
  addPredicate(pasted.get());
}

// --- files ---------------------------------------------------------------------

void FormManager::showTitle(const std::string& title) {
  if (browserWindow_) browserWindow_->setTitle(title);
}

void FormManager::setFilename(const std::string& path) {
  filename_ = path;
  showTitle(path.empty() ? kPanelTitle : path);
}

// Without a file name the work goes to saveAs, which sets the name and calls back here. The edited
// mark is cleared only after the write went through; on an exception the user is told and the
// answer is null.
FormManager* FormManager::save(Object* sender) {
  if (filename_.empty()) return saveAs(sender);
  showTitle("Saving");
  bool written = false;
  try {
    Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(myFormList_.get());
    // The archive is complete before the file is touched, so a failure to archive leaves the old
    // file as it was.
    ns::AtomicFile::write(filename_, data->view());
    written = true;
  } catch (const ns::Exception& e) {
    ns::runAlertPanel(e.name(), e.reason(), {""});
  }
  showTitle(filename_);
  if (!written) return nullptr;
  setDocumentEdited(false);
  return this;
}

FormManager* FormManager::saveAs(Object* sender) {
  ns::SavePanelRequest request;
  request.requiredFileType = "form";
  request.treatsPackagesAsDirectories = false;
  const char* home = std::getenv("HOME");
  request.directory = filename_.empty() ? (home ? home : "") : ns::AtomicFile::folderOf(filename_);
  request.fileName = browserWindow_ ? browserWindow_->title() : kPanelTitle;
  std::optional<std::string> chosen = ns::PanelService::current().runSavePanel(request);
  if (!chosen) return nullptr;
  const std::string previous = filename_;
  // save writes to filename_, so the name has to be set first and put back when save fails.
  setFilename(*chosen);
  if (save(sender)) return this;
  setFilename(previous);  // nothing was written there
  return nullptr;
}

Ref<GenericPredicate> FormManager::readFormList(const std::string& path) {
  std::optional<std::string> bytes = ns::AtomicFile::read(path);
  if (!bytes) {
    ns::runAlertPanel("Loading", "Cannot read " + path, {""});
    return nullptr;
  }
  auto reader = ns::make<TQNXCompatibleUnarchiver>();
  // Has to come before decodeObject, as it limits the classes that the file may bring to life.
  reader->setAllowedClasses(PrediBaseDocumentBasics::predicateBaseClasses());
  const Ref<ns::Data> data = ns::Data::with(*bytes);
  try {
    if (!reader->initForReadingWithData(*data)) {
      ns::runAlertPanel("Loading", path + " is no archive", {""});
      return nullptr;
    }
    Ref<Object> root = reader->decodeObject();
    auto* list = ns::as<GenericPredicate>(root.get());
    // The root must be a predicate and each of its values a form; an empty list passes. A single
    // wrong or null value refuses the whole file.
    bool allForms = list != nullptr;
    for (std::uint64_t i = 0; allForms && i < list->count(); ++i)
      allForms = ns::as<GenericForm>(list->getValueAt(static_cast<std::uint32_t>(i))) != nullptr;
    if (!allForms) {
      ns::runAlertPanel("Loading", path + " holds no list of forms", {""});
      return nullptr;
    }
    return Ref<GenericPredicate>(list);
  } catch (const ns::Exception& e) {
    ns::runAlertPanel(e.name(), e.reason(), {""});
    return nullptr;
  }
}

// The current list stays in place until the file has been read and checked, so a failure needs
// only the title put back. The edited mark is left alone here; revertToSaved clears it.
FormManager* FormManager::loadFile(const std::string& path) {
  const std::string shown = browserWindow_ ? browserWindow_->title() : "";
  showTitle("Loading");
  Ref<GenericPredicate> list = readFormList(path);
  if (!list) {
    showTitle(shown);
    return nullptr;
  }
  myFormList_ = list;
  setFilename(path);
  browserIsValid_ = false;
  if (browser_) browser_->loadColumnZero();
  setSelectedObject(nullptr);
  return this;
}

void FormManager::revertToSaved(Object*) {
  if (filename_.empty()) return;  // nothing saved to go back to
  const std::string name = lastPathComponent(filename_);
  if (!ns::runAlertPanel("Revert", "Revert " + name + " to last saved version",
                         {"Revert", "Cancel"}))
    return;
  if (!loadFile(filename_)) return;
  setDocumentEdited(false);
  invalidate();
}

// --- selection and browser ------------------------------------------------

FormManager::Place FormManager::placeOfPredicate(const Object* value) const {
  const int s = browser_ ? std::max(browser_->selectedColumn(), 0) : 0;
  GenericPredicate* list = myFormList_.get();
  for (int i = 0; list; ++i) {
    const std::uint64_t index = list->indexOfValue(value);
    if (index < list->count()) return {static_cast<int>(index), i};
    if (i > s || !browser_) return {};
    const int row = browser_->selectedRowInColumn(i);
    if (row < 0 || static_cast<std::uint64_t>(row) >= list->count()) return {};
    list = ns::as<GenericPredicate>(list->getValueAt(static_cast<std::uint32_t>(row)));
  }
  return {};
}

// Selects only what the current path can reach; for anything else selected_ becomes null and both
// fields show -1. The inspector is told in either case.
void FormManager::setSelectedObject(Object* value) {
  // The caller may pass an object that only selected_ holds, and the assignment below could end
  // it.
  Ref<Object> keep(value);
  const Place place = placeOfPredicate(value);
  selected_ = place.column >= 0 ? value : nullptr;
  if (y_) y_->setStringValue(std::to_string(place.row));
  if (x_) x_->setStringValue(std::to_string(place.column));
  invalidate();
  if (browser_ && place.column >= 0) {
    browser_->selectRowInColumn(place.row, place.column);
    selectedCell_ = browser_->selectedCellInColumn(place.column);
  }
  tell(inspector(), "setSelectedObject:", selected_.get());
}

void FormManager::setSelectedCell(ns::Browser* browser) {
  selectedCell_ = browser ? browser->selectedCell() : nullptr;
}

bool FormManager::browserSelectCellWithStringInColumn(ns::Browser* browser, const std::string&,
                                                      int column) {
  if (!browser || !selectedCell_) return false;
  // Compares cells by identity, so two rows with the same text stay apart. A null cell cannot
  // match, since selectedCell_ is set here.
  for (int row = 0; row < browser->numberOfRowsInColumn(column); ++row)
    if (browser->loadedCellAtRowColumn(row, column) == selectedCell_.get()) {
      browser->selectRowInColumn(row, column);
      return true;
    }
  return false;
}

void FormManager::setSelectedFrom(ns::Browser* sender) {
  if (!sender) return;
  const int former = placeOfPredicate(selected_.get()).column;
  const int column = sender->selectedColumn();
  selected_ = browserSelectedInColumn(sender, column);
  selectedCell_ = sender->selectedCell();
  browserIsValid_ = !(former < column);
  tell(inspector(), "setSelectedObject:", selected_.get());
}

// Goes down one level per column: the row selected in column 0 picks a value of the top list, the
// row in column 1 one of that value's own, and so on. A missing selection, a row past the end or a
// value that is no predicate on the way ends the walk with null.
Object* FormManager::selectedInColumn(int column) const {
  if (column < 0 || !browser_) return nullptr;
  Object* p = myFormList_.get();
  for (int i = 0; i <= column; ++i) {
    auto* list = ns::as<GenericPredicate>(p);
    const int row = browser_->selectedRowInColumn(i);
    if (!list || row < 0 || static_cast<std::uint64_t>(row) >= list->count()) return nullptr;
    p = list->getValueAt(static_cast<std::uint32_t>(row));
  }
  return p;
}

// Column 2, for example, shows the values of selectedInColumn(1). A selection that is no predicate
// has no values to show and gives null.
GenericPredicate* FormManager::containerOfColumn(int column) const {
  if (column < 0) return nullptr;
  return column == 0 ? myFormList_.get() : ns::as<GenericPredicate>(selectedInColumn(column - 1));
}

Object* FormManager::browserSelectedInColumn(ns::Browser* browser, int column) {
  return browser
             ? browserPredicateAtRowInColumn(browser, browser->selectedRowInColumn(column), column)
             : nullptr;
}

// The browser argument is not used; the container comes from the rows selected in browser_.
Object* FormManager::browserPredicateAtRowInColumn(ns::Browser*, int row, int column) {
  GenericPredicate* list = containerOfColumn(column);
  if (!list || row < 0 || static_cast<std::uint64_t>(row) >= list->count()) return nullptr;
  return list->getValueAt(static_cast<std::uint32_t>(row));
}

int FormManager::browserNumberOfRowsInColumn(ns::Browser*, int column) {
  GenericPredicate* list = containerOfColumn(column);
  return list ? static_cast<int>(list->count()) : 0;
}

void FormManager::browserWillDisplayCellAtRowColumn(ns::Browser* browser, ns::BrowserCell* cell,
                                                    int row, int column) {
  if (!cell) return;
  Object* value = browserPredicateAtRowInColumn(browser, row, column);
  cell->setRepresentedObject(value);
  // A simple form shows name and value, so one named tempo with the value 120 reads "tempo: 120",
  // and as a leaf it opens no further column. It is tested before the general case, which would
  // show the name alone.
  if (auto* simple = ns::as<SimpleForm>(value)) {
    Ref<ns::String> text = simple->stringValue();
    cell->setStringValue(std::string(simple->nameString()) + ": " +
                         (text ? text->description() : ""));
    cell->setLeaf(true);
  } else if (auto* p = ns::as<GenericPredicate>(value)) {
    cell->setStringValue(p->nameString());
    cell->setLeaf(false);
  } else if (GenericPredicate* list = containerOfColumn(column);
             list && row >= 0 && list->hasPredicateAt(static_cast<std::uint32_t>(row))) {
    // The value is null or no predicate here, but the list reports an entry at this row, so the
    // list supplies the text.
    cell->setStringValue(list->stringValueAt(static_cast<std::uint32_t>(row)));
    cell->setLeaf(true);
  }
  if (auto* p = ns::as<GenericPredicate>(value)) {
    // The type names the pictures: LIST takes the image "LIST" and the alternate image "LISTH".
    const std::string type = p->typeString() ? p->typeString() : "";
    cell->setImage(ns::Image::imageNamed(type));
    cell->setAlternateImage(ns::Image::imageNamed(type + "H"));
  }
  cell->setLoaded(true);
}

// The inspector may have been pointed elsewhere while this window was not key, so it gets the
// manager again first and then the selection to show.
void FormManager::windowDidBecomeKey(Object*) {
  tell(inspector(), "setManager:", this);
  tell(inspector(), "setSelectedObject:", selected_.get());
}
