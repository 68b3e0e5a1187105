/*
 * Gives a document or the application its plug-in menu, inspector, shared windows and folders, and
 * tells the plug-in drivers when the active driver or the predicate base changes. Menu items and
 * layouts reach the methods by selector string, through the table registered below. Windows and
 * panels sit in outlet fields that start empty: a getter loads a layout with the coordinator as
 * its owner, the layout fills the fields through setOutlet, and the getter then reads its field
 * again. A failed load therefore shows up as a null field. Coordinators other than the
 * application-wide one fall back on it for the inspector and the preferences.
 */
#include "Frameworks/Ombrino/Distributor.h"

#include <filesystem>

#include "Frameworks/Ombrino/LayoutLoading.h"
#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Frameworks/Ombrino/OmbretteDriverProtocol.h"
#include "Frameworks/Ombrino/OmbrinoPreferences.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/UserDefaults.h"

using ns::Object;
using ns::Ref;

namespace {

// Shared by all coordinators in the process, so a second one awakened from a layout skips the
// setup.
bool firstAwakeningDone = false;

// Takes any object, since outlets are untyped: a real window is called directly, another object
// only if it answers the selector, and null does nothing.
void bringToFront(Object* window) {
  if (auto* w = ns::as<ns::Window>(window))
    w->makeKeyAndOrderFront();
  else if (window && window->respondsTo("makeKeyAndOrderFront:"))
    window->perform("makeKeyAndOrderFront:", {Ref<Object>()});
}

}  // namespace

// The strings are what senders use at run time, and the compiler does not check them. Menu items
// built below name "loadBuildInOmbrette:" and "allOmbrettesPerform:", so a renamed selector has to
// change in both places.
NS_REGISTER_CLASS_WITH(Distributor, AbstractDistributor, 0, [](ns::Class& c) {
  NS_OPERATION(c, "loadBuildInOmbrette:", &Distributor::loadBuildInOmbrette);
  NS_OPERATION(c, "loadAllBuildInOmbrettes:", &Distributor::loadAllBuildInOmbrettes);
  NS_OPERATION(c, "allOmbrettesPerform:", &Distributor::allOmbrettesPerform);
  NS_OPERATION(c, "validateMenuItem:", &Distributor::validateMenuItem);
  NS_OPERATION(c, "menuActive:", &Distributor::menuActive);
  NS_OPERATION(c, "createOwnInspector:", &Distributor::createOwnInspector);
  NS_OPERATION(c, "removeOwnInspector:", &Distributor::removeOwnInspector);
  NS_OPERATION(c, "unsetInspector:", &Distributor::unsetInspector);
  NS_OPERATION(c, "toggleOwnInspector:", &Distributor::toggleOwnInspector);
  NS_OPERATION(
      c, "toggleOwnInspectorStateFromSender:", &Distributor::toggleOwnInspectorStateFromSender);
  NS_OPERATION(c, "showAlertPanel:", &Distributor::showAlertPanel);
  NS_OPERATION(c, "showInfoPanel:", &Distributor::showInfoPanel);
  NS_OPERATION(c, "showEditWindow:", &Distributor::showEditWindow);
  NS_OPERATION(c, "showMakroPalette:", &Distributor::showMakroPalette);
  NS_OPERATION(c, "showInterpreterWindow:", &Distributor::showInterpreterWindow);
  NS_OPERATION(c, "showInspector:", &Distributor::showInspector);
  NS_OPERATION(c, "setupToolbarWithWindow:", &Distributor::setupToolbarWithWindow);
  NS_OPERATION(c, "toolbarDefaultItemIdentifiers:", &Distributor::toolbarDefaultItemIdentifiers);
  NS_OPERATION(c, "toolbarAllowedItemIdentifiers:", &Distributor::toolbarAllowedItemIdentifiers);
  NS_OPERATION(c, "toolbar:itemForItemIdentifier:willBeInsertedIntoToolbar:",
               &Distributor::toolbarItemForItemIdentifierWillBeInsertedIntoToolbar);
  NS_OPERATION(c, "showPredicateBrowser:", &Distributor::showPredicateBrowser);
  NS_OPERATION(c, "showPredicateFinder:", &Distributor::showPredicateFinder);
  NS_OPERATION(c, "showFormBrowser:", &Distributor::showFormBrowser);
  NS_OPERATION(c, "showHelp:", &Distributor::showHelp);
  NS_OPERATION(c, "toolDictionary", &Distributor::toolDictionary);
  NS_OPERATION(c, "globalPreferences", &Distributor::globalPreferences);
  NS_OPERATION(c, "fileDirectory", &Distributor::fileDirectory);
  NS_OPERATION(c, "interpreter", &Distributor::interpreter);
  NS_OPERATION(c, "makeOmbrettesPerformSelector:", &Distributor::makeOmbrettesPerformSelector);
  NS_OPERATION(c, "makeOmbrettesPerformSelector:withObject:",
               &Distributor::makeOmbrettesPerformSelectorWithObject);
  // Layouts set the outlets with "set<Outlet>:".
  for (const char* outlet : Distributor::outletNames()) {
    std::string name = outlet;
    // Builds the setter's selector: "alertPanel" becomes "setAlertPanel:". The letter arithmetic
    // holds only for names that start with a lowercase ASCII letter.
    std::string selector =
        "set" + std::string(1, static_cast<char>(name[0] - 'a' + 'A')) + name.substr(1) + ":";
    // The closure keeps its own copy of the name, because the loop's string is gone by the time a
    // layout calls the setter.
    c.addOperation(selector, [name](Object& self, ns::Args args) -> Ref<Object> {
      static_cast<Distributor&>(self).setOutlet(name, args[0].get());
      return nullptr;
    });
  }
  NS_OPERATION(c, "preferences", &Distributor::preferences);
  NS_CLASS_OPERATION(c, "toOneRelationshipKeys", &Distributor::toOneRelationshipKeys);
})

