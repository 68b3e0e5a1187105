// The inspector driver following the selection: layouts by the patient's
// "inspectorNibFile", pages as tabs or one at a time from the page menu,
// the patient flags and revert, the emancipated copy, the name field and
// the key-value browser for objects without an inspector.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>
#include <filesystem>
#include <map>

#include "Frameworks/Ombrino/NamedObjectInspector.h"
#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Frameworks/Ombrino/InspectorDriverTesting.h"
#include "tests/Frameworks/Ombrino/TestSupport.h"

namespace {

// An object that names its inspector layout and has a name.
class Patient : public ns::Object {
  NS_CLASS(Patient)
 public:
  // Names the layout that selecting this object loads; tests change it to get other pages or a
  // layout that does not exist.
  std::string nib = "TabPages";
  // Appears in the panel title and in the name field, and is what renaming in that field changes.
  std::string name = "Anna";
  std::string inspectorNibFile() const { return nib; }
  std::string nameString() const { return name; }
  void setNameString(const std::string& n) { name = n; }
};

// Counts what the inspector tells the document or form manager.
class Manager : public ns::Object {
  NS_CLASS(Manager)
 public:
  // Keeps the whole sequence of values, so a test can prove that exactly one call came and with
  // which value.
  std::vector<bool> edited;
  int invalidated = 0;
  void setDocumentEdited(bool e) { edited.push_back(e); }
  void invalidate() { ++invalidated; }
};

// An inspector that keeps a saved copy, so that revert can be offered.
class PagedInspector : public GenericObjectInspector {
  NS_CLASS(PagedInspector)
 public:
  // Only the presence of a saved copy matters here, so an empty object stands for it. Without a
  // patient the copy is cleared, which also takes away the offer to revert. The new object's
  // temporary reference lasts until the call returns, so the setter has to take its own.
  void savePatient() override {
    setSavedPatient(patient() ? ns::make<ns::Object>().get() : nullptr);
  }
};

}  // namespace

// The key-value browser stand-in: records what it was asked to browse.
class KVBrowserStandIn : public ns::Object {
  NS_CLASS(KVBrowserStandIn)
 public:
  // Weak, so that recording an object does not keep it alive; static, because the browser is asked
  // through a class operation and no instance exists.
  static inline ns::Weak<ns::Object> root;
  // Never reset between tests, so a test has to compare with the value it read beforehand.
  static inline int asked = 0;
};

// The driver knows nothing of this local class and can reach its layout name and its name only
// through these operations.
NS_REGISTER_CLASS_WITH(Patient, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "inspectorNibFile", &Patient::inspectorNibFile);
  NS_OPERATION(c, "nameString", &Patient::nameString);
  NS_OPERATION(c, "setNameString:", &Patient::setNameString);
})
NS_REGISTER_CLASS_WITH(Manager, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setDocumentEdited:", &Manager::setDocumentEdited);
  NS_OPERATION(c, "invalidate", &Manager::invalidate);
})
NS_REGISTER_CLASS(PagedInspector, GenericObjectInspector, 0)
namespace {

void setUpKVBrowser(ns::Class& c) {
  c.addClassOperation(ObjectInspectorDriver::kvBrowserOperation,
                      [](ns::Class&, ns::Args args) -> ns::Ref<ns::Object> {
                        // The first argument is the object to browse, the second the interpreter.
                        KVBrowserStandIn::root = args[0].get();
                        ++KVBrowserStandIn::asked;
                        EXPECT_EQ(args[1].get(), nullptr);  // the coordinator has no interpreter
                        return nullptr;
                      });
}

}  // namespace

NS_REGISTER_CLASS_FULL(KVBrowserStandIn, ObjectInspectorDriver::kvBrowserClassName, ns::Object, 0,
                       nullptr, setUpKVBrowser)

