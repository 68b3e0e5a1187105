// Sign-in under "Name_n" keys, bundle loading, the plug-in menu and the
// coordinator's activation and inspector rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Platform/Foundation/KeyValueCoding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"
#include "tests/Frameworks/Ombrino/TestSupport.h"
#include "tests/Frameworks/Ombrino/bundles/TestDriver.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

// Exercises the Distributor directly, without a menu on screen: signing drivers in and out,
// loading them from test bundles on disk, handing them the shared base object and the active
// driver, and choosing between global and own inspector. Most checks read the numbered keys in the
// tool dictionary, which show both how many drivers came in and in what order. Loading tests that
// expect a failure put scripted panels or a log sink in place first, so that alerts and errors are
// recorded. Bundles without code depend on TestDrivers.ombrette having been loaded earlier in the
// same test.
TEST_DRIVER(LocalDriver, "Tonvel")

namespace {

const std::string bundles = TQ_TEST_BUNDLES;

class PrediBaseStandIn : public ns::Object {
  NS_CLASS(PrediBaseStandIn)
};

}  // namespace

// Declaring the protocol is what lets setPrediBase() take this object; a LocalDriver passed there
// makes it throw.
NS_REGISTER_CLASS_WITH(PrediBaseStandIn, ns::Object, 0,
                       [](ns::Class& c) { c.addProtocol("PrediBase"); })

namespace {

// Keeps the dictionary's order, so callers check the order of sign-in too: Tonvel_1 comes before
// Arcol_1 although the alphabet would swap them.
std::vector<std::string> keysOf(ns::Dictionary* d) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : *d) keys.push_back(k->description());
  return keys;
}

TEST(DistributorSignIn, KeysTakeTheSmallestFreeNumber) {
  auto d = ns::make<Distributor>();
  auto a = ns::make<LocalDriver>(), b = ns::make<LocalDriver>(), c = ns::make<LocalDriver>();
  EXPECT_TRUE(d->signInOmbrette(a));
  EXPECT_TRUE(d->signInOmbrette(b));
  EXPECT_EQ(a->ombretteKey(), "Tonvel_1");
  EXPECT_EQ(b->ombretteKey(), "Tonvel_2");
  // A second sign-in changes nothing.
  EXPECT_FALSE(d->signInOmbrette(a));
  EXPECT_EQ(a->ombretteKey(), "Tonvel_1");
  // Frees number 1 while b still holds 2. The next driver therefore becomes Tonvel_1 and not
  // Tonvel_3, so a key can pass to another driver once its holder has signed out.
  d->signOutOmbrette(a);
  EXPECT_EQ(d->toolForKey("Tonvel_1"), nullptr);
  EXPECT_EQ(a->prediBase(), nullptr);
  EXPECT_TRUE(d->signInOmbrette(c));
  EXPECT_EQ(c->ombretteKey(), "Tonvel_1");
  EXPECT_EQ(d->ombretteList()->count(), 2u);
}

TEST(DistributorSignIn, RefusesObjectsThatAreNoDrivers) {
  auto d = ns::make<Distributor>();
  auto plain = ns::make<PrediBaseStandIn>();
  EXPECT_THROW(d->signInOmbrette(plain), ns::Exception);
  // The exception must leave no half-made entry behind.
  EXPECT_EQ(d->toolDictionary()->count(), 0u);
}

TEST(DistributorLoading, PrincipalClassInitialisesNamedDriversAfterTheCompanion) {
  auto d = ns::make<Distributor>();
  auto added = d->newToolsFromLoadingFileName(bundles + "/TestDrivers.ombrette");
  EXPECT_EQ(keysOf(added), (std::vector<std::string>{"Tonvel_1", "Arcol_1"}));
  // The drivers' classes come from the loaded bundle, so the test asks them by operation name and
  // unpacks the boxed answer.
  for (const auto& [k, driver] : *added)
    EXPECT_TRUE(ns::as<ns::Number>(driver->perform("sawPatch"))->boolValue()) << k->description();
  // Loading again initialises the classes again: the next numbers.
  EXPECT_EQ(keysOf(d->newToolsFromLoadingFileName(bundles + "/TestDrivers.ombrette")),
            (std::vector<std::string>{"Tonvel_2", "Arcol_2"}));
}

TEST(DistributorLoading, LoaderOperationsMustBeRegisteredOnes) {
  auto d = ns::make<Distributor>();
  // signOutOmbrette: is answered but is no loader: nothing loads, not even by default.
  EXPECT_EQ(d->newToolsFromLoadingFileName(bundles + "/Refused.ombrette")->count(), 0u);
  EXPECT_EQ(keysOf(d->newToolsFromLoadingFileName(bundles + "/Registered.bundle")),
            std::vector<std::string>{"Registered_1"});
}

