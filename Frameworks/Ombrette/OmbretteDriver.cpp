/*
 * Runs an analysis plug-in from the moment its layout is loaded until it closes. The registration
 * block maps message names to methods, so layouts, scripts and the coordinator can reach the
 * driver by name. Once awakened, the driver signs in with its coordinator, moves the layout's view
 * into a tab view and then shows, reads and writes its data as windows gain or lose focus.
 * Messages it does not answer go on to the coordinator. Closing waits while a BusyScope is alive,
 * and the last scope to end completes it. Version and space are derived from the model class that
 * belongs to the driver class.
 */
#include "Frameworks/Ombrette/OmbretteDriver.h"

#include <QLineEdit>
#include <algorithm>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteStepRun.h"
#include "Frameworks/Ombrino/DistributorProtocols.h"
#include "Frameworks/Ombrino/LayoutLoading.h"
#include "Frameworks/TQAppKit/TQTableData.h"
#include "Frameworks/TQAppKit/TQTableDataViewController.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/AppKit/Toolbar.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/Value.h"

using ns::Object;
using ns::Ref;

namespace {
// A size arrives as a value of two doubles, width then height.
void resizeTabViewWithContentSize(OmbretteDriver& driver, ns::TabView* tabView,
                                  ns::Value& contentSize) {
  // getValue copies raw bytes into the struct, so ns::Size has to stay two doubles with the width
  // first. The method itself takes a plain Size, which is why the message is bound to this wrapper
  // and not to the method.
  ns::Size size;
  contentSize.getValue(&size, sizeof size);
  driver.resizeTabViewWithContentSize(tabView, size);
}
}  // namespace

