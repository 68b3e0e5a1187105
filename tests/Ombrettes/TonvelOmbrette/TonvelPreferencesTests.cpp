// The harmonic plug-in's theory settings without a script interpreter: the
// defaults the table takes at start-up, the panels pushed into the chord
// sequence and carried by the weight, the best-path method, the summation
// formula's script block, the settings-set files and the harmonic-space
// panel.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <tuple>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Ombrino/Preferences.h"
#include "Frameworks/Ombrino/SettingTable.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Frameworks/TQFoundation/ValueSequenceArchive.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"
#include "tests/Ombrettes/TonvelOmbrette/TonvelFixture.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

using ns::Object;
using ns::Ref;

// Fixture for the settings tests. It loads the plug-in, takes its preferences object and reaches
// the controls through that object's outlets dictionary, by outlet name. The helpers read and
// change controls directly, so a test decides itself when an action carries the values on to the
// chord sequence, the parameter table or a file.
class TonvelSettings : public TonvelFixture {
 protected:
  // A failed ASSERT here leaves SetUp early, and GoogleTest then skips the test body, so the tests
  // can use driver, prefs and outlets without checking them again.
  void SetUp() override {
    TonvelFixture::SetUp();
    driver = loadTonvel();
    ASSERT_NE(driver, nullptr);
    held = driver->perform("preferences");
    prefs = ns::as<Preferences>(held.get());
    ASSERT_NE(prefs, nullptr);
    outlets = ns::as<ns::Dictionary>(prefs->perform("outlets").get());
    ASSERT_NE(outlets, nullptr);
  }
  // Null when the outlet holds another kind of control. The panel test relies on the same
  // behaviour in cell(), which it tries first before it falls back to matrix().
  ns::Matrix* matrix(const char* name) const {
    return ns::as<ns::Matrix>(outlets->objectForKey(name));
  }
  ns::Cell* cell(const char* name) const { return ns::as<ns::Cell>(outlets->objectForKey(name)); }
  ns::PopUpButton* popUp(const char* name) const {
    return ns::as<ns::PopUpButton>(outlets->objectForKey(name));
  }
  // Asks the driver anew on each call, because loading a weight gives the driver a different
  // sequence. A test that needs the earlier one afterwards has to hold it in a Ref of its own.
  ChordSequence& sequence() const {
    return *ns::as<ChordSequence>(driver->perform("chordSequence").get());
  }
  // Chooses the item with the tag, as the user would.
  void choose(const char* name, std::int64_t tag) const {
    // Looks for the tag, which need not equal the item's index. Choosing runs the pop-up's action,
    // so the sequence may change at once. FAIL returns from this helper alone; the calling test
    // goes on with a recorded failure.
    ns::PopUpButton* p = popUp(name);
    for (std::size_t i = 0; i < p->numberOfItems(); ++i)
      if (p->itemAtIndex(i)->tag() == tag) return p->choose(i);
    FAIL() << name << " has no item " << tag;
  }
  std::int64_t selectedTag(const char* name) const { return popUp(name)->selectedItem()->tag(); }
  // Every value the named controls show, all of them without names.
  std::vector<std::string> panelValues(std::vector<std::string> names = {}) const {
    // Values come in the dictionary's iteration order, not in the order of the names passed. Two
    // results can therefore be compared when both were taken with the same names, but an index
    // into one says nothing about which control it came from.
    std::vector<std::string> values;
    // A button is read by its state, since its text would not show whether it is on; other cells
    // are read by their string.
    auto text = [](ns::Cell* c) {
      return c->isButton() ? std::to_string(c->state()) : c->stringValue();
    };
    for (const auto& [name, control] : *outlets) {
      if (!names.empty() &&
          std::find(names.begin(), names.end(), name->description()) == names.end())
        continue;
      // Outlets that are neither matrix, cell nor pop-up, such as a window, add nothing to the
      // list.
      if (auto* m = ns::as<ns::Matrix>(control.get())) {
        for (std::int64_t i = 0; i < m->numberOfRows(); ++i)
          for (std::int64_t j = 0; j < m->numberOfColumns(); ++j)
            values.push_back(text(m->cellAtRowColumn(i, j)));
      } else if (auto* c = ns::as<ns::Cell>(control.get())) {
        values.push_back(text(c));
      } else if (auto* p = ns::as<ns::PopUpButton>(control.get())) {
        values.push_back(std::to_string(p->selectedItem()->tag()));
      }
    }
    return values;
  }
  // Other values in the named controls.
  void scribble(const std::vector<std::string>& names) const {
    // Switches go on, texts become "7" and pop-ups take tag 4. A caller must have left something
    // different in the controls beforehand, or the scribbling changes nothing; the round-trip test
    // checks this before it loads.
    for (const std::string& name : names) {
      Object* control = outlets->objectForKey(name);
      auto mark = [](ns::Cell* c) { c->isButton() ? c->setState(1) : c->setStringValue("7"); };
      if (auto* m = ns::as<ns::Matrix>(control)) {
        for (std::int64_t i = 0; i < m->numberOfRows(); ++i)
          for (std::int64_t j = 0; j < m->numberOfColumns(); ++j) mark(m->cellAtRowColumn(i, j));
      } else if (auto* c = ns::as<ns::Cell>(control)) {
        mark(c);
      } else if (ns::as<ns::PopUpButton>(control)) {
        choose(name.c_str(), 4);
      }
    }
  }
  // Sends an action-style message with one argument, null when the caller gives none.
  Ref<Object> send(const char* selector, Ref<Object> argument = nullptr) {
    return prefs->perform(selector, {argument});
  }