TEST(DistributorLoading, AnEntryClassNamedAsItsOwnDriverIsSkipped) {
  auto d = ns::make<Distributor>();
  // Swallows the log output of this expected failure for the length of the test.
  ns::log::ScopedSink quiet([](ns::log::Level, std::string_view) {});
  EXPECT_EQ(d->newToolsFromLoadingFileName(bundles + "/Looping.ombrette")->count(), 0u);
}

TEST(DistributorLoading, Containers) {
  auto d = ns::make<Distributor>();
  // The framework is only a container: the plug-in inside signs in, and no key appears for the
  // framework itself.
  EXPECT_EQ(keysOf(d->newToolsFromLoadingFileName(bundles + "/Box.framework")),
            std::vector<std::string>{"Inner_1"});
  // Names only missing resources: nothing, though it holds a plug-in.
  EXPECT_EQ(d->newToolsFromLoadingFileName(bundles + "/Listing.framework")->count(), 0u);
}

TEST(DistributorLoading, BuiltInNamesStayInsideThePlugInsFolder) {
  auto d = ns::make<Distributor>();
  EXPECT_EQ(d->newToolsFromLoadingBuiltIn("NoSuch.ombrette")->count(), 0u);
  // A name that climbs out of the folder with \"..\" gets the same answer as an unknown one: an
  // empty dictionary, neither null nor an exception.
  EXPECT_EQ(d->newToolsFromLoadingBuiltIn("../../tests/x.ombrette")->count(), 0u);
}

TEST(DistributorLoading, AFailedLoadTheUserChoseIsShownAndLogged) {
  auto d = ns::make<Distributor>();
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  std::vector<std::string> logged;
  // Only errors are kept, since the test counts exactly one entry and messages of other levels
  // would upset that.
  ns::log::ScopedSink sink([&](ns::log::Level l, std::string_view m) {
    if (l == ns::log::Level::Error) logged.emplace_back(m);
  });
  // Queues the path that the open panel will hand back when loadOmbrette() asks for a file.
  panels.openAnswers.push_back(bundles + "/Refused.ombrette");
  d->loadOmbrette(nullptr);
  ASSERT_EQ(panels.opens.size(), 1u);
  EXPECT_EQ(panels.opens[0].title, "Load Ombrette");
  // The panel takes a plug-in bundle as the file chosen, not a folder to enter.
  EXPECT_TRUE(ns::choosesAsFile(panels.opens[0], bundles + "/Refused.ombrette"));
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_NE(panels.alerts[0].message.find("loader operation"), std::string::npos);
  ASSERT_EQ(logged.size(), 1u);
  // The user and the log get the same text, so a report can be matched to its log entry.
  EXPECT_EQ(logged[0], panels.alerts[0].message);
  // A good load says nothing.
  EXPECT_TRUE(d->loadOmbretteChosenByUser(bundles + "/Registered.bundle"));
  EXPECT_EQ(panels.alerts.size(), 1u);
}

// A bundle without code of its own whose principal class and drivers are
// loaded already.
std::string writeCodelessBundle(const std::string& name, const std::string& drivers) {
  namespace fs = std::filesystem;
  // The layout written is <name>.ombrette/Contents/Info.plist below the test bundles folder, and a
  // second call with the same name overwrites the plist.
  const fs::path contents = fs::path(bundles) / (name + ".ombrette") / "Contents";
  fs::create_directories(contents);
  // The stream is a temporary and closes at the end of this statement, so the plist is complete on
  // disk before the path is returned. The drivers argument goes in as raw XML and must bring its
  // own <string> elements.
  std::ofstream(contents / "Info.plist")
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
         "<key>OmbretteBundlePrincipalClass</key><string>OmbretteBundlePrincipalClass</string>"
         "<key>OmbretteDriverClasses</key><array>"
      << drivers << "</array></dict></plist>\n";
  return contents.parent_path().string();
}