NS_REGISTER_CLASS_WITH(OmbretteDriver, NibDrivenOmbretteDriver, 0, [](ns::Class& c) {
  describeOmbrette<OmbretteDriver>(c);
  // These two take the class that is asked as an argument and derive the answer from its model
  // class. A subclass that declares classOmbretteVersion or classOmbretteSpace gets its own
  // operation from describeOmbrette, which then answers instead.
  NS_CLASS_OPERATION(c, "ombretteVersion", &OmbretteDriver::ombretteVersionOf);
  NS_CLASS_OPERATION(c, "ombretteSpace", &OmbretteDriver::ombretteSpaceOf);
  NS_OPERATION(c, "ombretteVersion", &OmbretteDriver::ombretteVersion);
  NS_OPERATION(c, "ombretteSpace", &OmbretteDriver::ombretteSpace);
  NS_OPERATION(c, "closeOmbretteWindows", &OmbretteDriver::closeOmbretteWindows);
  NS_OPERATION(c, "generalPurposeDictionary", &OmbretteDriver::generalPurposeDictionary);
  NS_OPERATION(c, "showImportView:", &OmbretteDriver::showImportView);
  NS_OPERATION(c, "showEvaluationView:", &OmbretteDriver::showEvaluationView);
  NS_OPERATION(c, "resizeTabView:withContentSize:", &::resizeTabViewWithContentSize);
  NS_OPERATION(c, "loadNibSection:", &OmbretteDriver::loadNibSection);
  NS_OPERATION(c, "setTitleWithPrediBaseAndOmbretteKey",
               &OmbretteDriver::setTitleWithPrediBaseAndOmbretteKey);
  NS_OPERATION(c, "wasAwakeFromNib:", &OmbretteDriver::wasAwakeFromNib);
  NS_OPERATION(c, "tabView:didSelectTabViewItem:", &OmbretteDriver::tabViewDidSelectTabViewItem);
  NS_OPERATION(c, "customAwakeFromNib", &OmbretteDriver::customAwakeFromNib);
  NS_OPERATION(c, "directory", &OmbretteDriver::directory);
  NS_OPERATION(c, "helpDirectory", &OmbretteDriver::helpDirectory);
  NS_OPERATION(c, "getHelpPath:", &OmbretteDriver::getHelpPath);
  // closeOmbrette is overloaded, so the cast has to pick one. This message closes without asking,
  // while "closeOmbrette:" below takes a sender and asks the user first.
  NS_OPERATION(c, "closeOmbrette",
               static_cast<void (OmbretteDriver::*)()>(&OmbretteDriver::closeOmbrette));
  NS_OPERATION(c, "performStepsUntil:", &OmbretteDriver::performStepsUntil);
  NS_OPERATION(c, "isRunningSteps", &OmbretteDriver::isRunningSteps);
  NS_OPERATION(c, "closeOmbrette:",
               static_cast<void (OmbretteDriver::*)(Object*)>(&OmbretteDriver::closeOmbrette));
  NS_OPERATION(c, "doReadData:", &OmbretteDriver::doReadData);
  NS_OPERATION(c, "doWriteData:", &OmbretteDriver::doWriteData);
  NS_OPERATION(c, "showWindow:", &OmbretteDriver::showWindow);
  NS_OPERATION(c, "hideWindow:", &OmbretteDriver::hideWindow);
  NS_OPERATION(c, "showOmbretteInfoPanel:", &OmbretteDriver::showOmbretteInfoPanel);
  NS_OPERATION(c, "showOmbretteHelpPanel:", &OmbretteDriver::showOmbretteHelpPanel);
  NS_OPERATION(c, "showFindPredicatesWindow:", &OmbretteDriver::showFindPredicatesWindow);
  NS_OPERATION(c, "readOmbretteDataIfBecomeKey", &OmbretteDriver::readOmbretteDataIfBecomeKey);
  NS_OPERATION(c, "writeOmbretteDataIfResignKey", &OmbretteDriver::writeOmbretteDataIfResignKey);
  NS_OPERATION(c, "windowDidBecomeKey:", &OmbretteDriver::windowDidBecomeKey);
  NS_OPERATION(c, "windowDidResignKey:", &OmbretteDriver::windowDidResignKey);
  NS_OPERATION(c, "windowShouldClose:", &OmbretteDriver::windowShouldClose);
  NS_OPERATION(c, "ombretteChanged:", &OmbretteDriver::ombretteChanged);
  NS_OPERATION(c, "ombretteData", &OmbretteDriver::ombretteData);
  NS_OPERATION(c, "setOmbretteData:", &OmbretteDriver::setOmbretteData);
  NS_OPERATION(c, "foundPredicates", &OmbretteDriver::foundPredicates);
  NS_OPERATION(c, "setFoundPredicates:", &OmbretteDriver::setFoundPredicates);
  NS_OPERATION(c, "lastFoundPredicates", &OmbretteDriver::lastFoundPredicates);
  NS_OPERATION(c, "setLastFoundPredicates:", &OmbretteDriver::setLastFoundPredicates);
  NS_OPERATION(c, "weight", &OmbretteDriver::weight);
  NS_OPERATION(c, "setWeight:", &OmbretteDriver::setWeight);
  NS_OPERATION(c, "readOmbretteData", &OmbretteDriver::readOmbretteData);
  NS_OPERATION(c, "writeOmbretteData", &OmbretteDriver::writeOmbretteData);
  NS_OPERATION(c, "setMyWindow:", &OmbretteDriver::setMyWindow);
  NS_OPERATION(c, "setMyInfoPanel:", &OmbretteDriver::setMyInfoPanel);
  NS_OPERATION(c, "myWindow", &OmbretteDriver::myWindow);
  NS_OPERATION(c, "myInfoPanel", &OmbretteDriver::myInfoPanel);
  NS_OPERATION(c, "scriptInterpreterViewCreateIfNecessary:",
               &OmbretteDriver::scriptInterpreterViewCreateIfNecessary);
  NS_OPERATION(c, "scriptInterpreterCreateIfNecessary:",
               &OmbretteDriver::scriptInterpreterCreateIfNecessary);
  NS_OPERATION(c, "showInterpreterView:", &OmbretteDriver::showInterpreterView);
  NS_OPERATION(c, "loadScriptAction:", &OmbretteDriver::loadScriptAction);
  NS_OPERATION(c, "loadMostRecentScriptAction:", &OmbretteDriver::loadMostRecentScriptAction);
  NS_OPERATION(c, "loadScriptFromStandardDirectory:key:types:",
               &OmbretteDriver::loadScriptFromStandardDirectoryKeyTypes);
  NS_OPERATION(c, "loadScript:", &OmbretteDriver::loadScript);
  NS_OPERATION(c, "setupToolbar", &OmbretteDriver::setupToolbar);
  NS_OPERATION(c, "showWeightInInspector:", &OmbretteDriver::showWeightInInspector);
  NS_OPERATION(c, "toolbar:itemForItemIdentifier:willBeInsertedIntoToolbar:",
               &OmbretteDriver::toolbarItemForItemIdentifierWillBeInsertedIntoToolbar);
  NS_OPERATION(c, "toolbarDefaultItemIdentifiers:", &OmbretteDriver::toolbarDefaultItemIdentifiers);
  NS_OPERATION(c, "toolbarAllowedItemIdentifiers:", &OmbretteDriver::toolbarAllowedItemIdentifiers);
  NS_OPERATION(c, "importTableView", &OmbretteDriver::importTableView);
  NS_OPERATION(c, "setupImportTableView:", &OmbretteDriver::setupImportTableView);
  NS_OPERATION(c, "didLoadFindPredicatesWindowController:",
               &OmbretteDriver::didLoadFindPredicatesWindowController);
  NS_CLASS_OPERATION(c, "dimensionLabels", &OmbretteDriver::dimensionLabels);
  NS_CLASS_OPERATION(c, "ombretteImportSpace", &OmbretteDriver::ombretteImportSpaceOf);
  NS_CLASS_OPERATION(c, "ombretteImportSpaceLabels", &OmbretteDriver::ombretteImportSpaceLabelsOf);
  NS_OPERATION(c, "ombretteImportSpaceLabels", &OmbretteDriver::ombretteImportSpaceLabels);
  NS_CLASS_OPERATION(
      c, "spaceForTableData:domainFilter:", &OmbretteDriver::spaceForTableDataDomainFilter);
  NS_CLASS_OPERATION(c, "tableData:addRecordsForListPredicate:",
                     &OmbretteDriver::tableDataAddRecordsForListPredicate);
  NS_CLASS_OPERATION(c, "weight:addEventsFromTableData:domainfilter:",
                     &OmbretteDriver::weightAddEventsFromTableDataDomainfilter);
})