  OmbretteDriver* driver = nullptr;
  // Owns the preferences object; prefs is a plain pointer into it and is valid as long as this
  // reference is held.
  Ref<Object> held;
  Preferences* prefs = nullptr;
  Ref<ns::Dictionary> outlets;
  TemporaryFolder folder;
};

// Values are compared as the strings the table stores, so a number that is merely formatted
// differently, such as "60.0" for "60", fails here.
TEST_F(TonvelSettings, WithoutAResourceTheTableHoldsANewSequencesValues) {
  EXPECT_FALSE(prefs->useFile());
  EXPECT_EQ(prefs->filetype(), "TonvelPrefs");
  const std::pair<const char*, const char*> expected[] = {
      {"Use Duration", "FALSE"},
      {"Pitch Reference", "60"},
      {"Semitone Unit", "1"},
      {"Local Level", "0"},
      {"Global Level", "0"},
      {"Method", "1"},
      {"Interchord Weight Profile", "10"},
      {"Global Weight Slope", "0"},
      {"Intrachord Weight Profile", "0.5"},
      {"Path Transition Profile", "1"},
      {"Causal Cardinality", "1"},
      {"Final Cardinality", "0"},
  };
  for (auto [key, value] : expected) {
    const char* stored = prefs->stringValueOfParameter(key);
    ASSERT_NE(stored, nullptr) << key;
    EXPECT_STREQ(stored, value) << key;
  }
  EXPECT_EQ(prefs->parameterTable()->count(), 18u);
  // One entry for each of the 72 places, six rows of twelve. The separator follows every entry,
  // the last one too, so the expected text ends in "TRUE, }".
  std::string everyLocus = "{";
  for (int i = 0; i < 72; ++i) everyLocus += "TRUE, ";
  EXPECT_EQ(prefs->stringValueOfParameter("Function Enable Matrix"), everyLocus + "}");
  // The matrices show the sequence's tables.
  EXPECT_EQ(matrix("myFunctionScaleMatrix")->cellAtRowColumn(1, 7)->stringValue(),
            ns::format("%.15g", sequence().scaleValueAt(1, 7)));
  // Fifteen significant digits is the form in which the panels print a real, so the test formats
  // the sequence's value the same way before comparing strings.
  EXPECT_EQ(matrix("myNollProfileMatrix")->cellAtRowColumn(7, 6)->stringValue(),
            ns::format("%.15g", sequence().nollProfileAt(7, 6)));
}