TEST(DistributorLoading, CodelessBundleAlertsOnlyWhenNoDriverSignsIn) {
  auto d = ns::make<Distributor>();
  // This load brings in the principal class and TestDriverA, which the codeless bundles name but
  // cannot supply.
  d->newToolsFromLoadingFileName(bundles + "/TestDrivers.ombrette");
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  // Taken after the load above, so the later comparison counts only what the codeless bundle adds.
  const std::size_t before = d->toolDictionary()->count();
  EXPECT_TRUE(
      d->loadOmbretteChosenByUser(writeCodelessBundle("Codeless", "<string>TestDriverA</string>")));
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_EQ(d->toolDictionary()->count(), before + 1);

  // The class name is registered nowhere, so the bundle is read but no driver results; that counts
  // as a failure and alerts once.
  EXPECT_FALSE(d->loadOmbretteChosenByUser(
      writeCodelessBundle("Driverless", "<string>NoSuchDriverClass</string>")));
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_NE(panels.alerts[0].message.find("no driver signed in"), std::string::npos);
}

TEST(DistributorLoading, BundlesOthersCouldChangeAreRefusedUnlessTheUserChoseOne) {
  namespace fs = std::filesystem;
  auto d = ns::make<Distributor>();
  d->newToolsFromLoadingFileName(bundles + "/TestDrivers.ombrette");
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  std::vector<std::string> logged;
  ns::log::ScopedSink sink([&](ns::log::Level level, std::string_view m) {
    if (level == ns::log::Level::Error) logged.emplace_back(m);
  });
  // A program bundle whose plug-ins folder every user may write to.
  TemporaryFolder program;
  std::ofstream(program / "Info.plist") << "<plist><dict/></plist>\n";
  fs::create_directories(program / "PlugIns");
  // Mode 0777 lets every user write to the folder. The bundle inside is an ordinary one, so the
  // refusal comes from the folder around it.
  fs::permissions(program / "PlugIns", fs::perms(0777));
  // Moves the bundle, leaving no copy among the shared test bundles. A rename works only within
  // one file system, so the temporary folder has to be on the same one.
  fs::rename(writeCodelessBundle("Exposed", "<string>TestDriverA</string>"),
             program / "PlugIns/Exposed.ombrette");
  ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(program.path().string()).get());
  // Runs however the test ends, including the early return of a failed ASSERT, so later tests
  // never see the temporary program bundle.
  const auto restore = ns::scopeExit([] { ns::Bundle::setMainBundle(nullptr); });

  const std::size_t before = d->toolDictionary()->count();
  EXPECT_EQ(d->newToolsFromLoadingBuiltIn("Exposed.ombrette")->count(), 0u);
  ASSERT_EQ(panels.alerts.size(), 1u);
  // Copied, because the alerts are cleared below while this text is still needed to compare with
  // the log and the next alert.
  const std::string refusal = panels.alerts[0].message;
  EXPECT_NE(refusal.find("PlugIns/Exposed.ombrette was not loaded, since others could change "
                         "its code: others may write to "),
            std::string::npos)
      << refusal;
  EXPECT_EQ(logged, std::vector<std::string>{refusal});

  // The menu's built-ins are refused alike, in one alert for all.
  panels.alerts.clear();
  // The cell has to exist before the built-in items can be put into its menu, and the items before
  // Load All has something to go through.
  d->setupOmbretteMenuCell();
  d->insertBuildInOmbretteMenuItems();
  d->loadAllBuildInOmbrettes(nullptr);
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].message, refusal);

  // What the user picks in the open panel is the user's to trust.
  panels.alerts.clear();
  // Same bundle, path and permissions as in the two refusals; the only difference is that it now
  // comes from the open panel.
  panels.openAnswers.push_back((program / "PlugIns/Exposed.ombrette"));
  d->loadOmbrette(nullptr);
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_EQ(d->toolDictionary()->count(), before + 1);

  // A trusted plug-in loads, its exposed companion is refused by name.
  const std::string plain = writeCodelessBundle("WithCompanion", "<string>TestDriverA</string>");
  // A companion lies beside its plug-in under the full name plus \".patch\", here
  // WithCompanion.ombrette.patch.
  fs::create_directories(plain + ".patch/Contents");
  std::ofstream(plain + ".patch/Contents/Info.plist") << "<plist><dict/></plist>\n";
  fs::permissions(plain + ".patch/Contents", fs::perms(0777));
  // The answer is false although the plug-in's driver does sign in, as the count of two more than
  // before shows. A false result therefore does not mean that nothing was loaded.
  EXPECT_FALSE(d->loadOmbretteChosenByUser(plain));
  EXPECT_EQ(d->toolDictionary()->count(), before + 2);
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_NE(panels.alerts[0].message.find("WithCompanion.ombrette.patch was not loaded"),
            std::string::npos)
      << panels.alerts[0].message;
  // These two were written into the shared test bundles folder, which no temporary folder clears
  // away.
  fs::remove_all(plain + ".patch");
  fs::remove_all(plain);
}

