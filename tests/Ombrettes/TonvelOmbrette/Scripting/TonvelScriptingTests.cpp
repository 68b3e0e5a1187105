// The harmonic plug-in's theory settings with the script interpreter in the
// process: a harmonic-space file run from the space panel installs its
// space, and the summation formula's script block must answer a block of one
// argument.
#include <gtest/gtest.h>

#include "Frameworks/Ombrino/Preferences.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/ScriptingViews/ScriptInterpreterView.h"
#include "tests/Ombrettes/TonvelOmbrette/TonvelFixture.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

using ns::Object;
using ns::Ref;

// Works on the theory settings through the outlets of the preferences object, as a user would
// through the panel. The driver is loaded only after the interpreter's class is known to be
// registered.
class TonvelScripting : public TonvelFixture {
 protected:
  void SetUp() override {
    // The driver finds the console's library by name.
    ASSERT_EQ(ns::Class::named("ScriptInterpreterView"),
              &ns::script::ScriptInterpreterView::staticClass());
    TonvelFixture::SetUp();
    driver = loadTonvel();
    ASSERT_NE(driver, nullptr);
    prefs = driver->perform("preferences");
    ASSERT_NE(prefs, nullptr);
    // The dictionary maps outlet names to controls and is held for the whole test, since the
    // lookups below go through it.
    outlets = ns::as<ns::Dictionary>(prefs->perform("outlets").get());
    ASSERT_NE(outlets, nullptr);
  }
  template <class T>
  T* outlet(const char* name) const {
    // Null when the name is absent or the control is of another type; the tests use the answer
    // unchecked.
    return ns::as<T>(outlets->objectForKey(name));
  }
  ChordSequence& sequence() const {
    return *ns::as<ChordSequence>(driver->perform("chordSequence").get());
  }
  // Looks the item up by its tag, which is the formula's number, because its place in the menu
  // need not be the same. Nothing is chosen when no item has the tag.
  void chooseFormula(std::int64_t tag) const {
    auto* p = outlet<ns::PopUpButton>("summationFormulaNumberPopUpButton");
    for (std::size_t i = 0; i < p->numberOfItems(); ++i)
      if (p->itemAtIndex(i)->tag() == tag) return p->choose(i);
  }

  OmbretteDriver* driver = nullptr;
  Ref<Object> prefs;
  Ref<ns::Dictionary> outlets;
  TemporaryFolder folder;
};

TEST_F(TonvelScripting, AHarmonicSpaceFileInstallsItsSpace) {
  // The script reaches the plug-in as ombretteDriver, and the underscore in setTonvelSpace_ stands
  // for the colon of the message. The graph's numbers and titles are three each, to agree with the
  // three tonalities.
  folder.write("three.tonvelSpace", R"(
    local path = ...
    ombretteDriver:setTonvelSpace_({
      Functions = {"T", "D", "S", "t", "d", "s"},
      Tonalities = {"C", "G", "F"},
      TonvelGraphTonalityNumbers = {0, 1, 2},
      TonvelGraphTonalities = {"C", "G", "F"},
    })
  )");
  // The answer to the file panel has to be queued before the message that opens it.
  panels.openAnswers.push_back(folder / "three.tonvelSpace");
  prefs->perform("loadNewSpace:", {Ref<Object>()});
  EXPECT_EQ(sequence().tonalityCount(), 3);
  EXPECT_EQ(outlet<ns::Cell>("tonvelFileNameTextField")->stringValue(), "three.tonvelSpace");
  // The switch matrix has a column for each tonality, so the new space must have reached the panel
  // as well as the sequence.
  EXPECT_EQ(outlet<ns::Matrix>("myFunctionSwitchMatrix")->numberOfColumns(), 3);
  ASSERT_FALSE(panels.alerts.empty());
  EXPECT_EQ(panels.alerts.front().title, "Deprecation Warning");
}

TEST_F(TonvelScripting, TheSummationFormulaTakesABlockOfOneArgumentOnly) {
  struct Case {
    const char* text;
    int formula;              // after the choice, from formula 1
    const char* description;  // of the alert, or none
  };
  const Case cases[] = {
      {"return function(v) return 2 * v end", 3, nullptr},
      {"return function(a, b) return a end", 1, "Block does not have exactly one argument"},
      {"return 5", 1, "The return value is not a block of the script interpreter"},
      {"error('no formula here')", 1, "no formula here"},
  };
  const std::string prefix =
      "Change Block text and reselect 'Script Block' in PopUpButton. Error description: ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case starts from formula 1 with no stored block and no alerts. Otherwise the block of
    // the first case could hide a refusal in the next ones.
    chooseFormula(1);
    sequence().scriptBlocks()->removeAllObjects();
    panels.alerts.clear();
    // The text has to be in place first: choosing formula 3 is what runs it.
    outlet<ns::Cell>("summationFormulaNumberTextField")->setStringValue(c.text);
    chooseFormula(3);
    EXPECT_EQ(sequence().summationFormulaNumber, c.formula);
    auto* block = sequence().scriptBlockForKey("ChordSummationFormulaBlock:");
    if (!c.description) {
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(block->numArgs(), 1);
      EXPECT_TRUE(panels.alerts.empty());
      continue;
    }
    // A refused script leaves no block behind, and the pop-up goes back to formula 1, so that the
    // panel and the sequence name the same formula.
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(outlet<ns::PopUpButton>("summationFormulaNumberPopUpButton")->selectedItem()->tag(),
              1);
    ASSERT_EQ(panels.alerts.size(), 1u);
    EXPECT_EQ(panels.alerts[0].title, "TonvelOmbrette Theory Settings Error");
    EXPECT_EQ(panels.alerts[0].message.rfind(prefix, 0), 0u) << panels.alerts[0].message;
    // The description is searched for anywhere in the message, since the interpreter puts the
    // position in the script before the text given to error.
    EXPECT_NE(panels.alerts[0].message.find(c.description), std::string::npos)
        << panels.alerts[0].message;
  }
}

}  // namespace
