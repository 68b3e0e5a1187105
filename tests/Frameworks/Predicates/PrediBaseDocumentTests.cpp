// Predicate-base documents: the directory they are saved as (one archive per
// key, "." items kept, untouched entries keep their files, transient objects
// never written), saving that fails without loss, hostile entries, the
// hooks around storing a predicate and the windows they refresh.
#include <gtest/gtest.h>

#include <filesystem>

#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/Predicates/TestBrowser.h"
#include "Frameworks/Predicates/TestDocument.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Binding.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace fs = std::filesystem;
using ns::Ref;

namespace {

// An object that refuses to be written.
class Unwritable : public ns::Object {
  NS_CLASS(Unwritable)
 public:
  // Raising in the middle of encoding stands in for a failure part way through a save. The object
  // has to be stored under a key first, because nothing goes wrong until the document is written.
  void encodeWithCoder(ns::Coder&) const override {
    ns::Exception::raise("NSArchiverArchiveInconsistency", "cannot be written");
  }
};

// A registered class no predicate base holds.
class Intruder : public ns::Object {
  // Registration lets the class be found by name when an archive is read, so an entry holding an
  // Intruder is a well-formed archive with the wrong kind of root, not a broken one.
  NS_CLASS(Intruder)
};

// Stands for a predicate window: counts what the document tells it.
class RootWatcher : public ns::WindowController {
  NS_CLASS(RootWatcher)
 public:
  int roots = 0, invalidations = 0, browserInvalidations = 0;
  void setRootPredicate(ns::Object*) { ++roots; }
  // Only a false argument is counted; a call that declares the browser valid leaves the counter as
  // it was.
  void setBrowserIsValid(bool valid) { browserInvalidations += valid ? 0 : 1; }
  void invalidate() { ++invalidations; }
};

// Records the order of the hooks.
class HookedDocument : public PrediBaseDocument {
  NS_CLASS(HookedDocument)
 public:
  std::vector<std::string> calls;
  // Looks the key up before the store has happened, so "same" means that p already sits under the
  // key and "new" means that another object, or none, does. The base hook must still run, since
  // the document's own reaction is under test as well.
  void willSetPredicateForKey(ns::Object* p, std::string_view key) override {
    calls.push_back("will " + std::string(key) + (predicateForKey(key) == p ? " same" : " new"));
    PrediBaseDocument::willSetPredicateForKey(p, key);
  }
  // The same lookup after the store has to find p itself; "missing" would mean that the hook ran
  // too early or that the store did not take place.
  void didSetPredicateForKey(ns::Object* p, std::string_view key) override {
    calls.push_back("did " + std::string(key) +
                    (predicateForKey(key) == p ? " stored" : " missing"));
    PrediBaseDocument::didSetPredicateForKey(p, key);
  }
};

}  // namespace

NS_REGISTER_CLASS(Unwritable, ns::Object, 0)
NS_REGISTER_CLASS(Intruder, ns::Object, 0)
NS_REGISTER_CLASS_WITH(RootWatcher, ns::WindowController, 0, [](ns::Class& c) {
  // The operations are registered under message names, where a colon stands for the one argument.
  // A counter whose operation is left out here could not be reached by name.
  NS_OPERATION(c, "setRootPredicate:", &RootWatcher::setRootPredicate);
  NS_OPERATION(c, "setBrowserIsValid:", &RootWatcher::setBrowserIsValid);
  NS_OPERATION(c, "invalidate", &RootWatcher::invalidate);
})
NS_REGISTER_CLASS(HookedDocument, PrediBaseDocument, 0)

