// The find panel: its settings before and after its layout is loaded, the
// test its pop-ups choose, its actions and what it tells its delegate.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <climits>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Platform/Foundation/Binding.h"

namespace {

// Stands for the driver: records what the panel sends it.
class PanelDelegate : public ns::Object {
  NS_CLASS(PanelDelegate)
 public:
  std::vector<std::string> calls;
  // Not owned: it is compared with the panel's address and never followed. It holds the argument
  // of the last message that carried one, so reading and writing leave it as it was.
  ns::Object* specification = nullptr;

  void didLoadFindPredicatesWindowController(ns::Object* c) { record("loaded", c); }
  void initSearchWithFindPredicateSpecification(ns::Object* s) { record("init", s); }
  void doSearchWithFindPredicateSpecification(ns::Object* s) { record("search", s); }
  void readOmbretteData() { calls.push_back("read"); }
  void writeOmbretteData() { calls.push_back("write"); }

 private:
  // Notes the call before the argument, for the three messages that pass an object. Tests read the
  // order of the messages from calls and the identity of the sender's object from specification.
  void record(const char* call, ns::Object* argument) {
    calls.push_back(call);
    specification = argument;
  }
};

// A delegate that answers none of the panel's messages.
class SilentDelegate : public ns::Object {
  NS_CLASS(SilentDelegate)
};

using Controller = FindPredicatesWindowController;

// Goes through the Qt button and not through the cell's state, so the cell's action is sent as for
// a user's click; setState alone is used below where no action is wanted. The cast is unchecked,
// so the cell's control must be a QAbstractButton.
void click(const ns::Cell& cell) { static_cast<QAbstractButton*>(cell.control())->click(); }

}  // namespace

// The methods become reachable by message name, with one colon for the one argument.
// SilentDelegate is registered without any operation, and that is what makes it a delegate that
// answers nothing.
NS_REGISTER_CLASS_WITH(PanelDelegate, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "didLoadFindPredicatesWindowController:",
               &PanelDelegate::didLoadFindPredicatesWindowController);
  NS_OPERATION(c, "initSearchWithFindPredicateSpecification:",
               &PanelDelegate::initSearchWithFindPredicateSpecification);
  NS_OPERATION(c, "doSearchWithFindPredicateSpecification:",
               &PanelDelegate::doSearchWithFindPredicateSpecification);
  NS_OPERATION(c, "readOmbretteData", &PanelDelegate::readOmbretteData);
  NS_OPERATION(c, "writeOmbretteData", &PanelDelegate::writeOmbretteData);
})
NS_REGISTER_CLASS(SilentDelegate, ns::Object, 0)

TEST(FindPredicatesWindowController, StartsWithTheDefaultsAndLoadsNothingUntilAsked) {
  auto panel = ns::make<Controller>();
  EXPECT_EQ(Controller::findPredicatesPanelNibName(), std::string("FindPredicatesPanel"));
  EXPECT_EQ(panel->windowNibName(), "FindPredicatesPanel");
  // Checked after the nib name was asked for: naming the layout must not load it. The getters that
  // follow therefore answer from the controller's own values, as no field or pop-up exists yet.
  EXPECT_FALSE(panel->isWindowLoaded());
  EXPECT_EQ(panel->findString(), "");
  EXPECT_EQ(panel->findLevels(), -2);
  EXPECT_FALSE(panel->cascadeSearch());
  EXPECT_FALSE(panel->readOmbretteDataIfBecomeKey());
  EXPECT_FALSE(panel->writeOmbretteDataIfResignKey());
  EXPECT_EQ(panel->findWhat(), 0);
  EXPECT_EQ(panel->findHow(), 0);
  EXPECT_EQ(panel->findSource(), 0);
  EXPECT_EQ(panel->importTableView(), nullptr);
  EXPECT_TRUE(panel->conformsToProtocol("FindPredicateSpecification"));
}