TEST(DistributorActivation, PrediBaseReachesDriversOnceAndIsWeak) {
  auto d = ns::make<Distributor>();
  auto a = ns::make<LocalDriver>();
  d->signInOmbrette(a);
  // Signing in may already have handed over a base, so the test measures the change from here and
  // not from zero.
  int before = a->prediBaseCount;
  auto base = ns::make<PrediBaseStandIn>();
  d->setPrediBase(base);
  // Setting the same base again must not reach the drivers, so the count rises by one for two
  // calls.
  d->setPrediBase(base);
  EXPECT_EQ(a->prediBaseCount, before + 1);
  EXPECT_EQ(a->prediBase(), base.get());
  EXPECT_THROW(d->setPrediBase(a), ns::Exception);

  d->setActiveOmbrette(a);
  EXPECT_EQ(d->activeOmbrette(), a.get());
  EXPECT_EQ(a->lastActive.get(), a.get());
  d->setActiveOmbrette(nullptr);
  EXPECT_EQ(d->activeOmbrette(), nullptr);
  // Clearing the active driver leaves the base object alone; the two are kept independently.
  EXPECT_EQ(d->prediBase(), base.get());
  EXPECT_EQ(a->changedCount, 2);

  // Made active again so that signing out is tested on the active driver.
  d->setActiveOmbrette(a);
  d->signOutOmbrette(a);
  a = nullptr;
  // Drops the test's own reference to the base. That prediBase() then answers null shows that the
  // Distributor did not keep the object alive.
  base = nullptr;
  EXPECT_EQ(d->activeOmbrette(), nullptr);
  EXPECT_EQ(d->prediBase(), nullptr);
}

TEST(DistributorArchivers, ClassesByName) {
  auto d = ns::make<Distributor>();
  EXPECT_EQ(d->archiverClassName(), "NSArchiver");
  EXPECT_EQ(d->unarchiverClassName(), "TQNXCompatibleUnarchiver");
  // The setter accepts a name no class has; the failure shows only at the lookup, as a null class.
  d->setArchiverClassName("NoSuchArchiver");
  EXPECT_EQ(d->archiverForType("Weight"), nullptr);
  // Any registered class will do here, as the lookup goes by name and does not check that the
  // class can unarchive.
  d->setUnarchiverClassName("Distributor");
  EXPECT_EQ(d->unarchiverForType("PrediBase"), &Distributor::staticClass());
}

TEST(DistributorKeyValue, ItsToOneRelationshipsCanBeRead) {
  auto d = ns::make<Distributor>();
  auto prefs = ns::make<PrediBaseStandIn>();
  d->setPreferences(prefs);
  ns::Ref<ns::Array> keys = ns::toOneRelationshipKeys(*d);
  ASSERT_TRUE(keys);
  std::vector<std::string> names;
  for (const auto& k : *keys) names.push_back(k->description());
  EXPECT_EQ(names, (std::vector<std::string>{"prediBase", "toolDictionary", "preferences",
                                             "activeOmbrette"}));
  // Only the preferences were set, so this also covers reading relationships that are still empty.
  for (const auto& name : names) EXPECT_NO_THROW(ns::valueForKey(*d, name)) << name;
  EXPECT_EQ(ns::valueForKey(*d, "preferences").get(), prefs.get());
  EXPECT_EQ(ns::valueForKey(*d, "toolDictionary").get(), d->toolDictionary());
}

TEST(DistributorInspector, DocumentsUseTheGlobalOneUntilTheyHaveTheirOwn) {
  auto global = ns::make<Distributor>();
  // Makes this Distributor the program-wide one while the scope lasts; the other finds its
  // fallback inspector through it.
  GlobalDistributorScope scope(global);
  auto own = ns::make<Distributor>();
  auto* shared = ns::as<ObjectInspectorDriver>(own->globalInspector());
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared, global->globalInspector());
  EXPECT_EQ(shared->shortInfo(), "Global");
  own->createOwnInspector(nullptr);
  auto* mine = ns::as<ObjectInspectorDriver>(own->globalInspector());
  ASSERT_NE(mine, nullptr);
  EXPECT_NE(mine, shared);
  EXPECT_EQ(mine->shortInfo(), "Own");
  // With an own inspector present the toggle removes it, and the very same global driver is
  // answered again.
  own->toggleOwnInspector(nullptr);
  EXPECT_EQ(own->globalInspector(), shared);
}

}  // namespace