TEST_F(TonvelSettings, EveryPanelClosesOnOkKeepingAndOnCancelAndEscapeDropping) {
  const std::pair<const char*, const char*> panelsAndFields[] = {
      {"General Preferences", "myPitchReferenceField"},
      {"Riemann Preferences", "myFunctionScaleMatrix"},
      {"Tonality Preferences", "myModeDistanceMatrix"},
      {"Noll Preferences", "myNollProfileMatrix"}};
  for (auto [title, field] : panelsAndFields) {
    ns::MenuItem* item = driver->ombretteMenu()->itemWithTitle(title);
    ASSERT_TRUE(item) << title;
    auto* panel = ns::as<ns::Window>(item->target());
    ASSERT_TRUE(panel) << title;
    // Takes the field itself when the outlet is a single cell, and otherwise the first cell of the
    // matrix.
    ns::Cell* shown = cell(field) ? cell(field) : matrix(field)->cellAtRowColumn(0, 0);
    // Copied before the panel is first opened, as this is the text that Cancel and Escape must
    // bring back.
    const std::string stored = shown->stringValue();
    // OK has to come last: it keeps the "7", after which a dropped edit would bring back "7" and
    // no longer the stored text.
    for (const char* how : {"Cancel", "Escape", "OK"}) {
      SCOPED_TRACE(std::string(title) + " " + how);
      item->sendAction();
      ASSERT_TRUE(panel->isVisible());
      shown->setStringValue("7");
      if (std::string(how) == "Escape") {
        QTest::keyClick(panel->widget(), Qt::Key_Escape);
      } else {
        // The button is found by its title among all the Qt children of the panel's widget, at
        // whatever depth it lies. With no match it stays null and the ASSERT ends the test before
        // the click.
        QPushButton* button = nullptr;
        for (auto* b : panel->widget()->findChildren<QPushButton*>())
          if (b->text() == how) button = b;
        ASSERT_TRUE(button);
        button->click();
      }
      EXPECT_FALSE(panel->isVisible());
      EXPECT_EQ(shown->stringValue(), std::string(how) == "OK" ? "7" : stored);
    }
  }
}

// Every row of the settings table goes round each way it is kept: through
// the parameter table, the chord sequence and its settings-set file, each
// time coming back as marked after the controls were changed meanwhile.
TEST_F(TonvelSettings, EveryRowRoundTripsThroughTheTableTheSequenceAndItsSet) {
  const SettingTable* table = prefs->settingTable();
  ASSERT_NE(table, nullptr);
  // Marks every cell of a row's control with one of two patterns.
  auto mark = [&](const SettingRow& row, bool second) {
    Object* control = table->control(row.outlet);
    // k is the cell's place in its control, so neighbouring cells get different values and a
    // swapped or shifted cell shows up. For real cells 0 and 1 the first pattern gives 0.25 and
    // 0.3125, the second 0.5 and 0.5625; these are exact in binary and short enough for %g.
    // Buttons alternate, starting on in the first pattern and off in the second.
    auto markCell = [&](ns::Cell& c, int k) {
      if (c.isButton())
        c.setState((k + (second ? 0 : 1)) % 2);
      else if (row.control == SettingControl::IntegerField)
        c.setStringValue(second ? "1" : "3");
      else
        c.setStringValue(ns::format("%g", (second ? 0.5 : 0.25) + 0.0625 * k));
    };
    if (auto* m = ns::as<ns::Matrix>(control)) {
      // Counts row by row: in a matrix with twelve columns, row 1 column 3 gets k = 15.
      for (std::int64_t i = 0; i < m->numberOfRows(); ++i)
        for (std::int64_t j = 0; j < m->numberOfColumns(); ++j)
          markCell(*m->cellAtRowColumn(i, j), static_cast<int>(i * m->numberOfColumns() + j));
    } else if (auto* c = ns::as<ns::Cell>(control)) {
      markCell(*c, 0);
    } else if (auto* p = ns::as<ns::PopUpButton>(control)) {
      // Selected without its action, which would write the sequence itself.
      p->selectItemAtIndex(second ? 0 : row.choices.size() - 1);
    }
  };
  ChordSequence& s = sequence();
  for (const SettingRow& row : table->rows()) {
    SCOPED_TRACE(row.outlet);
    ASSERT_NE(table->control(row.outlet), nullptr);
    const std::vector<std::string> names{row.outlet};
    // Kept under each pattern in turn, so a way that brings back one fixed
    // value fails too.
    auto expectBack = [&](const char* way, auto keep, auto bringBack) {
      // For an integer field the first pass keeps "3", overwrites it with "1" and expects "3"
      // back; the second pass does the reverse.
      for (const bool second : {false, true}) {
        mark(row, second);
        const std::vector<std::string> marked = panelValues(names);
        keep();
        mark(row, !second);
        // Makes sure the other pattern really changed the control. Without this, a bringBack that
        // does nothing would pass.
        EXPECT_NE(panelValues(names), marked) << way;
        bringBack();
        EXPECT_EQ(panelValues(names), marked) << way;
      }
    };
    // Rows without a key are not kept in the parameter table, so this way is skipped for them.
    // collectPrefs writes the controls into the table and displayPrefs shows the table in the
    // controls.
    if (row.key)
      expectBack(
          "parameter table", [&] { prefs->collectPrefs(); }, [&] { prefs->displayPrefs(); });
    // The direction is easy to mistake: reset puts the controls' values into the sequence, and
    // take brings the sequence's values back into the controls.
    if (row.model.get)
      expectBack(
          "chord sequence", [&] { table->reset(s); }, [&] { table->take(s); });
    if (row.setFile) {
      // Declared outside the two lambdas because the first fills it and the second shows it again.
      std::vector<double> values;
      expectBack(
          "settings set", [&] { values = table->setValues(row.setFile); },
          [&] { table->showSetValues(row.setFile, values); });
    }
  }
}