Distributor::Distributor() = default;
Distributor::~Distributor() = default;

void Distributor::resetFirstAwakening() { firstAwakeningDone = false; }

void Distributor::awakeFromNib() {
  if (firstAwakeningDone) return;
  // Set before the work, so that an awakening caused by the layouts loaded below returns at once
  // instead of building the menu again.
  firstAwakeningDone = true;
  // The menu has to exist before the built-in plug-ins are inserted, as the insertion looks up its
  // submenu and does nothing without it.
  setupOmbretteMenuCell();
  insertBuildInOmbretteMenuItems();
  globalFormManager();
  globalInspector();
}

// --- the plug-in menu -------------------------------------------------------

void Distributor::setupOmbretteMenuCell() {
  // Builds the whole menu afresh, with the loading commands in a submenu of its first item and the
  // commands for all drivers after it.
  auto menu = ns::Menu::withTitle("Ombrettes");
  // buildInOmbrettesMenu finds this item by tag 0, so it comes first and is given no other tag.
  ns::MenuItem* load = menu->addItemWithTitle("Load Ombrette", "", "");
  auto loadMenu = ns::Menu::withTitle("Load Ombrette");
  loadMenu->addItemWithTitle("Load File...", "loadOmbrette:", "", this);
  loadMenu->addItemWithTitle("Load All Build-Ins", "loadAllBuildInOmbrettes:", "", this);
  load->setSubmenu(loadMenu);
  // allOmbrettesPerform tells these three apart by title alone, so the texts must stay identical
  // there.
  for (const char* title : {"Show All", "Hide All", "Close All"})
    menu->addItemWithTitle(title, "allOmbrettesPerform:", "", this);
  // A cell that was set earlier is kept and only gets the new submenu, so whatever already shows
  // that cell shows the new menu too.
  if (!ombrettesMenuCell_) ombrettesMenuCell_ = ns::MenuItem::with("Ombrettes");
  ombrettesMenuCell_->setSubmenu(menu);
}