std::int64_t classNumber(ns::Class& cls, std::string_view selector) {
  // An answer that is null or not a Number fails the cast and yields 0, so callers cannot tell a
  // missing number from a real 0.
  const Ref<Object> answer = cls.performClassOperation(selector);
  auto* n = ns::as<ns::Number>(answer.get());
  return n ? n->longLongValue() : 0;
}

namespace {

// These texts serve both as the identifiers used to select a tab and as the labels the user sees,
// so changing one changes both.
constexpr const char* importTab = "Import";
constexpr const char* evaluationTab = "Evaluation";

}  // namespace

OmbretteDriver::OmbretteDriver()
    : myConverter_(ns::make<StringConverter>()),
      generalPurposeDictionary_(ns::Dictionary::mutableDictionary()) {
  // Made here for the driver's whole life: the two switch queries and showFindPredicatesWindow use
  // the controller without a null check.
  findPredicatesWindowController_ = ns::make<FindPredicatesWindowController>();
  findPredicatesWindowController_->initWithWindowNibName(
      FindPredicatesWindowController::findPredicatesPanelNibName());
  findPredicatesWindowController_->setCascadeSearch(false);
  findPredicatesWindowController_->setDelegate(this);
}

OmbretteDriver::~OmbretteDriver() {
  // A virtual call in a destructor runs this class's version, not a subclass override. Panels
  // owned by a subclass must therefore be closed before destruction gets this far, as happens when
  // closeOmbrette() runs first.
  closeOmbretteWindows();
  // Undoes the link made in the constructor, since the controller is reference counted and could
  // be held elsewhere after the driver is gone.
  findPredicatesWindowController_->setDelegate(nullptr);
  setOmbretteObject(nullptr);
}