namespace {

// Gives the new predicate a name and no value, so the tests tell predicates apart by name alone.
Ref<GenericPredicate> named(const char* name) {
  Ref<GenericPredicate> p = SimpleForm::valueForm()->makePredicate();
  p->setNameString(name);
  return p;
}

// Answers "(none)" when the cast gives null, so a failed lookup shows up as a readable mismatch
// instead of a null access.
std::string nameOf(ns::Object* p) {
  auto* g = ns::as<GenericPredicate>(p);
  return g ? g->name()->description() : "(none)";
}

// Gives each test its own folder, scripted panels in place of real ones, and a document controller
// that knows the "PrediBase" type. The tests write through one document and check through another,
// or look at the files directly.
class PrediBaseDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    ns::DocumentController::shared().setDocumentTypes(
        {{"PrediBase", {"prediBase"}, "Editor", "PrediBaseDocument", true}});
  }
  // Walks over a copy of the list, because closing a document can take it out of the controller's
  // own list while the loop is still running.
  void TearDown() override {
    for (const auto& d : std::vector(ns::DocumentController::shared().documents())) d->close();
  }
  std::string path() const { return folder / "base.prediBase"; }
  // Reads the directory into a new document, so whatever it answers comes from disk and not from
  // objects an earlier document still holds. A failed read is reported, yet the document is
  // returned all the same.
  Ref<PrediBaseDocument> reopen() {
    auto doc = ns::make<PrediBaseDocument>();
    EXPECT_TRUE(doc->initWithContentsOfFileOfType(path(), "PrediBase"));
    return doc;
  }

  TemporaryFolder folder;
  ScriptedPanels panels;
  // Has to be declared after panels: it refers to them while installed, and members are destroyed
  // in reverse order, so the service is taken out before the panels go.
  ns::ScopedPanelService use{panels};
};

TEST_F(PrediBaseDocuments, NewDocumentHasScoresAndAFreshListOfAllPredicates) {
  auto doc = ns::make<PrediBaseDocument>();
  GenericPredicate* scores = doc->scorePredicate();
  EXPECT_EQ(nameOf(scores), "Scores");
  EXPECT_EQ(scores->count(), 0u);
  Ref<GenericPredicate> all = doc->predicateList();
  EXPECT_EQ(nameOf(all), "List Of ALL Predicates");
  ASSERT_EQ(all->count(), 1u);
  EXPECT_EQ(all->getValueAt(0), scores);
  // The first list is still held by all, so a different address proves that a second list was
  // built and not that freed memory was used again.
  EXPECT_NE(doc->predicateList().get(), all.get());
  EXPECT_FALSE(doc->isDocumentEdited());
}

TEST_F(PrediBaseDocuments, SaveReopenAndSaveAgainKeepsUntouchedFilesAndDotItems) {
  auto doc = ns::make<PrediBaseDocument>();
  doc->setPredicateForKey(named("a"), "a");
  doc->setPredicateForKey(named("b"), "b");
  doc->setCustomObjectForKey(ns::String::with("transient"), "model");
  // Sets the edited mark explicitly, so the check after the save has something to see cleared.
  doc->updateChangeCount(ns::Document::ChangeDone);
  ASSERT_TRUE(doc->saveToFileOfType(path(), "PrediBase"));
  EXPECT_FALSE(doc->isDocumentEdited());
  for (const char* f : {"Predicates/a", "Predicates/b", "Predicates/Scores"})
    EXPECT_TRUE(fs::is_regular_file(folder / (std::string("base.prediBase/") + f))) << f;
  // The string under "model" was the only custom object, and it is transient, so not even the
  // directory for such objects is made.
  EXPECT_FALSE(fs::exists(folder / "base.prediBase/CustomObjects"));

  // Put into the saved directory from outside. It is no archive, so it can only survive the next
  // save by being carried along as a file.
  folder.write("base.prediBase/Predicates/.notes", "kept");
  const std::string aBytes = folder.read("base.prediBase/Predicates/a");

  // Reading only b, then saving: a keeps its file, the dot item survives.
  auto again = reopen();
  EXPECT_EQ(nameOf(again->predicateForKey("b")), "b");
  again->setPredicateForKey(named("c"), "c");
  ASSERT_TRUE(again->saveToFileOfType(path(), "PrediBase"));
  EXPECT_EQ(folder.read("base.prediBase/Predicates/a"), aBytes);
  EXPECT_EQ(folder.read("base.prediBase/Predicates/.notes"), "kept");

  // A third document shows that all three keys are readable after the mixed save, while the dot
  // item stays on disk without being offered as a predicate.
  auto third = reopen();
  for (const char* key : {"a", "b", "c"}) EXPECT_EQ(nameOf(third->predicateForKey(key)), key);
  EXPECT_EQ(nameOf(third->predicateForKey(".notes")), "(none)");
}