// Values typed into cells reach the sequence when the calculation runs, while the method pop-up
// writes it as soon as an item is chosen. The found list is empty, which is enough for the
// settings to be passed on.
TEST_F(TonvelSettings, TheRiemannStepTakesThePanelsAndTheWeightCarriesThem) {
  cell("myPitchReferenceField")->setStringValue("62");
  matrix("myFunctionScaleMatrix")->cellAtRowColumn(0, 4)->setStringValue("2.5");
  // A switch's place in the sequence is row * 12 + column, so row 5 column 11 is locus 71, the
  // last one. Its neighbour 70 is checked below to show that no other switch went off by an index
  // one too low.
  matrix("myFunctionSwitchMatrix")->cellAtRowColumn(5, 11)->setState(0);
  choose("myMethodPopUpBtn", 2);
  EXPECT_EQ(sequence().method(), 2);
  cell("mySaveChordSeqSwitch")->setState(1);
  driver->setFoundPredicates(listPredicate("Note").get());
  driver->perform("doCalculate:", {Ref<Object>()});
  EXPECT_EQ(sequence().pitchReference(), 62);
  EXPECT_EQ(sequence().scaleValueAt(0, 4), 2.5);
  EXPECT_FALSE(sequence().useFunctionAtLocus(71));
  EXPECT_TRUE(sequence().useFunctionAtLocus(70));
  Weight* w = driver->weight();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->stringValueOfParameter("Pitch Reference"), "62");
  EXPECT_STREQ(w->stringValueOfParameter("Method"), "2");
  // The same object, not a copy: the weight refers to the driver's own sequence when the save
  // switch is on.
  EXPECT_EQ(w->parameterObject(), &sequence());
  EXPECT_NE(w->stringValueOfParameter("TonvelOmbretteDriver"), nullptr);

  // Reading a weight takes the keys it has and keeps the others.
  auto other = ns::make<Weight>();
  // This weight has a single key, so the pitch reference follows it and the method chosen above
  // stays.
  other->setParameterToStringValue("Pitch Reference", "55");
  prefs->perform("readWeightParametersFrom:", {other});
  EXPECT_EQ(cell("myPitchReferenceField")->stringValue(), "55");
  EXPECT_STREQ(prefs->stringValueOfParameter("Method"), "2");

  // The defaults of a panel come back into the sequence, and the panels and
  // the table show the sequence.
  driver->perform("resetRiemannDefaultValues:", {Ref<Object>()});
  EXPECT_EQ(matrix("myFunctionScaleMatrix")->cellAtRowColumn(0, 4)->stringValue(),
            ns::format("%.15g", ns::make<ChordSequence>()->scaleValueAt(0, 4)));
  EXPECT_EQ(matrix("myFunctionSwitchMatrix")->cellAtRowColumn(5, 11)->state(), 1);
  // The 55 read from the weight had reached the panel but not the sequence. Resetting the Riemann
  // values redraws the panels from the sequence, which still holds 62, and the pitch reference is
  // not among the values reset.
  EXPECT_EQ(cell("myPitchReferenceField")->stringValue(), "62");
  EXPECT_STREQ(prefs->stringValueOfParameter("Pitch Reference"), "62");
}

