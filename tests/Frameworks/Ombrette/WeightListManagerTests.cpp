// The weight list: each weight once, gathered depth first through stand-in
// scores (cycles end), rows titled creator and name, the selection handed to
// the global inspector, frames kept, unknown messages sent to the owner.
#include <gtest/gtest.h>

#include "Frameworks/Ombrette/WeightViews/WeightListManager.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Exception.h"
#include "tests/Frameworks/Ombrette/ScoreStandIns.h"
#include "tests/Frameworks/Ombrette/Weight/WeightFixtures.h"

namespace {

// A null creator or name is left unset, which gives a weight with an empty part in its row title.
ns::Ref<Weight> named(const char* creator, const char* name) {
  auto w = weightOf(1, {{0, 1}, {1, 2}});
  if (creator) w->setOmbretteName(creator);
  if (name) w->setNameString(name);
  return w;
}

// A manager wired to a browser and an owner in code, without a layout. The browser is loaded once
// at the start, so later rows appear because the manager refreshes it.
struct Listed {
  Listed() {
    manager->setBrowser(browser.get());
    browser->setDelegate(manager.get());
    manager->setOwner(owner.get());
    browser->loadColumnZero();
  }
  // Reads the titles from the browser's cells and not from the manager's list, so a list changed
  // without a refresh would fail the test.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (int r = 0; r < browser->numberOfRowsInColumn(0); ++r)
      out.push_back(browser->loadedCellAtRowColumn(r, 0)->stringValue());
    return out;
  }
  ns::Ref<WeightListManager> manager = ns::make<WeightListManager>();
  ns::Ref<ns::Browser> browser = ns::make<ns::Browser>();
  ns::Ref<StandInOwner> owner = ns::make<StandInOwner>();
};

}  // namespace

TEST(WeightListManager, ListsEachWeightOnceAndOnlyWeights) {
  Listed l;
  auto a = named("Metro", "a"), b = named(nullptr, nullptr);
  l.manager->addWeight(a.get());
  l.manager->addWeight(a.get());
  // A watcher is an object but no Weight, so it is passed over without an error.
  l.manager->addWeight(ns::make<WeightWatcher>().get());
  // Only b is new here; a is already listed and keeps its first place.
  l.manager->appendList(ns::Array::with({b, a}).get());
  EXPECT_EQ(l.manager->count(), 2u);
  // The title always has its separator, so a weight with neither creator nor name shows as a colon
  // and a space.
  EXPECT_EQ(l.rows(), (std::vector<std::string>{"Metro: a", ": "}));
  EXPECT_TRUE(l.browser->loadedCellAtRowColumn(0, 0)->isLeaf());
  // setWeightList replaces the list, where appendList adds to it.
  l.manager->setWeightList(ns::Array::with({b}).get());
  EXPECT_EQ(l.rows(), (std::vector<std::string>{": "}));
}

// The walk goes from root to op1, which gives shared, then through plain to op2, which gives own.
// The second sight of shared is skipped, and the way back to root must not start the walk again.
TEST(WeightListManager, GathersThroughOperatorsAndDaughtersOnceEach) {
  Listed l;
  auto shared = named("M", "shared"), own = named("M", "own");
  auto root = ns::make<LocalGestura>();
  auto op1 = ns::make<PerformanceOperator>(), op2 = ns::make<PerformanceOperator>();
  auto plain = ns::make<LocalGestura>();
  op1->watcher->addWeightObject(shared.get());
  op2->watcher->addWeightObject(shared.get());
  op2->watcher->addWeightObject(own.get());
  plain->daughters = {op2};
  root->daughters = {op1, plain};
  op2->daughters = {root};  // a cycle
  l.manager->updateWeightListFromLG(root.get());
  // Opens the ring once the walk is done, so that root, plain and op2 no longer refer to each
  // other.
  op2->daughters.clear();
  EXPECT_EQ(l.rows(), (std::vector<std::string>{"M: shared", "M: own"}));
}

TEST(WeightListManager, SelectionGoesToTheGlobalInspector) {
  Listed l;
  auto a = named("M", "a"), b = named("M", "b");
  l.manager->setWeightList(ns::Array::with({a, b}).get());
  l.browser->selectRowInColumn(1, 0);
  l.manager->setSelectedCell(l.browser.get());
  StandInInspector& inspector = *l.owner->coordinator->inspector;
  EXPECT_EQ(inspector.shown.get(), b.get());
  EXPECT_EQ(l.manager->selected(), b.get());
  // A null sender clears the selection, and the inspector is told of that too: two calls make two
  // showings.
  l.manager->setSelectedCell(nullptr);
  EXPECT_EQ(l.manager->selected(), nullptr);
  EXPECT_EQ(inspector.shown.get(), nullptr);
  EXPECT_EQ(inspector.times, 2);
}

TEST(WeightListManager, ForwardsWhatItDoesNotAnswerToTheOwner) {
  Listed l;
  // The manager has no "answer" of its own, so the 42 comes from the owner. The result is held in
  // a Ref so that the pointer taken from it stays valid.
  const ns::Ref<ns::Object> answer = l.manager->perform("answer");
  auto* n = ns::as<ns::Number>(answer.get());
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->intValue(), 42);
  auto alone = ns::make<WeightListManager>();
  // Without an owner there is nowhere to send the message, and it ends in an exception.
  EXPECT_THROW(alone->perform("answer"), ns::Exception);
}

TEST(WeightListManager, KeepsItsPanelFrameUnderItsClassName) {
  PrivateDefaults defaults;
  auto panel = ns::make<ns::Window>();
  panel->setFrame(QRect(30, 40, 220, 300));
  auto manager = ns::make<WeightListManager>();
  manager->setInspectorPanel(panel.get());
  // Closing is the moment the frame is stored, and the close itself is allowed.
  EXPECT_TRUE(manager->windowShouldClose(panel.get()));
  auto again = ns::make<ns::Window>();
  auto next = ns::make<WeightListManager>();
  next->setInspectorPanel(again.get());
  // Another manager with another window reads the frame back here, since both use the class name
  // as key. The size alone is compared, not the position.
  next->awakeFromNib();
  EXPECT_EQ(again->frame().size(), QSize(220, 300));
}

// Here the wiring comes from the layout. The test never calls setSelectedCell, so the weight
// reaches the inspector only if the browser's own action is connected.
TEST(WeightListManager, ItsLayoutMakesThePanelAndBrowserAndAUserSelectionReachesTheInspector) {
  PrivateDefaults defaults;
  auto owner = ns::make<StandInOwner>();
  auto table = ns::Dictionary::mutableDictionary();
  table->setObjectForKey(owner.get(), "NSOwner");
  ASSERT_TRUE(ns::NibRegistry::loadNibFromBundle("Ombrette", "WeightListManager", *table));
  auto* manager = ns::as<WeightListManager>(owner->listManager.get());
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->inspectorPanel(), nullptr);
  auto a = named("M", "a");
  manager->addWeight(a.get());
  ASSERT_EQ(manager->browser()->numberOfRowsInColumn(0), 1);
  manager->browser()->userSelectsRowInColumn(0, 0);
  EXPECT_EQ(owner->coordinator->inspector->shown.get(), a.get());
}
