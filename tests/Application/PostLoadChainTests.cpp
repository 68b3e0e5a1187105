// The chain of load actions run through a coordinator stand-in whose
// bundles each sign in one recording driver; drivers answer an interpreter
// stand-in, or none for the bundle "Mute.ombrette".
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Application/PostLoadChain.h"
#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using namespace ns;

namespace {

// Runs PostLoadChain on actions written to the user defaults, with LoadingStandIn in place of the
// program's loader. Each tick of the chain asks it for a bundle by name and gets a dictionary of
// tools, whose drivers the chain then tells to perform steps or execute a script. The drivers
// write what they were told into string lists, which the tests compare once they have turned the
// event loop long enough. Actions have to be set before start, because the chain takes its keys
// there.
class ChainInterpreter : public Object {
  NS_CLASS(ChainInterpreter)
 public:
  // Borrowed from the driver, which sets it right after making the interpreter; execute uses it
  // without a null check.
  std::vector<std::string>* calls = nullptr;
  void execute(const std::string& text) { calls->push_back("execute " + text); }
};

// Derives from plain Object, so the chain can reach its steps and its interpreter only through the
// operations registered below. The end of a run is reported through the RunEndReporting interface
// instead.
class ChainDriver : public Object, public RunEndReporting {
  NS_CLASS(ChainDriver)
 public:
  // A slow driver keeps its run going until the test ends it.
  bool slow = false;
  // Holds the chain's callback while a slow run goes on. It stays empty until whenRunEnds is
  // called, so a test can tell from it that the chain is waiting.
  std::function<void()> endRun;
  void whenRunEnds(std::function<void()> done) override {
    if (slow)
      endRun = std::move(done);
    else
      done();
  }
  std::vector<std::string> calls;
  bool hasInterpreter = true;
  void performStepsUntil(std::int32_t steps) { calls.push_back("steps " + std::to_string(steps)); }
  // Made at the first request and then kept, so scripts and steps of one driver land in the same
  // list in the order they came. Null stands for a driver that cannot run scripts.
  Object* scriptInterpreterCreateIfNecessary(bool create) {
    if (!hasInterpreter || !create) return nullptr;
    if (!interpreter_) {
      interpreter_ = make<ChainInterpreter>();
      interpreter_->calls = &calls;
    }
    return interpreter_.get();
  }

 private:
  Ref<ChainInterpreter> interpreter_;
};

// A real plug-in driver, whose steps run in turns of the event loop.
class ChainPlugIn : public OmbretteDriver {
  NS_CLASS(ChainPlugIn)
 public:
  static const char* classOmbretteName() { return "ChainPlugIn"; }
  // Borrowed; realPlugIn sets it before it returns the tools, and so before the chain can start a
  // step that writes to it.
  std::vector<std::string>* calls = nullptr;
  // Replaces the search with a record of it, so the steps run without a score to search.
  void doSearchWithFindPredicateSpecification(FindPredicateSpecification*) override {
    calls->push_back("search");
  }
  void doCalculate(ns::Object*) { calls->push_back("calculate"); }
};

}  // namespace

NS_REGISTER_CLASS_WITH(ChainPlugIn, OmbretteDriver, 0, [](ns::Class& c) {
  describeOmbrette<ChainPlugIn>(c);
  NS_OPERATION(c, "doCalculate:", &ChainPlugIn::doCalculate);
})
NS_REGISTER_CLASS_WITH(ChainInterpreter, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "execute:", &ChainInterpreter::execute);
})
NS_REGISTER_CLASS_WITH(ChainDriver, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "performStepsUntil:", &ChainDriver::performStepsUntil);
  NS_OPERATION(
      c, "scriptInterpreterCreateIfNecessary:", &ChainDriver::scriptInterpreterCreateIfNecessary);
})

namespace {

// Loads every name as a bundle of one new driver, and records when.
class LoadingStandIn : public OmbretteLoading {
 public:
  // This list and loadedAt grow together, so one index gives the name and the time of the same
  // load.
  std::vector<std::string> loaded;
  std::vector<qint64> loadedAt;
  // Holds a reference to each driver, so its calls can still be read after the chain has let go of
  // the tools. Loading a name again puts a new driver, with an empty list, in place of the old
  // one.
  std::map<std::string, Ref<ChainDriver>> drivers;
  // Called when the load is recorded but before the tools are returned, so it can change the
  // defaults while the chain is still in the middle of that tick.
  std::function<void(const std::string&)> onLoad;
  QElapsedTimer clock;
  Ref<Distributor> coordinator = make<Distributor>();
  std::vector<std::string> realCalls;