TEST_F(TonvelSettings, AWeightFileBringsBackItsSettingsAndItsChordSequence) {
  auto found = listPredicate("Note");
  for (auto [e, h] : {std::pair{0.0, 60.0}, {0.0, 64.0}, {1.0, 67.0}, {2.0, 62.0}})
    found->addValue(note(e, h).get());
  driver->setFoundPredicates(found.get());
  // With this on, the weight holds the chord sequence, so the saved file can give it back when
  // loaded.
  cell("mySaveChordSeqSwitch")->setState(1);
  cell("myLocalLevelField")->setStringValue("12");
  driver->perform("doCalculate:", {Ref<Object>()});
  // Holds the old sequence alive after the driver lets it go. Its count is read later, and the
  // address comparison means something only while the object still exists.
  const Ref<ChordSequence> calculated(&sequence());
  panels.saveAnswers.push_back(folder / "settings.weight");
  ASSERT_NE(driver->perform("saveWeightAs:", {Ref<Object>()}), nullptr);

  // A weight of another plug-in, which the framework refuses.
  driver->weight()->setOmbretteName("Other");
  // The name is changed just for this save and put back afterwards, so that the second file is
  // refused while the driver's own weight stays usable.
  panels.saveAnswers.push_back(folder / "other.weight");
  ASSERT_NE(driver->perform("saveWeightAs:", {Ref<Object>()}), nullptr);
  driver->weight()->setOmbretteName("Tonvel");

  // Both controls now differ from the saved file, and the load must treat them differently: the
  // local level returns to the file's 12, whereas the distance of 2 set here is applied to the
  // loaded sequence.
  cell("myLocalLevelField")->setStringValue("3");
  auto* distance = ns::as<ns::Cell>(driver->perform("distanceTextField").get());
  distance->setStringValue("2");
  driver->perform("distanceSliderAction:", {Ref<Object>(distance)});
  panels.openAnswers.push_back(folder / "settings.weight");
  ASSERT_NE(driver->perform("loadWeight:", {Ref<Object>()}), nullptr);
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_EQ(cell("myLocalLevelField")->stringValue(), "12");
  EXPECT_STREQ(prefs->stringValueOfParameter("Local Level"), "12");
  // The driver took the sequence the file holds, with the distance and the
  // path method the controls show, and without a Viterbi context.
  EXPECT_NE(&sequence(), calculated.get());
  EXPECT_EQ(sequence().count(), calculated->count());
  EXPECT_EQ(sequence().localLevel(), 12);
  EXPECT_EQ(sequence().distanceFactor(), 2);
  EXPECT_EQ(sequence().calcBestPathSelector(), ChordSequence::defaultBestPathSelector);
  EXPECT_EQ(sequence().viterbiContext(), nullptr);

  // A refused file leaves the weight and the analysis alone.
  const Ref<ChordSequence> loaded(&sequence());
  // Held so that the comparisons after the refused load are with objects that still exist.
  const Ref<Weight> weight(driver->weight());
  panels.openAnswers.push_back(folder / "other.weight");
  driver->perform("loadWeight:", {Ref<Object>()});
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].message, "Can't load this type of weight");
  EXPECT_EQ(&sequence(), loaded.get());
  EXPECT_EQ(driver->weight(), weight.get());
}

TEST_F(TonvelSettings, WithDurationsAHeldNoteSoundsInTheNextChord) {
  for (int withDurations : {0, 1}) {
    SCOPED_TRACE(withDurations);
    auto found = listPredicate("Note");
    // The first note starts at 0 and lasts 2, so it is still sounding when the second starts at 1.
    // The chord at 1 then has two pitches with durations on, and with durations off just the note
    // that starts there.
    for (auto [e, h, d] : {std::tuple{0.0, 60.0, 2.0}, {1.0, 64.0, 1.0}})
      found->addValue(
          listPredicate("Note", {valuePredicate("E", e).get(), valuePredicate("H", h).get(),
                                 valuePredicate("D", d).get()})
              .get());
    driver->setFoundPredicates(found.get());
    cell("myDurationSwitch")->setState(withDurations);
    driver->perform("doMakeChordSequence:", {Ref<Object>()});
    ASSERT_EQ(sequence().count(), 2);
    EXPECT_EQ(sequence().chordAt(1)->pitchCount(), 1 + withDurations);
  }
}