// --- descriptions -----------------------------------------------------------

ns::Class* OmbretteDriver::ombretteObjectClassOf(ns::Class& driverClass) {
  // The answer is read as a class name and looked up again. No answer, an unknown name, or a class
  // that does not derive from OmbretteObject all end in OmbretteObject itself, so the result is
  // never null and callers dereference it directly.
  Ref<Object> name = driverClass.performClassOperation("ombretteObjectClass");
  auto* text = ns::as<ns::String>(name.get());
  ns::Class* cls = text ? ns::Class::named(text->str()) : nullptr;
  return cls && cls->isSubclassOf(OmbretteObject::staticClass()) ? cls
                                                                 : &OmbretteObject::staticClass();
}

std::string OmbretteDriver::ombretteVersionOf(ns::Class& driverClass) {
  // Asks the model class, not the driver class. If the answer is not a text, the version of
  // OmbretteObject stands in.
  const Ref<Object> answer =
      ombretteObjectClassOf(driverClass)->performClassOperation("ombretteVersion");
  auto* text = ns::as<ns::String>(answer.get());
  return text ? text->str() : std::string(OmbretteObject::ombretteVersion());
}

int OmbretteDriver::ombretteSpaceOf(ns::Class& driverClass) {
  // The cast keeps the low eight bits, so the result lies in 0 to 255: an answer of 261 would
  // become 5, and -1 would become 255. The instance operation narrows in the same way.
  return static_cast<std::uint8_t>(
      classNumber(*ombretteObjectClassOf(driverClass), "ombretteSpace"));
}

ns::Class* OmbretteDriver::ombretteObjectClass() const {
  return ombretteObjectClassOf(classObject());
}

const char* OmbretteDriver::ombretteVersion() const {
  // The returned pointer needs storage that outlives the call; versionCache_ provides it, so the
  // text must not be used after the driver is gone.
  return classText("ombretteVersion", versionCache_);
}

std::uint8_t OmbretteDriver::ombretteSpace() const {
  return static_cast<std::uint8_t>(classNumber(classObject(), "ombretteSpace"));
}

// --- main class -------------------------------------------------------------

void OmbretteDriver::closeOmbretteWindows() {
  // Reached from the destructor, from a refused sign-in and from finishClose, possibly more than
  // once for one driver. Clearing each pointer after use makes a repeated call harmless.
  dropInterpreterView();
  if (myInfoPanel_) {
    myInfoPanel_->setDelegate(nullptr);
    myInfoPanel_->close();
    myInfoPanel_ = nullptr;
  }
  if (myWindow_) {
    // The delegate goes first so that closing the window does not call back into the driver, for
    // instance to write data when the window loses key status.
    myWindow_->setDelegate(nullptr);
    myWindow_->close();
    myWindow_ = nullptr;
  }
  tabView_ = nullptr;
  toolbar_ = nullptr;
}

void OmbretteDriver::showImportView(Object*) {
  if (tabView_) tabView_->selectTabViewItemWithIdentifier(importTab);
}

void OmbretteDriver::showEvaluationView(Object*) {
  if (tabView_) tabView_->selectTabViewItemWithIdentifier(evaluationTab);
}

void OmbretteDriver::resizeTabViewWithContentSize(ns::TabView* tabView, const ns::Size& size) {
  if (!tabView) return;
  // The difference between frame and content is the space taken by tabs and borders, and it is
  // added to the wanted content size. With a frame of 420 by 330 and a content of 400 by 300,
  // asking for 500 by 350 gives a frame of 520 by 380. The origin stays where it was.
  const ns::Rect frame = tabView->frame();
  const ns::Rect content = tabView->contentRect();
  tabView->setFrame({frame.x, frame.y, size.width + frame.width - content.width,
                     size.height + frame.height - content.height});
}