TEST_F(PrediBaseDocuments, SavingElsewhereCopiesTheEntriesNeverRead) {
  auto doc = ns::make<PrediBaseDocument>();
  doc->setPredicateForKey(named("a"), "a");
  ASSERT_TRUE(doc->saveToFileOfType(path(), "PrediBase"));
  folder.write("base.prediBase/Predicates/.notes", "kept");

  // No key is asked for before the save, so the content of "a" has to reach the new place as a
  // file, without having been decoded.
  auto untouched = reopen();
  const std::string copy = folder / "copy.prediBase";
  ASSERT_TRUE(untouched->saveToFileOfType(copy, "PrediBase"));
  EXPECT_EQ(folder.read("copy.prediBase/Predicates/a"), folder.read("base.prediBase/Predicates/a"));
  EXPECT_EQ(folder.read("copy.prediBase/Predicates/.notes"), "kept");
  // reopen() knows only the first path, so the copy is opened by hand.
  auto fromCopy = ns::make<PrediBaseDocument>();
  ASSERT_TRUE(fromCopy->initWithContentsOfFileOfType(copy, "PrediBase"));
  EXPECT_EQ(nameOf(fromCopy->predicateForKey("a")), "a");
}

TEST_F(PrediBaseDocuments, AFailedSaveLeavesTheOldDirectoryAndTheDocumentEdited) {
  auto doc = ns::make<PrediBaseDocument>();
  doc->setPredicateForKey(named("a"), "a");
  ASSERT_TRUE(doc->saveToFileOfType(path(), "PrediBase"));
  const std::string aBytes = folder.read("base.prediBase/Predicates/a");

  // This replacement could be written by itself, but it shares the save with an entry that raises.
  // The old bytes of "a" must therefore still be there afterwards: a save takes effect as a whole
  // or not at all.
  doc->setPredicateForKey(named("a2"), "a");
  doc->setPredicateForKey(ns::make<Unwritable>(), "bad");
  doc->updateChangeCount(ns::Document::ChangeDone);
  EXPECT_FALSE(doc->saveToFileOfType(path(), "PrediBase"));
  EXPECT_TRUE(doc->isDocumentEdited());
  // The failure is reported exactly once, and the scripted panels catch the alert, so no real one
  // has to be answered.
  EXPECT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(folder.read("base.prediBase/Predicates/a"), aBytes);
  EXPECT_FALSE(fs::exists(folder / "base.prediBase/Predicates/bad"));
}

TEST_F(PrediBaseDocuments, HostileEntriesAnswerNothingAndTheRestStaysUsable) {
  auto doc = ns::make<PrediBaseDocument>();
  doc->setPredicateForKey(named("a"), "a");
  ASSERT_TRUE(doc->saveToFileOfType(path(), "PrediBase"));
  auto intruder = ns::make<Intruder>();
  // Each entry below is unusable in its own way: a sound archive of the wrong class, text that is
  // no archive, a link leading out of the directory, and an empty weight file.
  const Ref<ns::Data> foreign = ns::Archiver::archivedDataWithRootObject(intruder.get());
  folder.write("base.prediBase/Predicates/foreign",
               std::string(foreign->bytes().begin(), foreign->bytes().end()));
  folder.write("base.prediBase/Predicates/junk", "streamtyped but not really");
  folder.write("outside", "secret");
  fs::create_symlink(folder / "outside", folder / "base.prediBase/Predicates/link");
  folder.write("base.prediBase/Weights/w", "");

  auto again = reopen();
  for (const char* key : {"foreign", "junk", "link"})
    EXPECT_EQ(again->predicateForKey(key), nullptr) << key;
  // The empty weight file answers null when asked for by key, and it is also left out of the list
  // of weights, so the list's count stays 0.
  EXPECT_EQ(again->weightForKey("w"), nullptr);
  EXPECT_EQ(nameOf(again->predicateForKey("a")), "a");
  EXPECT_EQ(again->weightList()->count(), 0u);
}

TEST_F(PrediBaseDocuments, ReadingRefusesFilesAndPersistDictRefusesOtherDictionaries) {
  auto doc = ns::make<PrediBaseDocument>();
  // Kept as a plain pointer for comparison: both refusals below must leave this very dictionary in
  // place, not an equal or empty one.
  TQFileDictionary* before = doc->persistDict();
  auto file = ns::FileWrapper::regularFileWithContents(ns::Data::with("x"));
  // A predicate base is a directory, so a wrapper around a regular file is turned down by
  // returning false. A dictionary of the wrong class raises instead.
  EXPECT_FALSE(doc->loadFileWrapperRepresentationOfType(*file, "PrediBase"));
  EXPECT_EQ(doc->persistDict(), before);
  EXPECT_THROW(doc->setPersistDict(ns::Dictionary::mutableDictionary()), ns::Exception);
  EXPECT_EQ(doc->persistDict(), before);
  EXPECT_EQ(doc->dataRepresentationOfType("Other"), nullptr);
}