TEST_F(TonvelSettings, TheViterbiMethodSwitchesTheCardinalityFieldsOff) {
  // An empty selector belongs to the method that uses the two cardinality fields; the Viterbi
  // method names a selector and switches both fields off.
  struct Case {
    int tag;
    bool fieldsOn;
    std::string selector;
  };
  for (const Case& c :
       {Case{1, true, ""}, Case{2, false, ChordSequence::defaultBestPathSelector}}) {
    choose("calcBestPathMethodPopUpButton", c.tag);
    EXPECT_EQ(sequence().calcBestPathSelector(), c.selector) << c.tag;
    for (const char* name : {"myCausalCardField", "myFinalCardField"})
      EXPECT_EQ(cell(name)->control()->isEnabled(), c.fieldsOn) << name << " " << c.tag;
  }
}

TEST_F(TonvelSettings, SummationFormulaThreeTakesOnlyABlock) {
  ns::Dictionary* blocks = sequence().scriptBlocks();
  // An empty text drops the block and still selects the formula.
  blocks->setObjectForKey(ns::String::with("stale"), "ChordSummationFormulaBlock:");
  choose("summationFormulaNumberPopUpButton", 3);
  EXPECT_EQ(sequence().summationFormulaNumber, 3);
  EXPECT_EQ(blocks->objectForKey("ChordSummationFormulaBlock:"), nullptr);
  EXPECT_TRUE(panels.alerts.empty());

  // Without an interpreter a text gives no block: the formula before stays.
  choose("summationFormulaNumberPopUpButton", 1);
  // Moves away from formula 3 first, so that a refused choice can be told from one that had no
  // effect.
  EXPECT_EQ(sequence().summationFormulaNumber, 1);
  cell("summationFormulaNumberTextField")->setStringValue("return function(v) return v end");
  choose("summationFormulaNumberPopUpButton", 3);
  EXPECT_EQ(sequence().summationFormulaNumber, 1);
  // The pop-up has to go back as well, or it would show a formula the sequence does not use.
  EXPECT_EQ(selectedTag("summationFormulaNumberPopUpButton"), 1);
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].title, "TonvelOmbrette Theory Settings Error");
  EXPECT_EQ(panels.alerts[0].message,
            "Change Block text and reselect 'Script Block' in PopUpButton. Error description: "
            "There is no script interpreter");
  EXPECT_EQ(panels.alerts[0].buttons, std::vector<std::string>{"OK"});
}

// The types a set of the default panels holds.
std::string typesOf(int reals, int integers) {
  // Reals come before integers, one letter for each value: typesOf(4, 1) is "ddddi".
  return std::string(static_cast<std::size_t>(reals), 'd') +
         std::string(static_cast<std::size_t>(integers), 'i');
}

struct SetCase {
  const char* type;
  int reals, integers;
  std::vector<std::string> controls;  // in the order the set holds them
};
// Counts are written as sums that follow the controls. RieSet has 4 fields, 72 scale cells and 9
// distances, 85 reals in all, then 72 switches and the method, 73 integers.
const SetCase setCases[] = {
    {"TonSet", 4 + 14, 0, {"myModeDistanceMatrix", "myTonalityDistanceMatrix"}},
    {"RieSet",
     4 + 72 + 9,
     72 + 1,
     {"myPitchReferenceField", "mySemitoneUnitField", "myLocalLevelField", "myGlobalLevelField",
      "myFunctionScaleMatrix", "myModelessFunctionDistanceMatrix", "myFunctionSwitchMatrix",
      "myMethodPopUpBtn"}},
    {"NollSet", 8 * 7, 0, {"myNollProfileMatrix"}},
};