void OmbretteDriver::setTitleWithPrediBaseAndOmbretteKey() {
  if (!myWindow_) return;
  std::string title = ombretteKey();
  Object* base = prediBase();
  // With the key "Fit" and a document named "Run 7" the title becomes "Fit (Run 7)". Without a
  // document, or with one that has no displayName, the key stands alone.
  if (base && base->respondsTo("displayName")) {
    const Ref<Object> answer = base->perform("displayName");
    if (auto* name = ns::as<ns::String>(answer.get())) title += " (" + name->str() + ")";
  }
  myWindow_->setTitle(title);
}

void OmbretteDriver::wasAwakeFromNib(Object* distributor) {
  // The flag is set before sign-in, so a second call does nothing, even when the first was
  // refused.
  if (isAwake_) return;
  isAwake_ = true;
  setOwner(distributor);
  // The key starts as the plug-in's name and is in place before sign-in. The title is built
  // afterwards, so a key replaced during sign-in would show up in it.
  setOmbretteKey(ombretteName());
  auto* login = dynamic_cast<OmbretteLogin*>(distributor);
  // Holds the driver until this method returns, because a coordinator that refuses or drops it
  // could otherwise release the last reference in the middle of the work below.
  Ref<OmbretteDriver> keep(this);
  if (!login || !login->signInOmbrette(this)) {
    // Refused: nothing is shown and the driver goes with its last reference.
    closeOmbretteWindows();
    return;
  }
  setTitleWithPrediBaseAndOmbretteKey();
  if (myWindow_) myWindow_->setFrameUsingName(ombretteName());
  // At this point tabView_ is still null and the window still holds the layout's own view. A
  // subclass override can reach its outlets, but showImportView and showEvaluationView have no
  // effect yet.
  customAwakeFromNib();
  showWindow(nullptr);
  if (!myWindow_) {
    ns::log::error(std::string(ombretteName()) +
                   ": the layout gives no window; its evaluation view is empty");
    setMyWindow(ns::make<ns::Window>(false).get());
  }
  // The view has to leave the window before it can become a tab page; the tab view then takes its
  // place as the window's content.
  QWidget* evaluation = myWindow_->takeContentView();
  QWidget* import = nullptr;
  if (FindPredicatesWindowController* panel = findPredicatesWindowController())
    import = panel->importView();
  if (!import) import = new QWidget;
  // expandedTo takes the larger value for width and height separately: a hint of 300 by 200 and an
  // actual size of 280 by 240 give 300 by 240.
  const QSize evaluationSize = evaluation->sizeHint().expandedTo(evaluation->size());
  const QSize importSize = import->sizeHint().expandedTo(import->size());
  tabView_ = ns::make<ns::TabView>(ns::Rect{0, 0, static_cast<double>(evaluationSize.width()),
                                            static_cast<double>(evaluationSize.height())});
  tabView_->setSmallControlSize();
  tabView_->setDelegate(this);
  // Both pages share one content area, so it takes the larger width and the larger height. An
  // evaluation view of 300 by 240 and an import view of 260 by 400 give 300 by 400.
  const ns::Size content{
      static_cast<double>(std::max(evaluationSize.width(), importSize.width())),
      static_cast<double>(std::max(evaluationSize.height(), importSize.height()))};
  for (auto [id, view] : {std::pair{importTab, import}, std::pair{evaluationTab, evaluation}}) {
    auto item = ns::make<ns::TabViewItem>(id);
    item->setLabel(id);
    item->setView(view);
    tabView_->addTabViewItem(item.get());
  }
  resizeTabViewWithContentSize(tabView_.get(), content);
  myWindow_->setContentView(tabView_->widget());
  tabView_->setNeedsDisplay();
  setupToolbar();
}