namespace {

// Counts how often a layout was built, by name; the fixture empties it before each test.
std::map<std::string, int> layoutLoads;
const char* pageTitles[] = {"Alpha", "Beta", "Gamma"};

// Three pages, each a titled box holding one label.
template <class Inspector>
bool loadPagedLayout(ns::NibLoading& nib, const char* name, bool tabs) {
  ++layoutLoads[name];
  auto inspector = ns::make<Inspector>();
  // Decides how the driver shows the pages: true puts them all into the tab view, false shows one
  // at a time in the box.
  inspector->setUseTabView(tabs);
  auto* container = new QWidget;
  container->setLayout(new QVBoxLayout);
  for (const char* title : pageTitles) {
    // The box's title becomes the page's title in the page menu, and its parent keeps it in the
    // container.
    auto* page = new QGroupBox(title, container);
    page->setLayout(new QVBoxLayout);
    // Exactly one label per page, so that the content shown in the driver's box can be recognised
    // by its text.
    page->layout()->addWidget(new QLabel(QString(title) + " page"));
    container->layout()->addWidget(page);
  }
  inspector->setSubviewContainer(container);
  inspector->setRevertButton(new QPushButton("Revert", container));
  // Has to be decided at compile time, as PagedInspector has no name field to set. It also has to
  // follow setSubviewContainer(), because pages() needs the container.
  if constexpr (std::is_same_v<Inspector, NamedObjectInspector>)
    inspector->setNameField(new QLineEdit(inspector->pages()[0]));
  // Comes after all outlets are set, in the order a real layout load follows, so the inspector
  // wakes up with its pages and button present.
  inspector->awakeFromNib();
  // Hands the inspector to the owner's outlet. The local reference ends with this function, so
  // from here on the owner has to keep it.
  return nib.connect(nib.owner(), "objectInspector", inspector.get());
}

}  // namespace

// TabPages and MenuPages build the same inspector class and differ only in the tab flag, so
// differences between their tests come from the way pages are shown.
NS_REGISTER_NIB("OmbrinoTests", ns::NibRegistry::BundleKind::Framework, "TabPages",
                [](ns::NibLoading& nib) {
                  return loadPagedLayout<PagedInspector>(nib, "TabPages", true);
                })
NS_REGISTER_NIB("OmbrinoTests", ns::NibRegistry::BundleKind::Framework, "MenuPages",
                [](ns::NibLoading& nib) {
                  return loadPagedLayout<PagedInspector>(nib, "MenuPages", false);
                })
NS_REGISTER_NIB("OmbrinoTests", ns::NibRegistry::BundleKind::Framework, "NamedPages",
                [](ns::NibLoading& nib) {
                  return loadPagedLayout<NamedObjectInspector>(nib, "NamedPages", false);
                })

namespace {

namespace fs = std::filesystem;

ns::Ref<Patient> patientNaming(const std::string& nib) {
  auto p = ns::make<Patient>();
  p->nib = nib;
  return p;
}

class Inspector : public InspectorDriverTest {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("inspector-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ns::UserDefaults::setConfigurationFolder(dir_.string());
    ns::UserDefaults::resetStandardUserDefaults();
    layoutLoads.clear();
    // Comes last, because making the driver reads the stored panel frame: the fresh defaults must
    // be in place by then. Nothing follows that would need the driver, so a failed layout needs no
    // check here.
    InspectorDriverTest::SetUp();
  }
  void TearDown() override {
    // Drops the driver and deletes its widgets while the temporary defaults are still set, so
    // anything they store goes into the folder removed below.
    InspectorDriverTest::TearDown();
    ns::UserDefaults::resetStandardUserDefaults();
    ns::UserDefaults::setConfigurationFolder("");
    fs::remove_all(dir_);
  }

  GenericObjectInspector* inspector() const { return driver_->objectInspector(); }
  std::vector<std::string> menuTitles() const {
    std::vector<std::string> titles;
    ns::PopUpButton* menu = driver_->inspectorMenuBtn();
    for (std::size_t i = 0; i < menu->numberOfItems(); ++i)
      titles.push_back(menu->itemAtIndex(i)->title());
    return titles;
  }