TEST_F(TonvelSettings, SetsGoRoundTripWithTheirValuesInOrder) {
  // Each value differs from what scribble writes later: the switch is off where scribble turns it
  // on, and the method is 3 where scribble picks 4.
  cell("myPitchReferenceField")->setStringValue("61.5");
  matrix("myFunctionScaleMatrix")->cellAtRowColumn(1, 3)->setStringValue("0.125");
  matrix("myFunctionSwitchMatrix")->cellAtRowColumn(2, 2)->setState(0);
  matrix("myTonalityDistanceMatrix")->cellAtRowColumn(1, 6)->setStringValue("-2");
  matrix("myNollProfileMatrix")->cellAtRowColumn(7, 0)->setStringValue("1e-07");
  choose("myMethodPopUpBtn", 3);
  for (const SetCase& c : setCases) {
    SCOPED_TRACE(c.type);
    const std::string name = std::string("a.") + c.type;
    const std::vector<std::string> saved = panelValues(c.controls);
    panels.saveAnswers.push_back(folder / name);
    ASSERT_NE(prefs->perform("saveSetType:", {ns::String::with(c.type)}), nullptr);
    EXPECT_EQ(panels.saves.back().requiredFileType, c.type);

    // Exactly these values, and nothing after them.
    const auto data = ns::Data::with(folder.read(name));
    const std::vector<double> values =
        ValueSequenceArchive::decode(*data, typesOf(c.reals, c.integers));
    // Asking for one integer more than the set holds must fail, which shows that the data ends
    // where expected.
    EXPECT_THROW(ValueSequenceArchive::decode(*data, typesOf(c.reals, c.integers) + "i"),
                 ns::Exception);
    if (std::string(c.type) == "RieSet") {
      // Places in the flat list: the scale cell at row 1 column 3 follows the 4 fields and one row
      // of 12, so it is at 19. The switch at row 2 column 2 follows all 85 reals and two rows, at
      // 111. The method closes the list.
      EXPECT_EQ(values[0], 61.5);
      EXPECT_EQ(values[4 + 12 + 3], 0.125);
      EXPECT_EQ(values[85 + 2 * 12 + 2], 0);
      EXPECT_EQ(values.back(), 3);
    }

    scribble(c.controls);
    ASSERT_NE(panelValues(c.controls), saved);
    panels.openAnswers.push_back(folder / name);
    ASSERT_NE(prefs->perform("loadSetType:", {ns::String::with(c.type)}), nullptr);
    EXPECT_EQ(panels.opens.back().fileTypes, std::vector<std::string>{c.type});
    EXPECT_EQ(panelValues(c.controls), saved);
  }
  // Cancelled panels answer none.
  EXPECT_EQ(prefs->perform("loadSetType:", {ns::String::with("NollSet")}), nullptr);
  // No file answers are queued any more, so both panels count as cancelled.
  EXPECT_EQ(prefs->perform("saveSetType:", {ns::String::with("NollSet")}), nullptr);
}

TEST_F(TonvelSettings, AShortOrMistypedSetIsRefusedWithNoCellChanged) {
  struct Case {
    const char* type;
    std::string bytes;
  };
  // One value short of the 18 the set needs. The first 17 can be read, so a loader that filled
  // cells while reading would already have changed some; the whole set has to be decoded before a
  // cell is touched.
  std::vector<double> tooFew(4 + 14 - 1, 1.0);
  std::vector<double> rieValues(85 + 73, 1.0);
  const auto bytesOf = [](const Ref<ns::Data>& d) {
    return std::string(reinterpret_cast<const char*>(d->bytes().data()), d->bytes().size());
  };
  const Case cases[] = {
      {"TonSet", bytesOf(ValueSequenceArchive::encode(typesOf(17, 0), tooFew))},
      // Reals where the switches' integers belong.
      {"RieSet", bytesOf(ValueSequenceArchive::encode(typesOf(85 + 73, 0), rieValues))},
      {"NollSet", "no archive at all"},
      {"NollSet", ""},
  };
  // Taken from all the controls, so a refused set that changed a panel outside its own would be
  // noticed too.
  const std::vector<std::string> before = panelValues();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    folder.write("bad.set", c.bytes);
    panels.openAnswers.push_back(folder / "bad.set");
    // The exception is expected, and its reason must give the place in the data; returning
    // normally is the failure.
    try {
      prefs->perform("loadSetType:", {ns::String::with(c.type)});
      ADD_FAILURE() << "read";
    } catch (const ns::Exception& e) {
      EXPECT_NE(e.reason().find("byte offset"), std::string::npos) << e.reason();
    }
    EXPECT_EQ(panelValues(), before);
  }
}