TEST_F(PrediBaseDocuments, HooksRunAroundStoringAndOnlyANewObjectResetsWindowRoots) {
  auto doc = ns::make<HookedDocument>();
  auto watcher = ns::make<RootWatcher>();
  doc->addWindowController(watcher);
  auto a = named("a");
  // Drops whatever was recorded while setting up, so the list holds the hooks of the next store
  // alone.
  doc->calls.clear();
  doc->setPredicateForKey(a, "a");
  EXPECT_EQ(doc->calls, (std::vector<std::string>{"will a new", "did a stored"}));
  EXPECT_EQ(watcher->roots, 1);
  EXPECT_EQ(watcher->browserInvalidations, 1);
  doc->setPredicateForKey(a, "a");  // the same object again
  EXPECT_EQ(watcher->roots, 1);
  EXPECT_EQ(watcher->browserInvalidations, 1);
  EXPECT_FALSE(doc->mustInvalidate());
  // The number of invalidate calls made so far is not fixed by this test, so only the growth from
  // here on is compared.
  const int before = watcher->invalidations;
  doc->setDocumentEdited(true);
  EXPECT_EQ(watcher->roots, 1);
  EXPECT_GT(watcher->invalidations, before);
  // One browser invalidation came from the first store. With that one taken off, the calls added
  // by setDocumentEdited must match the added invalidate calls: if invalidate grew by 1, the
  // browser counter must now be 2.
  EXPECT_EQ(watcher->browserInvalidations - 1, watcher->invalidations - before);
  EXPECT_TRUE(doc->isDocumentEdited());
}

TEST_F(PrediBaseDocuments, AddPredicateGoesToTheSelectionOrScoresBeforeItsSuccessor) {
  auto doc = ns::make<PrediBaseDocument>();
  auto x = named("x"), y = named("y"), z = named("z");
  // Nothing is selected yet, so x goes into the scores. y is then inserted in front of x, which
  // gives the order y, x.
  doc->addPredicate(x);
  doc->addPredicateBefore(y, x);
  ASSERT_EQ(doc->scorePredicate()->count(), 2u);
  EXPECT_EQ(doc->scorePredicate()->getValueAt(0), y.get());
  EXPECT_TRUE(doc->isDocumentEdited());

  Ref<GenericPredicate> part = CompoundForm::listForm()->makePredicate();
  // With a list selected, the same call adds to that list instead of the scores.
  doc->setSelectedObject(part);
  doc->addPredicate(z);
  EXPECT_EQ(part->count(), 1u);

  // The beep counter keeps running across tests, so it is compared by difference: one beep for the
  // missing predicate and one for z, which is not a form, make two.
  const auto beeps = ns::beepCount();
  doc->addPredicateBefore(nullptr, nullptr);
  doc->addForm(z);  // no form
  EXPECT_EQ(ns::beepCount(), beeps + 2);
}

TEST_F(PrediBaseDocuments, TwoDocumentsHaveTwoCoordinators) {
  auto one = ns::make<PrediBaseDocument>();
  auto two = ns::make<PrediBaseDocument>();
  EXPECT_NE(one->distributor(), nullptr);
  // Asking again must give the same distributor; it belongs to the document and is not made anew
  // for each call.
  EXPECT_EQ(one->distributor(), one->distributor());
  EXPECT_NE(one->distributor(), two->distributor());
}

TEST(TestDocument, ShowsATreeBrowserAndATestWindowNamedAfterIt) {
  auto doc = ns::make<TestDocument>();
  doc->makeWindowControllers();
  ASSERT_EQ(doc->windowControllers().size(), 2u);
  ns::WindowController* tree = doc->windowControllers()[0].get();
  ns::WindowController* test = doc->windowControllers()[1].get();
  EXPECT_EQ(tree->className(), "TQSubDocumentsBrowser");
  ASSERT_NE(test->window(), nullptr);
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // title begins with the text; more may follow it.
  EXPECT_EQ(test->window()->title().rfind("TB " + doc->displayName(), 0), 0u);
  // This test does not use the fixture, so no TearDown closes the document for it.
  doc->close();
}

}  // namespace