  fs::path dir_;
};

TEST_F(Inspector, StartsWithTheDefaultInspectorAndItsOnePage) {
  ASSERT_NE(inspector(), nullptr);
  EXPECT_EQ(inspector()->className(), "GenericObjectInspector");
  // The default inspector brings a single page of its own, so the page menu is not empty even with
  // nothing selected.
  EXPECT_EQ(menuTitles(), std::vector<std::string>{"Object"});
  EXPECT_EQ(driver_->selected(), nullptr);
}

TEST_F(Inspector, TabPagesGetMenuItemsWithKeyEquivalentsAndTabsWithoutTabBar) {
  auto p = patientNaming("TabPages");
  driver_->setSelectedObject(p);
  ASSERT_EQ(inspector()->className(), "PagedInspector");
  EXPECT_EQ(inspector()->patient(), p.get());
  EXPECT_EQ(menuTitles(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  ns::PopUpButton* menu = driver_->inspectorMenuBtn();
  QTabWidget* tabs = driver_->tabView();
  ASSERT_EQ(tabs->count(), 3);
  for (int i = 0; i < 3; ++i) {
    ns::MenuItem* item = menu->itemAtIndex(static_cast<std::size_t>(i));
    // Key equivalents count from 1 and tags from 0: the page at index 2 has the key \"3\" and the
    // tag 2.
    EXPECT_EQ(item->keyEquivalent(), std::string(1, static_cast<char>('1' + i)));
    EXPECT_EQ(item->tag(), i);
    // A tab's identifier is the inspector's class name plus the page index, for example
    // PagedInspector0.
    EXPECT_EQ(tabs->widget(i)->property("tqIdentifier").toString().toStdString(),
              "PagedInspector" + std::to_string(i));
  }
  EXPECT_EQ(driver_->boxContentView(), tabs);
  // isHidden() tells whether the bar itself was hidden; isVisible() would be false anyway while
  // the panel is not on screen.
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  EXPECT_EQ(tabs->currentIndex(), 0);

  // Choosing from the page menu selects the tab and titles the button.
  menu->choose(2);
  EXPECT_EQ(tabs->currentIndex(), 2);
  EXPECT_EQ(menu->title(), "Gamma");
  EXPECT_EQ(menu->indexOfSelectedItem(), 2u);
}

TEST_F(Inspector, PageKeyEquivalentsAreShortcutsOfThePanel) {
  driver_->setSelectedObject(patientNaming("TabPages"));
  std::vector<std::string> shortcuts;
  for (QAction* a : driver_->inspectorMenuBtn()->widget()->actions())
    shortcuts.push_back(a->shortcut().toString().toStdString());
  EXPECT_EQ(shortcuts, (std::vector<std::string>{"Ctrl+1", "Ctrl+2", "Ctrl+3"}));
  // Triggers the second page's action directly, without opening the menu, as its shortcut would.
  driver_->inspectorMenuBtn()->widget()->actions()[1]->trigger();
  EXPECT_EQ(driver_->tabView()->currentIndex(), 1);
}

TEST_F(Inspector, MenuPagesAreShownOneAtATimeInTheBox) {
  driver_->setSelectedObject(patientNaming("MenuPages"));
  GenericObjectInspector* paged = inspector();
  ASSERT_FALSE(paged->useTabView());
  auto pages = paged->pages();
  ASSERT_EQ(pages.size(), 3u);
  // The box gets the page's content, here the label, and not the titled group box around it.
  QWidget* first = driver_->boxContentView();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(qobject_cast<QLabel*>(first)->text(), "Alpha page");
  // Pages shown from the menu must not be in the tab view as well.
  EXPECT_EQ(driver_->tabView()->count(), 0);

  driver_->inspectorMenuBtn()->choose(1);
  QWidget* second = driver_->boxContentView();
  EXPECT_EQ(qobject_cast<QLabel*>(second)->text(), "Beta page");
  // currentView() answers the page itself, while the box holds that page's content; the two are
  // different widgets.
  EXPECT_EQ(paged->currentView(), pages[1]);
  // The page left behind has its content back.
  EXPECT_EQ(GenericObjectInspector::contentViewOfPage(pages[0]), first);
}

TEST_F(Inspector, SelectionLoadsALayoutOnlyWhenTheNameChanges) {
  // Two different objects that name the same layout, so only the patient may change between the
  // first two selections.
  auto a = patientNaming("TabPages"), b = patientNaming("TabPages");
  driver_->setSelectedObject(a);
  GenericObjectInspector* first = inspector();
  driver_->setSelectedObject(b);
  EXPECT_EQ(layoutLoads["TabPages"], 1);
  // The same inspector object is used again, so state it keeps must be brought up to date for the
  // new patient.
  EXPECT_EQ(inspector(), first);
  EXPECT_EQ(inspector()->patient(), b.get());
  EXPECT_FALSE(inspector()->patientChanged());  // displayed

  driver_->setSelectedObject(patientNaming("MenuPages"));
  EXPECT_EQ(layoutLoads["MenuPages"], 1);
  EXPECT_EQ(inspector()->className(), "PagedInspector");

  // Nothing selected: the default inspector comes back.
  driver_->setSelectedObject(nullptr);
  EXPECT_EQ(driver_->selected(), nullptr);
  EXPECT_EQ(inspector()->className(), "GenericObjectInspector");
}

TEST_F(Inspector, AMissingLayoutFallsBackToTheDefaultInspector) {
  auto p = patientNaming("NoSuchInspector");
  std::vector<std::string> errors;
  ns::log::ScopedSink sink([&](ns::log::Level l, std::string_view m) {
    if (l == ns::log::Level::Error) errors.emplace_back(m);
  });
  driver_->setSelectedObject(p);
  ASSERT_EQ(errors.size(), 1u);
  // The bundle of the patient's class is searched first and the main bundle second, and the
  // message names them in that order.
  EXPECT_EQ(errors[0], "Could not find NoSuchInspector. Looked in " +
                           ns::Bundle::bundleForClass(p->classObject()).bundlePath() + " and " +
                           ns::Bundle::mainBundle().bundlePath());
  EXPECT_EQ(inspector()->className(), "GenericObjectInspector");
  // The fallback still receives the patient, so an object with a missing layout can be selected
  // like others.
  EXPECT_EQ(inspector()->patient(), p.get());
  EXPECT_EQ(driver_->inspectorPanel()->title(), "Inspector \u2014 Anna");
}

TEST_F(Inspector, ANewPatientIsNotReplacedBySelection) {
  auto a = patientNaming("TabPages"), b = patientNaming("TabPages");
  driver_->setSelectedObject(a);
  // Marks the patient as not yet taken over; while this is set, a selection moves on without the
  // inspector.
  inspector()->setPatientNew(true);
  driver_->setSelectedObject(b);
  EXPECT_EQ(driver_->selected(), b.get());
  // From here selected() and the inspector's patient differ on purpose, so code must not take one
  // for the other.
  EXPECT_EQ(inspector()->patient(), a.get());
}

TEST_F(Inspector, EditsTellTheManagerUnlessThePatientIsNew) {
  auto manager = ns::make<Manager>();
  driver_->setManager(manager);
  driver_->setManager(driver_);  // its own manager: refused
  EXPECT_EQ(driver_->manager(), manager.get());
  driver_->setSelectedObject(patientNaming("TabPages"));
  // Selecting may already have invalidated the manager, so the test counts from this point.
  int invalidated = manager->invalidated;

  // Stands for a change in one of the inspector's controls; the sender is null.
  inspector()->setValue(nullptr);
  EXPECT_TRUE(inspector()->patientEdited());
  EXPECT_EQ(manager->edited, std::vector<bool>{true});
  EXPECT_GT(manager->invalidated, invalidated);

  inspector()->setPatientNew(true);
  // Read again, since marking the patient as new may itself have invalidated the manager.
  invalidated = manager->invalidated;
  inspector()->setPatientEdited(true);
  // A new patient does not mark the document as edited, yet the manager is still invalidated,
  // exactly once.
  EXPECT_EQ(manager->edited.size(), 1u);
  EXPECT_EQ(manager->invalidated, invalidated + 1);
}

TEST_F(Inspector, RevertAsksFirstAndCancelLeavesThePatient) {
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  auto p = patientNaming("TabPages");
  driver_->setSelectedObject(p);
  QPushButton* revert = inspector()->revertButton();
  EXPECT_FALSE(revert->isEnabled());  // saved copy, but not edited
  // The button needs both a saved copy and an edit; this call supplies the edit.
  inspector()->setValue(nullptr);
  EXPECT_TRUE(revert->isEnabled());

  // Index 1 is Cancel and 0 is Revert, following the order of the alert's buttons.
  panels.alertAnswers = {1};
  driver_->revert(nullptr);
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].title, "Revert");
  EXPECT_EQ(panels.alerts[0].message, "Revert predicate to previous state?");
  EXPECT_EQ(panels.alerts[0].buttons, (std::vector<std::string>{"Revert", "Cancel"}));
  EXPECT_EQ(inspector()->patient(), p.get());
  EXPECT_TRUE(inspector()->patientEdited());

  panels.alertAnswers = {0};
  driver_->revert(nullptr);
  EXPECT_EQ(inspector()->patient(), nullptr);
  EXPECT_EQ(inspector()->savedPatient(), nullptr);
  EXPECT_FALSE(inspector()->patientEdited());
  // With the edit mark and the saved copy gone nothing is left to revert, so the button goes off
  // again.
  EXPECT_FALSE(revert->isEnabled());
}

TEST_F(Inspector, TheNameFieldShowsAndRenamesThePatient) {
  auto p = patientNaming("NamedPages");
  driver_->setSelectedObject(p);
  auto* named = ns::as<NamedObjectInspector>(inspector());
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->nameField()->text(), "Anna");
  named->nameField()->setText("Berta");
  // setText() does not send editingFinished(), so the test sends what leaving the field or
  // pressing Return would.
  emit named->nameField()->editingFinished();
  EXPECT_EQ(p->name, "Berta");
  EXPECT_TRUE(named->patientEdited());
}