  LoadingStandIn() { clock.start(); }
  Ref<Dictionary> newToolsFromLoadingBuiltIn(const std::string& name) override {
    loaded.push_back(name);
    loadedAt.push_back(clock.elapsed());
    // Leaves before the map and onLoad are reached: the calls of this driver are found in
    // realCalls, not through callsOf.
    if (name == "Real.ombrette") return realPlugIn();
    auto driver = make<ChainDriver>();
    driver->hasInterpreter = name != "Mute.ombrette";
    driver->slow = name == "Slow.ombrette";
    drivers[name] = driver;
    auto tools = Dictionary::mutableDictionary();
    tools->setObjectForKey(driver, String::with(name + " tool"));
    if (onLoad) onLoad(name);
    return tools;
  }
  // One driver of ChainPlugIn signed in with a real coordinator.
  Ref<Dictionary> realPlugIn() {
    // The arguments follow the parts of the operation's name: the bundle, the distributor, and
    // false for display. The operation's result is not used; the new driver is looked up as the
    // last one in the coordinator's list.
    const Ref<Object> args[] = {Ref<Object>(&Bundle::mainBundle()), Ref<Object>(coordinator.get()),
                                Number::withBool(false)};
    ChainPlugIn::staticClass().performClassOperation("initializeBundle:withDistributor:display:",
                                                     args);
    Ref<Array> drivers = coordinator->ombretteList();
    auto* driver = drivers->count() ? as<ChainPlugIn>(drivers->lastObject()) : nullptr;
    if (!driver) return {};
    driver->calls = &realCalls;
    auto tools = Dictionary::mutableDictionary();
    tools->setObjectForKey(driver, String::with("Real tool"));
    return tools;
  }
  void loadOmbrette(Object*) override {}
  void loadOmbretteByFilename(const std::string&) override {}
  Ref<Dictionary> newToolsFromLoadingFileName(const std::string&) override { return {}; }
  Ref<Array> ombrettesSpecifiedInInfoDictionaryOfBundle(Bundle*) override { return {}; }
  Ref<Array> ombrettesSpecifiedAsResourcesOfBundle(Bundle*) override { return {}; }
  void defaultLoadBundle(Bundle*) override {}
  void loadBundleContainer(Bundle*) override {}
  void loadOmbretteBundle(Bundle*) override {}
};

class PostLoadChainTest : public ::testing::Test {
 protected:
  // The reset comes after the folder is changed, so the shared defaults are made anew from the
  // temporary folder and hold no entries of the user or of an earlier test.
  void SetUp() override {
    UserDefaults::setProcessArguments({});
    UserDefaults::setConfigurationFolder(folder.path().string());
    UserDefaults::resetStandardUserDefaults();
  }
  void TearDown() override {
    UserDefaults::setConfigurationFolder("");
    UserDefaults::resetStandardUserDefaults();
  }
  // Stores a whole new dictionary under the key, so entries missing from a second call are gone.
  // The order of the entries matters, as the tests expect the loads in that order.
  void setActions(std::initializer_list<std::pair<const char*, Ref<Object>>> entries) {
    auto actions = Dictionary::mutableDictionary();
    for (const auto& [key, value] : entries) actions->setObjectForKey(value, String::with(key));
    UserDefaults::standardUserDefaults()->setObjectForKey(actions, PostLoadChain::kDefaultsKey);
  }
  void start(Object& owner) {
    PostLoadChain::start(owner, [this](Object&) -> OmbretteLoading* { return &loading; });
  }
  // Runs the event loop for as many ticks as it takes for count loads, and
  // then for two ticks more to show that nothing further comes.
  void runTicks(std::size_t count) {
    QElapsedTimer t;
    t.start();
    // The count is the total since the test began, not the loads of this call: after one load,
    // runTicks(2) waits for one more, and runTicks(0) goes straight to the two quiet ticks. The
    // limit of ten seconds makes a stalled chain fail the test's checks instead of hanging it.
    while (loading.loaded.size() < count && t.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    t.restart();
    while (t.elapsed() < 2 * PostLoadChain::kTickMsec + 50)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  // Looks the name up without adding it to the map. A bundle that was not loaded and one whose
  // driver was told nothing both give an empty list, so the tests check loaded as well.
  std::vector<std::string> callsOf(const std::string& name) {
    auto it = loading.drivers.find(name);
    return it == loading.drivers.end() ? std::vector<std::string>{} : it->second->calls;
  }

  TemporaryFolder folder;
  LoadingStandIn loading;
};

// Covers each kind of value in one chain. Empty, List and Mute are loaded but get no call: the
// first two hold no action, and the driver of the last has no interpreter for its script.
TEST_F(PostLoadChainTest, EachKeyLoadsItsBundleAndActsOnItsDrivers) {
  setActions({{"Number.ombrette", Number::withInt(2)},
              {"Text.ombrette", String::with("2")},
              {"Words.ombrette", String::with("2 more")},
              {"Space.ombrette", String::with(" 2")},
              {"Empty.ombrette", String::with("")},
              {"List.ombrette", Array::with({Number::withInt(3)})},
              {"Mute.ombrette", String::with("print(1)")},
              {"Three.ombrette", Number::withInt(3)}});
  auto owner = make<Object>();
  start(*owner);
  runTicks(8);

  const std::vector<std::string> order{"Number.ombrette", "Text.ombrette",  "Words.ombrette",
                                       "Space.ombrette",  "Empty.ombrette", "List.ombrette",
                                       "Mute.ombrette",   "Three.ombrette"};
  EXPECT_EQ(loading.loaded, order);
  // The two spaces in "execute  2" are intended: one comes from the recorder, the other is the
  // leading space of the script " 2".
  const std::map<std::string, std::vector<std::string>> expected{{"Number.ombrette", {"steps 2"}},
                                                                 {"Text.ombrette", {"steps 2"}},
                                                                 {"Words.ombrette", {"steps 2"}},
                                                                 {"Space.ombrette", {"execute  2"}},
                                                                 {"Empty.ombrette", {}},
                                                                 {"List.ombrette", {}},
                                                                 {"Mute.ombrette", {}},
                                                                 {"Three.ombrette", {"steps 3"}}};
  for (const auto& [name, calls] : expected) EXPECT_EQ(callsOf(name), calls) << name;
  // A tenth of a tick is allowed for timer inaccuracy; were a tick 1000 ms, a gap of 900 would
  // pass.
  for (std::size_t i = 1; i < loading.loadedAt.size(); ++i)
    EXPECT_GE(loading.loadedAt[i] - loading.loadedAt[i - 1], PostLoadChain::kTickMsec * 9 / 10)
        << "one key per tick";
}

TEST_F(PostLoadChainTest, TheNextTickWaitsForTheRunsOfThisOne) {
  setActions({{"Slow.ombrette", Number::withInt(5)}, {"Next.ombrette", Number::withInt(1)}});
  auto owner = make<Object>();
  start(*owner);
  runTicks(1);
  QElapsedTimer t;
  t.start();
  // Three ticks are more than the chain would need to load the next key if it did not wait for the
  // run.
  while (t.elapsed() < 3 * PostLoadChain::kTickMsec)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  ASSERT_EQ(loading.loaded, std::vector<std::string>{"Slow.ombrette"});
  // Asserted first, because calling an empty std::function throws.
  ASSERT_TRUE(loading.drivers["Slow.ombrette"]->endRun);
  // Taken before the callback is called, so the gap checked below starts at the end of the run and
  // not at the load of the slow bundle.
  const qint64 ended = loading.clock.elapsed();
  loading.drivers["Slow.ombrette"]->endRun();
  runTicks(2);
  ASSERT_EQ(loading.loaded, (std::vector<std::string>{"Slow.ombrette", "Next.ombrette"}));
  EXPECT_GE(loading.loadedAt[1] - ended, PostLoadChain::kTickMsec * 9 / 10);
}

// Uses a driver derived from OmbretteDriver, whose steps take several turns of the event loop.
// Seven steps go past the fifth, so the driver that realPlugIn found in the coordinator's list has
// left it by the end.
TEST_F(PostLoadChainTest, APlugInsStepsEndBeforeTheNextKey) {
  setActions({{"Real.ombrette", Number::withInt(7)}, {"Next.ombrette", Number::withInt(1)}});
  auto owner = make<Object>();
  start(*owner);
  runTicks(2);
  EXPECT_EQ(loading.loaded, (std::vector<std::string>{"Real.ombrette", "Next.ombrette"}));
  EXPECT_EQ(loading.realCalls, (std::vector<std::string>{"search", "calculate"}));
  EXPECT_EQ(loading.coordinator->ombretteList()->count(), 0u);  // step 5 closed it
}

TEST_F(PostLoadChainTest, ValuesAreReadEachTickButTheKeysOnceAtTheStart) {
  setActions({{"A.ombrette", Number::withInt(1)}, {"B.ombrette", Number::withInt(1)}});
  // Rewrites the actions during the first tick. B's step count becomes a script, which its own
  // tick then has to use, while C comes too late to be among the keys taken at the start.
  loading.onLoad = [this](const std::string& name) {
    if (name == "A.ombrette")
      setActions({{"A.ombrette", Number::withInt(1)},
                  {"B.ombrette", String::with("changed()")},
                  {"C.ombrette", Number::withInt(1)}});
  };
  auto owner = make<Object>();
  start(*owner);
  runTicks(2);
  EXPECT_EQ(loading.loaded, (std::vector<std::string>{"A.ombrette", "B.ombrette"}));
  EXPECT_EQ(callsOf("B.ombrette"), std::vector<std::string>{"execute changed()"});
}

TEST_F(PostLoadChainTest, KeysThatAreNoPlainFileNameLoadNothingAndTheChainGoesOn) {
  setActions({{"/", Number::withInt(2)},
              {"..", Number::withInt(2)},
              {"../Escape.ombrette", Number::withInt(2)},
              {"Last.ombrette", Number::withInt(2)}});
  auto owner = make<Object>();
  start(*owner);
  // One load is enough to wait for, since the three refused keys do not reach the loader.
  runTicks(1);
  EXPECT_EQ(loading.loaded, std::vector<std::string>{"Last.ombrette"});
}

TEST_F(PostLoadChainTest, TheDocumentRunsTheChainsOperationsByName) {
  setActions({{"A.ombrette", Number::withInt(2)}, {"B.ombrette", Number::withInt(1)}});
  auto document = make<VudeDocument>();
  const Ref<Object> answer = document->perform("ombretteLoadScripts");
  auto* scripts = as<Dictionary>(answer.get());
  ASSERT_NE(scripts, nullptr);
  EXPECT_EQ(scripts->count(), 2u);
  // Gives each pass an enumerator of its own with both keys, so the second pass loads A and B
  // again and the total goes from 2 to 4.
  auto enumeratorOfTheDocument = [&] {
    auto enumerator = make<PostLoadEnumerator>();
    enumerator->owner = document.get();
    enumerator->coordinator = [this](Object&) -> OmbretteLoading* { return &loading; };
    enumerator->keys = scripts->allKeys();
    return enumerator;
  };

  // A tick runs at once and schedules the next.
  document->perform("timedPerformPostLoadActions:", {Ref<Object>(enumeratorOfTheDocument())});
  // Checked before the event loop turns, which shows that the first load happened inside the call
  // itself.
  EXPECT_EQ(loading.loaded, std::vector<std::string>{"A.ombrette"});
  EXPECT_EQ(callsOf("A.ombrette"), std::vector<std::string>{"steps 2"});
  runTicks(2);
  EXPECT_EQ(loading.loaded, (std::vector<std::string>{"A.ombrette", "B.ombrette"}));
  // Scheduling waits a tick.
  document->perform("scheduleTimerWithEnumerator:", {Ref<Object>(enumeratorOfTheDocument())});
  EXPECT_EQ(loading.loaded.size(), 2u);
  runTicks(4);
  EXPECT_EQ(loading.loaded.size(), 4u);
}

TEST_F(PostLoadChainTest, NoDictionaryOrAGoneOwnerEndsTheChainWithoutLoading) {
  {
    // With no actions stored, the chain has no keys; runTicks(0) still gives it two ticks in which
    // a load would show.
    auto owner = make<Object>();
    start(*owner);
    runTicks(0);
  }
  setActions({{"A.ombrette", Number::withInt(2)}});
  {
    // The owner is released at the end of this block, before the event loop turns. The chain must
    // neither keep it alive nor load A for it afterwards.
    auto owner = make<Object>();
    start(*owner);
  }
  runTicks(0);
  EXPECT_TRUE(loading.loaded.empty());
}

}  // namespace