// Answers the "Load Ombrette" submenu, or null if the cell, its submenu or the item with tag 0 is
// absent.
ns::Menu* Distributor::buildInOmbrettesMenu() const {
  ns::Menu* menu = ombrettesMenuCell_ ? ombrettesMenuCell_->submenu() : nullptr;
  ns::MenuItem* first = menu ? menu->itemWithTag(0) : nullptr;
  return first ? first->submenu() : nullptr;
}

void Distributor::insertBuildInOmbretteMenuItems() {
  menuInsertItemsForPlugInsOfTypeActionTarget(buildInOmbrettesMenu(), "ombrette",
                                              "loadBuildInOmbrette:", this);
}

// Adds one item for each entry of the main bundle's plug-in folder whose extension matches. With
// type "ombrette", "Sample.ombrette" gives the title "Sample" and carries its full path.
void Distributor::menuInsertItemsForPlugInsOfTypeActionTarget(ns::Menu* menu,
                                                              const std::string& type,
                                                              const std::string& action,
                                                              Object* target) {
  if (!menu) return;
  namespace fs = std::filesystem;
  std::vector<fs::path> found;
  std::error_code ec;
  // With the error code passed, a folder that cannot be opened gives an empty loop instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(ns::Bundle::mainBundle().builtInPlugInsPath(), ec))
    if (e.path().extension() == "." + type) found.push_back(e.path());
  // Directory iteration has no defined order; sorting keeps the menu the same from run to run.
  std::sort(found.begin(), found.end());
  for (const auto& p : found) {
    ns::MenuItem* item = menu->addItemWithTitle(p.stem().string(), action, "", target);
    // The path travels with the item, and the loading actions read it back from there rather than
    // from the title.
    item->setRepresentedObject(ns::String::with(p.string()));
  }
}

// An item without a path string as its represented object is ignored.
void Distributor::loadBuildInOmbrette(ns::MenuItem* item) {
  auto* path = item ? ns::as<ns::String>(item->representedObject()) : nullptr;
  if (path) loadOmbretteChosenByUser(path->str());
}

void Distributor::loadAllBuildInOmbrettes(Object*) {
  ns::Menu* menu = buildInOmbrettesMenu();
  if (!menu) return;
  // Loading may add items; the items at the start are the ones to load.
  std::vector<std::string> paths;
  // Only items carrying a path count, which leaves out "Load File..." and "Load All Build-Ins" in
  // the same submenu.
  for (const auto& item : menu->items())
    if (auto* path = ns::as<ns::String>(item->representedObject())) paths.push_back(path->str());
  loadReporting(paths);
}

void Distributor::allOmbrettesPerform(Object* sender) {
  // A menu item, or a pop-up showing one, by a click or its key.
  auto* item = ns::as<ns::MenuItem>(sender);
  // A pop-up stands for its selected item, which is also what the drivers later receive as sender.
  if (auto* popUp = ns::as<ns::PopUpButton>(sender)) item = popUp->selectedItem();
  if (!item) return;
  const std::string& title = item->title();
  if (title == "Show All") {
    makeOmbrettesPerformSelectorWithObject("showWindow:", item);
  } else if (title == "Hide All") {
    makeOmbrettesPerformSelectorWithObject("hideWindow:", item);
  } else if (title == "Close All") {
    // Only closing asks first, since it discards results; showing and hiding go straight through.
    // Unless the panel's answer is true, no driver is called.
    if (ns::runAlertPanel("Ombrette: Close",
                          "Closing the Ombrettes deletes all intermediate results. Proceed?",
                          {"OK", "Cancel"}))
      makeOmbrettesPerformSelector("closeOmbrette");
  }
}

void Distributor::makeOmbrettesPerformSelector(const std::string& selector) {
  // A copy: closing a driver signs it out of the tool dictionary.
  Ref<ns::Array> drivers = arraySubarrayRespondingToSelector(ombretteList(), selector);
  for (const auto& d : *drivers) d->perform(selector);
}