TEST_F(Inspector, ObjectsWithoutInspectorGoToTheKeyValueBrowser) {
  auto p = patientNaming("TabPages");
  driver_->setSelectedObject(p);
  // A Manager has no inspectorNibFile operation, which is what sends it to the browser.
  auto plain = ns::make<Manager>();
  int asked = KVBrowserStandIn::asked;
  driver_->setSelectedObject(plain);
  EXPECT_EQ(KVBrowserStandIn::asked, asked + 1);
  EXPECT_EQ(KVBrowserStandIn::root.get(), plain.get());
  EXPECT_EQ(driver_->selected(), p.get());  // the selection stays
  // Without an argument of its own this browses the current selection, which is still the patient
  // and not the object browsed last.
  driver_->showKVBrowserWithSelection(nullptr);
  EXPECT_EQ(KVBrowserStandIn::root.get(), p.get());
}

TEST_F(Inspector, AnEmancipatedCopyFollowsItsOwnSelectionUntilItsPanelCloses) {
  auto manager = ns::make<Manager>();
  auto p = patientNaming("TabPages");
  driver_->setManager(manager);
  driver_->setSelectedObject(p);
  driver_->showInspectorPanel(nullptr);
  // Held weakly, so the test does not keep the copy alive and can see it disappear when its panel
  // closes.
  ns::Weak<ObjectInspectorDriver> copy = driver_->emancipatedCopyOfInspector().get();
  ASSERT_TRUE(copy);
  // The copy belongs to no owner but carries over the manager and the selection, so its edits
  // still reach the same document.
  EXPECT_EQ(copy->owner(), nullptr);
  EXPECT_EQ(copy->manager(), manager.get());
  EXPECT_EQ(copy->selected(), p.get());
  EXPECT_EQ(copy->patient(), p.get());
  EXPECT_TRUE(copy->inspectorPanel()->showsResizeIndicator());
  EXPECT_TRUE(copy->inspectorPanel()->isVisible());

  auto other = patientNaming("MenuPages");
  copy->setSelectedObject(other);
  // The selections are separate from now on: choosing in the copy leaves the first driver where it
  // was.
  EXPECT_EQ(driver_->selected(), p.get());

  copy->inspectorPanel()->performClose();
  // Deferred deletions wait for an event loop, which the test does not run, so they are carried
  // out by hand before the check.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(copy);
}