TEST_F(TonvelSettings, TheMatricesFollowTheSpacesCounts) {
  auto names = [](std::initializer_list<const char*> list) {
    auto a = ns::Array::mutableArray();
    for (const char* n : list) a->addObject(ns::String::with(n));
    return a;
  };
  auto space = ns::Dictionary::mutableDictionary();
  space->setObjectForKey(names({"T", "D", "t", "d"}), "Functions");
  space->setObjectForKey(names({"C", "G", "D"}), "Tonalities");
  space->setObjectForKey(names({"T", "D"}), "ModelessFunctions");
  space->setObjectForKey(
      ns::Array::with({ns::Number::withInt(0), ns::Number::withInt(1), ns::Number::withInt(2)}),
      "TonvelGraphTonalityNumbers");
  driver->perform("setTonvelSpace:", {space});
  std::int64_t rows = 0, columns = 0;
  // The scale matrix takes its rows from the four functions but keeps twelve columns, while the
  // switch matrix has a column for each of the three tonalities. The mode matrix does not depend
  // on these lists.
  const std::tuple<const char*, std::int64_t, std::int64_t> sizes[] = {
      {"myFunctionScaleMatrix", 4, 12},
      {"myFunctionSwitchMatrix", 4, 3},
      {"myModelessFunctionDistanceMatrix", 2, 2},
      {"myModeDistanceMatrix", 2, 2},
  };
  for (auto [name, r, c] : sizes) {
    matrix(name)->getNumberOfRowsColumns(&rows, &columns);
    EXPECT_EQ(rows, r) << name;
    EXPECT_EQ(columns, c) << name;
  }
  // The row titles are a matrix of their own, in the scroll view beside the cells. Row 3 shows the
  // fourth function name of the space, "d".
  auto* titles = ns::as<ns::Matrix>(
      ns::as<ns::ScrollView>(
          tqTitledScrollView(*matrix("myFunctionSwitchMatrix"))->verticalTitleView())
          ->documentView());
  ASSERT_NE(titles, nullptr);
  EXPECT_EQ(titles->cellAtRowColumn(3, 0)->stringValue(), "d");
  // Every loop keeps to the cells the matrices have, and a set holds them.
  driver->perform("doCalculateRiemannLogic:", {Ref<Object>()});
  panels.saveAnswers.push_back(folder / "small.RieSet");
  ASSERT_NE(prefs->perform("saveSetType:", {ns::String::with("RieSet")}), nullptr);
  const auto data = ns::Data::with(folder.read("small.RieSet"));
  // With the smaller space the set shrinks too: 4 fields, 4 * 12 scale cells and 2 * 2 distances
  // make 56 reals, and 4 * 3 switches and the method make 13 integers.
  EXPECT_NO_THROW(ValueSequenceArchive::decode(*data, typesOf(4 + 48 + 4, 12 + 1)));
  // The Riemann defaults bring the standard counts back, and the panels follow.
  driver->perform("resetRiemannDefaultValues:", {Ref<Object>()});
  matrix("myFunctionSwitchMatrix")->getNumberOfRowsColumns(&rows, &columns);
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(columns, 12);
  // Titles keep step with the cells.
  EXPECT_EQ(titles->numberOfRows(), 6);
  // The named space is gone, so the sixth row's title is its row number.
  EXPECT_EQ(titles->cellAtRowColumn(5, 0)->stringValue(), "5");
}

TEST_F(TonvelSettings, TheSpacePanelRemembersItsAnswerAndReportsAFailedScript) {
  ns::UserDefaults* defaults = ns::UserDefaults::standardUserDefaults();
  const std::string file = folder / "space.tonvelSpace";
  folder.write("space.tonvelSpace", "return 1");
  // Read beforehand because the check below is on the difference, whatever number of beeps came
  // earlier.
  const std::uint64_t beeps = ns::beepCount();
  panels.openAnswers.push_back(file);
  send("loadNewSpace:");
  ASSERT_FALSE(panels.opens.empty());
  EXPECT_EQ(panels.opens.back().fileTypes, (std::vector<std::string>{"tonvelSpace", "lua"}));
  // No interpreter runs the file.
  EXPECT_EQ(cell("tonvelFileNameTextField")->stringValue(), "Error");
  EXPECT_EQ(ns::beepCount(), beeps + 1);
  // The chosen path is remembered even though its script failed, so the next panel can open there.
  EXPECT_EQ(defaults->stringForKey("TonvelOmbretteSpaceStandardDirectory")->str(), file);

  // With no answer queued this panel is cancelled. It still opens at the remembered path, but
  // cancelling then removes the stored entry, and the third call falls back to the standard
  // folder.
  send("loadNewSpace:");
  EXPECT_EQ(panels.opens.back().directory, file);
  EXPECT_EQ(defaults->objectForKey("TonvelOmbretteSpaceStandardDirectory"), nullptr);
  send("loadNewSpace:");
  EXPECT_EQ(
      panels.opens.back().directory,
      ns::expandingTilde("~/Library/Application Support/Ombrino/TonvelOmbrette/TonvelSpaces"));
}

}  // namespace