void Distributor::makeOmbrettesPerformSelectorWithObject(const std::string& selector,
                                                         Object* object) {
  Ref<ns::Array> drivers = arraySubarrayRespondingToSelector(ombretteList(), selector);
  for (const auto& d : *drivers) d->perform(selector, {Ref<Object>(object)});
}

// Answers a new array in the original order, leaving out nulls and objects that lack the selector.
// A null array gives an empty one, so callers can loop without a check.
Ref<ns::Array> Distributor::arraySubarrayRespondingToSelector(const ns::Array* array,
                                                              const std::string& selector) {
  auto answer = ns::Array::mutableArray();
  if (array)
    for (const auto& o : *array)
      if (o && o->respondsTo(selector)) answer->addObject(o.get());
  return answer;
}

// --- activation -------------------------------------------------------------

void Distributor::setPrediBase(Object* base) {
  // The check comes before anything is stored, so a refused object leaves the old base in place.
  // Null passes and clears the base.
  if (base && !base->conformsToProtocol("PrediBase"))
    ns::Exception::raise(ns::InternalInconsistencyException, "Distributor setPrediBase");
  // The field is set before the drivers are told, so a driver that calls back with the same base
  // ends here instead of starting another round.
  if (base == prediBase_.get()) return;
  prediBase_ = base;
  Ref<ns::Array> drivers = ombretteList();
  for (const auto& d : *drivers) asOmbretteDriver(d.get())->setPrediBase(base);
}

// Switches the base first, then tells the drivers, and records the new driver last; during
// ombretteChanged, activeOmbrette() still answers the previous one. Null deactivates: the drivers
// are told and the base stays as it was. An object that is not a driver is ignored.
void Distributor::setActiveOmbrette(Object* driver) {
  OmbretteDriverProtocol* active = asOmbretteDriver(driver);
  if (driver && !active) return;
  // The active driver is held only weakly, so this reference keeps it alive while the drivers run
  // their own code.
  Ref<Object> keep(driver);
  if (active) setPrediBase(active->prediBase());
  Ref<ns::Array> drivers = ombretteList();
  // A driver missing from the list must still hear of its own activation.
  if (driver && !drivers->containsObject(driver)) drivers->addObject(driver);
  for (const auto& d : *drivers) asOmbretteDriver(d.get())->ombretteChanged(driver);
  activeOmbrette_ = driver;
}

// --- archivers ----------------------------------------------------------------

ns::Class* Distributor::archiverForType(const std::string&) {
  return ns::Class::named(archiverClassName_);
}

ns::Class* Distributor::unarchiverForType(const std::string&) {
  return ns::Class::named(unarchiverClassName_);
}

// --- inspector ----------------------------------------------------------------

Object* Distributor::globalInspector() {
  if (globalInspector_) return globalInspector_.get();
  if (isGlobalDistributor()) {
    createOwnInspector(nullptr);
    // Without its layout the global coordinator has no inspector to answer.
    return globalInspector_.get();
  }
  AbstractDistributor* global = globalDistributor();
  // The comparison with this prevents endless recursion.
  return global && global != this ? global->globalInspector() : nullptr;
}

// Loads the layout only while the outlet is empty; the label is refreshed on every call, so it
// also reaches an inspector that was already there.
void Distributor::createOwnInspector(Object*) {
  if (!globalInspector_)
    loadNibNamedForClass("InspectorDriver.nib", &ObjectInspectorDriver::staticClass());
  if (auto* driver = ns::as<ObjectInspectorDriver>(globalInspector_.get()))
    driver->setShortInfo(isGlobalDistributor() ? "Global" : "Own");
}

void Distributor::removeOwnInspector(Object*) { globalInspector_ = nullptr; }

// Clears the field only for the very inspector it holds, so a late call from a replaced one leaves
// its successor alone.
void Distributor::unsetInspector(Object* inspector) {
  if (globalInspector_ == inspector) globalInspector_ = nullptr;
}

void Distributor::toggleOwnInspector(Object* sender) {
  if (globalInspector_)
    removeOwnInspector(sender);
  else
    createOwnInspector(sender);
}