bool OmbretteDriver::loadNibSection(const char* name) {
  if (!name) return false;
  // Looks in the bundle of the object's own class, so a plug-in subclass loads from its own
  // bundle, with the driver as owner of the layout.
  return loadLayoutFromBundle(name, ns::Bundle::bundleForClass(classObject()), this);
}

void OmbretteDriver::closeOmbrette() {
  // A driver closes once; later calls end here. While closing is still pending closed_ is false,
  // so a repeated request passes this point and merely sets closing_ again.
  if (closed_) return;
  // Signing out may release the coordinator's reference, and finishClose still uses the driver
  // after that.
  Ref<OmbretteDriver> keep(this);
  // The run of steps is told at once, even when the closing itself has to wait for the current
  // step to return.
  if (steps_) steps_->driverClosed();
  if (busy_ > 0) {
    // A step or calculation of the driver runs: it closes once that returns.
    closing_ = true;
    return;
  }
  finishClose();
}

void OmbretteDriver::finishClose() {
  // Set before signing out, so that a closeOmbrette() call coming back from the coordinator
  // returns immediately instead of closing a second time.
  closed_ = true;
  closing_ = false;
  // The coordinator is held weakly and may already be gone. The cast then gives null and the rest
  // of the closing goes ahead without a sign-out.
  if (auto* login = dynamic_cast<OmbretteLogin*>(distributor())) login->signOutOmbrette(this);
  closeOmbretteWindows();
  generalPurposeDictionary_->removeAllObjects();
}

Ref<Object> OmbretteDriver::forwardInvocation(std::string_view selector, ns::Args args) {
  Object* coordinator = distributor();
  // An own copy, because the name is stored in forwarding_ while the selector is only a view of
  // text owned by the caller.
  const std::string name(selector);
  // A message that comes back while it is being forwarded would go round for ever.
  if (!coordinator || std::find(forwarding_.begin(), forwarding_.end(), name) != forwarding_.end())
    return Object::forwardInvocation(selector, args);
  // forwarding_ works as a stack of messages under way. If the coordinator cannot answer "foo" and
  // sends it back here, the second pass finds "foo" in the list and falls to Object's handling. A
  // different message sent meanwhile is still forwarded. The scope exit removes the entry when the
  // call raises as well; nested calls have removed theirs by then, so the last entry is this one.
  forwarding_.push_back(name);
  auto pop = ns::scopeExit([this] { forwarding_.pop_back(); });
  if (coordinator->respondsTo(selector)) return coordinator->perform(selector, args);
  return coordinator->forwardInvocation(selector, args);
}

OmbretteDriver::BusyScope::BusyScope(OmbretteDriver& driver) : driver_(&driver) {
  // A count rather than a flag, since a step may start a calculation that opens a scope of its
  // own.
  ++driver_->busy_;
}

OmbretteDriver::BusyScope::~BusyScope() {
  // Only the outermost scope can finish a pending close: with two scopes open, the inner one takes
  // the count from 2 to 1 and leaves it alone. The member driver_ is released after this body, so
  // the driver is still held while finishClose runs.
  if (--driver_->busy_ == 0 && driver_->closing_) driver_->finishClose();
}

// --- IBObjects --------------------------------------------------------------

void OmbretteDriver::closeOmbrette(Object*) {
  // Confirmation leads to the overload without arguments, so a close requested here is also put
  // off while the driver is busy.
  if (ns::runAlertPanel("Ombrette: Close",
                        "Closing this Ombrette deletes all intermediate results and may cause "
                        "other Ombrettes to recalculate their results. Proceed?",
                        {"OK", "Cancel"}))
    closeOmbrette();
}

void OmbretteDriver::showWindow(Object*) {
  if (myWindow_) myWindow_->makeKeyAndOrderFront();
}

void OmbretteDriver::hideWindow(Object*) {
  if (myWindow_) myWindow_->orderOut();
}

void OmbretteDriver::showOmbretteInfoPanel(Object*) {
  if (myInfoPanel_) myInfoPanel_->makeKeyAndOrderFront();
}

// --- WindowDelegate ---------------------------------------------------------