TEST(FindPredicatesWindowController, SettingsMadeBeforeLoadingShowOnceTheLayoutIsThere) {
  auto delegate = ns::make<PanelDelegate>();
  auto panel = ns::make<Controller>();
  // The delegate is set before the layout is loaded, since the "loaded" message is sent during
  // loading and would otherwise reach nobody.
  panel->setDelegate(delegate.get());
  panel->setFindString("Chord");
  panel->setFindLevels(3);
  panel->setCascadeSearch(true);
  panel->setWriteOmbretteDataIfResignKey(true);

  // Asking for the view is what loads the layout. The outlets are dereferenced from here on, so a
  // missing view ends the test at once.
  ASSERT_NE(panel->importView(), nullptr);
  const auto& o = panel->outlets();
  ASSERT_TRUE(o.findNameTextField && o.importTableView);
  EXPECT_EQ(panel->importTableView(), o.importTableView.get());
  EXPECT_EQ(o.findNameTextField->stringValue(), "Chord");
  // The level is kept as a number and shown as text: 3 becomes "3".
  EXPECT_EQ(o.findLevelsTextField->stringValue(), "3");
  EXPECT_EQ(o.cascadeSearchButton->state(), 1);
  EXPECT_EQ(o.readOmbretteDataIfBecomeKeySwitch->state(), 0);
  EXPECT_EQ(o.writeOmbretteDataIfResignKeySwitch->state(), 1);
  // Exactly one message: the four setters called before loading told the delegate nothing, and
  // loading told it once.
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"loaded"});
  EXPECT_EQ(delegate->specification, panel.get());

  // Afterwards the find text lives in its field.
  o.findNameTextField->setStringValue("Note");
  // The getter now reads the field, so a text typed there counts without any setter or action
  // having run.
  EXPECT_EQ(panel->findString(), "Note");
  EXPECT_EQ(panel->window()->title(), "Find Predicates");
}

TEST(FindPredicatesWindowController, WhatAndHowPopUpsChooseTheEightTests) {
  auto panel = ns::make<Controller>();
  panel->importView();
  const auto& o = panel->outlets();
  ASSERT_EQ(o.findWhatPopUpButton->numberOfItems(), 4u);
  ASSERT_EQ(o.findHowPopUpButton->numberOfItems(), 2u);
  // Rows follow the items of the "what" pop-up, columns those of "how": column 0 tests the
  // predicate itself, column 1 whether it has such a predicate.
  const char* expected[4][2] = {{"isPredicateOfName:", "hasPredicateOfName:"},
                                {"isPredicateOfType:", "hasPredicateOfType:"},
                                {"isPredicateOfFormName:", "hasPredicateOfFormName:"},
                                {"isPredicateOfForm:", "hasPredicateOfForm:"}};
  for (std::uint64_t what = 0; what < 4; ++what) {
    for (std::uint64_t how = 0; how < 2; ++how) {
      o.findWhatPopUpButton->choose(what);
      o.findHowPopUpButton->choose(how);
      // The "what" value is twice the item's index, giving 0, 2, 4 and 6, while "how" stays 0 or
      // 1. Item 2 with item 1 gives 4 and 1, which must select "hasPredicateOfFormName:".
      EXPECT_EQ(panel->findWhat(), static_cast<int>(2 * what));
      EXPECT_EQ(panel->findHow(), static_cast<int>(how));
      EXPECT_STREQ(findTestSelector(panel->findWhat(), panel->findHow()), expected[what][how]);
    }
  }
}