// Brings the inspector in line with the sender's state instead of blindly flipping it. State 1
// with an inspector present changes nothing, 0 removes it; with none present, 0 changes nothing
// and 1 creates one. Any other value, such as -1, flips what is there.
void Distributor::toggleOwnInspectorStateFromSender(Object* sender) {
  // Without a state to read, a plain toggle is all that can be done.
  if (!sender || !sender->respondsTo("state")) return toggleOwnInspector(sender);
  auto state = ns::as<ns::Number>(sender->perform("state"));
  std::int64_t on = state ? state->longLongValue() : 0;
  if (globalInspector_) {
    if (on != 1) removeOwnInspector(sender);
  } else if (on != 0) {
    createOwnInspector(sender);
  }
}

// --- shared windows -----------------------------------------------------------

Object* Distributor::predicateFinder() {
  if (!predicateFinder_) loadNibNamedForClassName("Find.nib", "PrediBaseDocument");
  return predicateFinder_.get();
}

// One layout supplies both the manager and its browser window, so showFormBrowser calls this
// before it uses the window.
Object* Distributor::globalFormManager() {
  if (!globalFormManager_) {
    loadNibNamedForClassName("FormBrowser.nib", "FormManager");
    if (auto* browser = ns::as<ns::Window>(globalFormBrowser_.get()))
      browser->setBecomesKeyOnlyIfNeeded(true);
  }
  return globalFormManager_.get();
}

// The layout comes from the bundle that holds the class, not from the main bundle. A class that is
// not loaded gives false, and the outlets stay as they were.
bool Distributor::loadNibNamedForClass(const std::string& name, const ns::Class* cls) {
  if (!cls) return false;
  return loadLayoutFromBundle(name, ns::Bundle::bundleForClass(*cls), this);
}

bool Distributor::loadNibNamedForClassName(const std::string& name, const std::string& className) {
  return loadNibNamedForClass(name, ns::Class::named(className));
}

// --- folders ------------------------------------------------------------------

Object* Distributor::globalPreferences() {
  auto* delegate = ns::Application::shared().delegate();
  if (delegate && delegate != this)
    if (auto* global = ns::as<Distributor>(delegate)) return global->globalPreferences();
  return preferences_.get();
}

// The member pointer picks which folder to read, so the getters below share the lookup and the
// tilde expansion. Without preferences the answer is an empty string.
std::string Distributor::folderOfPreferences(std::string (OmbrinoPreferences::*folder)() const) {
  auto* prefs = ns::as<OmbrinoPreferences>(globalPreferences());
  return prefs ? OmbrinoPreferences::expandingTilde((prefs->*folder)()) : std::string();
}

std::string Distributor::ombretteDirectory() {
  return folderOfPreferences(&OmbrinoPreferences::ombretteDirectory);
}
std::string Distributor::operatorDirectory() {
  return folderOfPreferences(&OmbrinoPreferences::operatorDirectory);
}
std::string Distributor::stemmaDirectory() {
  return folderOfPreferences(&OmbrinoPreferences::stemmaDirectory);
}
std::string Distributor::weightDirectory() {
  return folderOfPreferences(&OmbrinoPreferences::weightDirectory);
}
std::string Distributor::fileDirectory() {
  return folderOfPreferences(&OmbrinoPreferences::fileDirectory);
}

// --- window actions -----------------------------------------------------------

void Distributor::showWindowOfLayout(Ref<Object>& field, const std::string& layout) {
  if (!field) loadLayoutFromBundle(layout, ns::Bundle::mainBundle(), this);
  bringToFront(field.get());
}

void Distributor::showAlertPanel(Object*) { showWindowOfLayout(alertPanel_, "Alert.nib"); }
void Distributor::showInfoPanel(Object*) { showWindowOfLayout(infoPanel_, "Info.nib"); }
void Distributor::showEditWindow(Object*) { showWindowOfLayout(editWindow_, "Edit.nib"); }
void Distributor::showMakroPalette(Object*) {
  showWindowOfLayout(makroPalette_, "MakroPalette.nib");
}