void OmbretteDriver::windowDidBecomeKey(Object*) {
  auto* activation = dynamic_cast<OmbretteActivation*>(distributor());
  // Returning to the driver that is already active reads nothing, so entries not yet written are
  // not replaced by the stored data. Without a coordinator that tracks the active driver, nothing
  // is read either.
  if (!activation || activation->activeOmbrette() == this) return;
  activation->setActiveOmbrette(this);
  if (readOmbretteDataIfBecomeKey()) readOmbretteData();
}

void OmbretteDriver::windowDidResignKey(Object*) {
  // Unlike the read above, this does not depend on which driver is active: with the switch on,
  // every loss of key status writes.
  if (writeOmbretteDataIfResignKey()) writeOmbretteData();
}

bool OmbretteDriver::windowShouldClose(Object* window) {
  if (auto* w = ns::as<ns::Window>(window))
    w->saveFrameUsingName(w == myWindow_.get() ? std::string(ombretteName()) : w->title());
  return true;
}

void OmbretteDriver::ombretteChanged(Object* activeDriver) {
  // The driver that becomes active does not write, the others do if their switch is on. A null
  // activeDriver counts as another driver.
  if (activeDriver != this && writeOmbretteDataOnToolChange()) writeOmbretteData();
}

// --- NowOmbretteObject ------------------------------------------------------

CompoundPredicate* OmbretteDriver::ombretteData() const {
  // The model object holds the data, and there may be none. In this group the getters then answer
  // null and the setters drop the value without notice, so a caller who needs it stored must check
  // ombretteObject() first.
  return ombretteObject() ? ombretteObject()->ombretteData() : nullptr;
}
void OmbretteDriver::setOmbretteData(CompoundPredicate* data) {
  if (ombretteObject()) ombretteObject()->setOmbretteData(data);
}
CompoundPredicate* OmbretteDriver::foundPredicates() const {
  return ombretteObject() ? ombretteObject()->foundPredicates() : nullptr;
}
void OmbretteDriver::setFoundPredicates(CompoundPredicate* found) {
  if (ombretteObject()) ombretteObject()->setFoundPredicates(found);
}
CompoundPredicate* OmbretteDriver::lastFoundPredicates() const {
  return ombretteObject() ? ombretteObject()->lastFoundPredicates() : nullptr;
}
void OmbretteDriver::setLastFoundPredicates(CompoundPredicate* found) {
  if (ombretteObject()) ombretteObject()->setLastFoundPredicates(found);
}
Weight* OmbretteDriver::weight() const {
  return ombretteObject() ? ombretteObject()->weight() : nullptr;
}
void OmbretteDriver::setWeight(Weight* weight) {
  if (ombretteObject()) ombretteObject()->setWeight(weight);
}

// --- layout outlets ---------------------------------------------------------

void OmbretteDriver::setMyWindow(ns::Window* window) {
  // The old window must stop reporting to this driver before it is replaced. Passing the current
  // window again works, because the delegate is set anew below, and null just detaches.
  if (myWindow_) myWindow_->setDelegate(nullptr);
  myWindow_ = window;
  if (myWindow_) myWindow_->setDelegate(this);
}

// Kept in a QPointer, which turns null when Qt deletes the field together with its window, so
// users of weightName() must expect null.
void OmbretteDriver::setWeightName(QLineEdit* field) { weightName_ = field; }

// --- the find panel's switches ----------------------------------------------

bool OmbretteDriver::readOmbretteDataIfBecomeKey() const {
  // The switch lives in the find panel and is asked each time, so a change there takes effect at
  // the next focus change.
  return findPredicatesWindowController_->readOmbretteDataIfBecomeKey();
}

bool OmbretteDriver::writeOmbretteDataIfResignKey() const {
  return findPredicatesWindowController_->writeOmbretteDataIfResignKey();
}

void OmbretteDriver::showFindPredicatesWindow(Object*) {
  findPredicatesWindowController_->showWindow(this);
}