TEST_F(Inspector, ClosingThePanelKeepsTheDriverAndItsFrameForNextTime) {
  ns::Window* panel = driver_->inspectorPanel();
  panel->setShowsResizeIndicator(true);
  panel->setFrame(QRect(40, 60, 320, 420));
  panel->orderFront();
  ns::Weak<ObjectInspectorDriver> kept = driver_.get();
  // Unlike closing an emancipated copy, this only hides the panel: the pointer is used again below
  // and must still be valid.
  panel->performClose();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(panel->isVisible());
  auto stored = ns::UserDefaults::standardUserDefaults()->stringForKey(
      "NSWindow Frame ObjectInspectorDriver");
  ASSERT_TRUE(stored);
  // The frame is stored as x, y, width and height, so QRect(40, 60, 320, 420) becomes \"40 60 320
  // 420\".
  EXPECT_EQ(stored->str(), "40 60 320 420");

  // A second driver stands for the next program start: it is given no frame and has to take the
  // stored one.
  auto next = newInspectorDriver();
  EXPECT_EQ(next->inspectorPanel()->frame(), QRect(40, 60, 320, 420));
}

TEST_F(Inspector, TheGlobalInspectorFollowsTheSelectionInItsPanel) {
  auto global = ns::make<Distributor>();
  GlobalDistributorScope scope(global);
  global->showInspector(nullptr);
  auto* driver = ns::as<ObjectInspectorDriver>(global->globalInspector());
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(driver->inspectorPanel()->isVisible());
  auto p = patientNaming("TabPages");
  // Goes through the operation names, as a sender that does not know the driver's class would.
  driver->perform("setSelectedObject:", {p});
  EXPECT_EQ(driver->inspectorPanel()->title(), "Inspector \u2014 Anna");
  EXPECT_EQ(driver->patient(), p.get());
  EXPECT_EQ(driver->tabView()->count(), 3);
  // The operation takes a sender, which may be a null reference; what it clears is the selection.
  driver->perform("deselect:", {ns::Ref<ns::Object>()});
  EXPECT_EQ(driver->selected(), nullptr);
  global->removeOwnInspector(nullptr);
}

}  // namespace