// Prefers the application-wide coordinator's window, and uses its own only when there is no such
// Distributor.
void Distributor::showInterpreterWindow(Object*) {
  auto* global = ns::as<Distributor>(globalDistributor());
  bringToFront(global ? global->interpreterWindow() : interpreterWindow());
}

void Distributor::showInspector(Object*) {
  if (auto* driver = ns::as<ObjectInspectorDriver>(globalInspector()))
    driver->showInspectorPanel(nullptr);
}

void Distributor::showPredicateBrowser(Object* sender) {
  showInspector(sender);
  loadNibNamedForClassName("PredicateBrowser.nib", "PrediBaseDocument");
}

// The finder is known only as an object, so it is reached by selector and gets this coordinator as
// the sender.
void Distributor::showPredicateFinder(Object*) {
  Object* finder = predicateFinder();
  if (finder && finder->respondsTo("showFindPanel:"))
    finder->perform("showFindPanel:", {Ref<Object>(this)});
}

void Distributor::showFormBrowser(Object* sender) {
  // Tests the own field, not globalInspector(), so a coordinator that relies on the
  // application-wide inspector brings that panel up at each call.
  if (!globalInspector_) showInspector(sender);
  globalFormManager();
  if (auto* w = ns::as<ns::Window>(globalFormBrowser_.get())) w->orderFront();
}

// Does nothing while no address is stored in the user defaults.
void Distributor::showHelp(Object*) {
  if (auto address = ns::UserDefaults::standardUserDefaults()->stringForKey(helpAddressKey))
    ns::Workspace::openURL(address->str());
}

// --- menu validation ----------------------------------------------------------

bool Distributor::validateMenuItem(ns::MenuItem* item) {
  if (item && (item == saveMenuCell_ || item == revertToSavedMenuCell_))
    return ns::Application::shared().isMainWindowDocumentEdited();
  return true;
}

// The answer says whether the item's state changed, not whether it is enabled. An enabled item
// over an unedited document is disabled and gives true; a second call gives false.
bool Distributor::menuActive(ns::MenuItem* item) {
  if (!item) return false;
  bool edited = ns::Application::shared().isMainWindowDocumentEdited();
  if (item->isEnabled() == edited) return false;
  item->setEnabled(edited);
  return true;
}

Ref<ns::Array> Distributor::toOneRelationshipKeys() {
  // Built once and leaked on purpose, so the array stays valid until the process ends, even during
  // static destruction.
  static auto* keys =
      ns::Array::with({ns::String::with("prediBase"), ns::String::with("toolDictionary"),
                       ns::String::with("preferences"), ns::String::with("activeOmbrette")})
          .leak();
  return keys;
}

// The order is tied by index to the field list in outletNamed. A new outlet needs an entry at the
// same position in both, and the array size raised.
const std::array<const char*, 12>& Distributor::outletNames() {
  static const std::array<const char*, 12> names{
      "alertPanel",        "infoPanel",         "preferences",       "editWindow",
      "globalInspector",   "predicateBrowser",  "predicateFinder",   "makroPalette",
      "globalFormManager", "globalFormBrowser", "interpreterWindow", "interpreterView"};
  return names;
}

// Finds the name's index and answers the field at that index: "preferences" is at 2, which gives
// preferences_. An unknown name gives null.
Ref<Object>* Distributor::outletNamed(std::string_view name) {
  Ref<Object>* fields[] = {&alertPanel_,        &infoPanel_,         &preferences_,
                           &editWindow_,        &globalInspector_,   &predicateBrowser_,
                           &predicateFinder_,   &makroPalette_,      &globalFormManager_,
                           &globalFormBrowser_, &interpreterWindow_, &interpreterView_};
  const auto& names = outletNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return fields[i];
  return nullptr;
}

// Replaces what the outlet held; a null value empties it, after which the lazy getters load their
// layout again.
bool Distributor::setOutlet(std::string_view name, Object* value) {
  Ref<Object>* field = outletNamed(name);
  if (!field) return false;
  *field = value;
  return true;
}