TEST(FindPredicatesWindowController, SourceAndLevelsComeFromTheirMenusAndFields) {
  auto panel = ns::make<Controller>();
  panel->importView();
  const auto& o = panel->outlets();

  // The source is the number at the start of the text: leading blanks are skipped and what follows
  // the digits is ignored, so " 7 parts" gives 7. Text without a number gives 0, and one too large
  // for an int stops at INT_MAX.
  const struct {
    const char* typed;
    int source;
  } typed[] = {{"3", 3},   {"-2", -2}, {" 7 parts", 7},
               {"abc", 0}, {"", 0},    {"99999999999", INT_MAX}};
  for (const auto& t : typed) {
    o.findSourceTextField->setStringValue(t.typed);
    EXPECT_EQ(panel->findSource(), t.source) << t.typed;
  }

  for (std::uint64_t i = 0; i < o.findSourceMenu->numberOfItems(); ++i) {
    o.findSourceMenu->choose(i);
    // The source is the tag of the chosen item, not its index, and it replaces the number typed
    // before.
    EXPECT_EQ(panel->findSource(), o.findSourceMenu->itemAtIndex(i)->tag());
  }
  for (std::uint64_t i = 0; i < o.findLevelsMenu->numberOfItems(); ++i) {
    o.findLevelsMenu->choose(i);
    const auto tag = o.findLevelsMenu->itemAtIndex(i)->tag();
    EXPECT_EQ(panel->findLevels(), tag);
    // Choosing a level also writes its tag into the text field, so the menu and the field can't
    // show different levels.
    EXPECT_EQ(o.findLevelsTextField->stringValue(), std::to_string(tag));
  }
}

TEST(FindPredicatesWindowController, EachSwitchSetsOnlyItsOwnFlag) {
  auto panel = ns::make<Controller>();
  panel->importView();
  const auto& o = panel->outlets();

  click(*o.readOmbretteDataIfBecomeKeySwitch);
  EXPECT_TRUE(panel->readOmbretteDataIfBecomeKey());
  EXPECT_FALSE(panel->writeOmbretteDataIfResignKey());
  click(*o.writeOmbretteDataIfResignKeySwitch);
  // A second click turns reading off again while writing stays on: each click must take the state
  // of its own switch and leave the other flag alone.
  click(*o.readOmbretteDataIfBecomeKeySwitch);
  EXPECT_FALSE(panel->readOmbretteDataIfBecomeKey());
  EXPECT_TRUE(panel->writeOmbretteDataIfResignKey());

  // Another sender changes neither flag.
  o.cascadeSearchButton->setState(1);
  // The sender's state is 1 while the read flag is off, so a handler that took any sender for the
  // read switch would turn the flag on here. The string sender next has no state at all and must
  // be ignored too.
  panel->readWriteToggle(o.cascadeSearchButton.get());
  panel->readWriteToggle(ns::String::with("not a button"));
  EXPECT_FALSE(panel->readOmbretteDataIfBecomeKey());
  EXPECT_TRUE(panel->writeOmbretteDataIfResignKey());

  // The state was set to 1 above without an action, so the first click turns the button off and
  // the second turns it on.
  click(*o.cascadeSearchButton);
  EXPECT_FALSE(panel->cascadeSearch());
  click(*o.cascadeSearchButton);
  EXPECT_TRUE(panel->cascadeSearch());
}

TEST(FindPredicatesWindowController, ButtonsAskTheDelegateWhenItAnswers) {
  auto delegate = ns::make<PanelDelegate>();
  auto panel = ns::make<Controller>();
  panel->setDelegate(delegate.get());
  panel->importView();
  // Loading has already sent "loaded" with the panel as argument. Without clearing both records,
  // the check after newPressed would pass even if nothing were sent.
  delegate->calls.clear();
  delegate->specification = nullptr;

  panel->newPressed(nullptr);
  EXPECT_EQ(delegate->specification, panel.get());
  panel->doSearch(nullptr);
  panel->readOmbretteData(nullptr);
  panel->writeOmbretteData(nullptr);
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"init", "search", "read", "write"}));

  // The layout's buttons send the same actions.
  delegate->calls.clear();
  // The buttons are found by their text and clicked in the order in which the view lists its
  // children. The expected "init", "search" therefore also relies on New coming before Search in
  // the layout.
  for (QAbstractButton* b : panel->importView()->findChildren<QAbstractButton*>())
    if (b->text() == "Search" || b->text() == "New") b->click();
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"init", "search"}));

  // A delegate that answers nothing, or none at all, is left alone.
  auto silent = ns::make<SilentDelegate>();
  // There is nothing to compare in these last calls: they pass when no message is sent to an
  // object that can't answer it and no null delegate is used.
  panel->setDelegate(silent.get());
  panel->doSearch(nullptr);
  panel->readOmbretteData(nullptr);
  panel->setDelegate(nullptr);
  panel->newPressed(nullptr);
}
