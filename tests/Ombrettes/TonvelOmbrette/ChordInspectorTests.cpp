// The chord inspector, loaded by the inspector driver from the layout the
// plug-in registers: the chord's fields, its level matrix in grey and its
// third streams; and the chord a selection in the chord browser shows.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <tuple>

#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/CLocale.h"
#include "tests/Frameworks/OmbrinoAnalysis/HarmonicTestSupport.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"
#include "tests/Ombrettes/TonvelOmbrette/TonvelFixture.h"

namespace {

using ns::Ref;

// The streams are calculated here because the tests show chords that have gone through no
// analysis. The owner may be null, which gives a chord outside any sequence.
Ref<Chord> chordWithStreams(ChordSequence* owner, std::initializer_list<double> pitches,
                            double onset = 0) {
  auto c = chordOf(owner, pitches, onset);
  c->calcThirdStreamList();
  return c;
}

// How a text cell looks.
struct Look {
  // The text as the widget displays it, not the cell's own string value.
  std::string text;
  double white;  // the background's whiteness
  double alpha;  // 0: no background
  bool whiteText;
  bool bordered;
};

// Reads the widget behind the cell, so the tests see what is really displayed and not what the
// cell was told. A null cell, or one whose control is not a line edit, answers whiteness and alpha
// -1, which no real colour has; the comparisons then fail instead of crashing.
Look lookOf(ns::Cell* cell) {
  auto* edit = qobject_cast<QLineEdit*>(cell ? cell->control() : nullptr);
  if (!edit) return {"<no cell>", -1, -1, false, false};
  const QColor base = edit->palette().color(QPalette::Base);
  return {edit->text().toStdString(), base.redF(), base.alphaF(),
          edit->palette().color(QPalette::Text) == QColor(Qt::white), edit->hasFrame()};
}

class ChordInspectorTest : public TonvelFixture {
 protected:
  // The plug-in is loaded first, then the coordinator creates the inspector the tests work with. A
  // failed assertion in here keeps the test body from running, so the bodies use both pointers
  // unchecked.
  void SetUp() override {
    TonvelFixture::SetUp();
    driver = loadTonvel();
    ASSERT_NE(driver, nullptr);
    coordinator->createOwnInspector(nullptr);
    inspectorDriver = ns::as<ObjectInspectorDriver>(coordinator->globalInspector());
    ASSERT_NE(inspectorDriver, nullptr);
  }
  // Selects the chord in the inspector and answers the inspector shown.
  GenericObjectInspector* show(Chord* chord) {
    // The driver chooses the inspector for the object's class, so the inspector is asked for only
    // after the selection is set.
    inspectorDriver->setSelectedObject(chord);
    return inspectorDriver->objectInspector();
  }
  // The inspector keeps its outlets.
  ns::Matrix* matrix(const char* name) {
    return ns::as<ns::Matrix>(inspectorDriver->objectInspector()->perform(name).get());
  }
  // Performs the outlet's name as a message and reads the cell that comes back. The local
  // reference holds the answer while its string is read; an answer that is no cell gives a text no
  // expectation matches.
  std::string field(const char* name) {
    const Ref<ns::Object> found = inspectorDriver->objectInspector()->perform(name);
    auto* cell = ns::as<ns::Cell>(found.get());
    return cell ? cell->stringValue() : "<no field>";
  }
  // The index counts from 0, whereas the number field shows it counted from 1.
  void displayStream(std::int32_t n) {
    inspectorDriver->objectInspector()->perform("displayThirdStreamAt:", {ns::Number::withInt(n)});
  }

  OmbretteDriver* driver = nullptr;
  ObjectInspectorDriver* inspectorDriver = nullptr;
  // GoogleTest builds a fresh fixture for each test, so no space or chord set on this sequence
  // reaches another test. It is not the plug-in's own sequence, which the last test relies on.
  Ref<ChordSequence> sequence = ns::make<ChordSequence>();
};

TEST_F(ChordInspectorTest, ShowsOnsetPitchesPitchClassesAndLocus) {
  auto chord = chordWithStreams(sequence, {60, 64, 67}, 2);
  GenericObjectInspector* inspector = show(chord);
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(inspector->className(), "ChordInspector");
  EXPECT_EQ(inspector->patient(), chord.get());
  EXPECT_EQ(field("onsetField"), "2");
  // The expected text comes from the chord itself, so a wrong format could pass on both sides. The
  // next expectation therefore pins the start of the text literally.
  EXPECT_EQ(field("pitchCountField"),
            "3: " + chord->pitchListStringWithPitchFormatDelimiterAsInt("%1.1f", " ", false));
  EXPECT_EQ(field("pitchCountField").rfind("3: 60.0", 0), 0u);
  std::vector<int> checked;
  // The pitch-class switches are recognised by their tag. Pitches 60, 64 and 67 leave 0, 4 and 7
  // modulo 12, so exactly those tags must be checked.
  for (auto* b : inspectorDriver->inspectorPanel()->widget()->findChildren<QAbstractButton*>())
    if (b->property("tag").isValid() && b->isChecked())
      checked.push_back(b->property("tag").toInt());
  // The order in which the child widgets are found follows the widget tree, not the tags.
  std::sort(checked.begin(), checked.end());
  EXPECT_EQ(checked, (std::vector<int>{0, 4, 7}));

  // A chord with a best-path locus names it; one without is outside any
  // harmonic context, and so is a chord of no sequence.
  chord->setLocusOfPathToIndex(0, 13);
  // The chord is already the patient and changed behind the inspector's back, so it has to be
  // displayed again before the field is read.
  inspector->displayPatient(nullptr);
  EXPECT_EQ(field("bestPathLocusField"), *chord->bestLocusName());
  auto fresh = chordWithStreams(sequence, {62});
  show(fresh);
  EXPECT_EQ(field("bestPathLocusField"), "Out of harmonic context");
  // With no sequence to ask for functions, tonalities or a path, the inspector must still show the
  // chord: the locus field has its text and the level matrix stays white.
  auto alone = chordWithStreams(nullptr, {62});
  show(alone);
  EXPECT_EQ(field("bestPathLocusField"), "Out of harmonic context");
  EXPECT_EQ(lookOf(matrix("riemannMatrix")->cellAtRowColumn(0, 0)).white, 1.0);
}

TEST_F(ChordInspectorTest, TheLevelMatrixIsTitledByTheSpacesFunctionsAndTonalities) {
  auto chord = chordWithStreams(sequence, {60, 64, 67});
  show(chord);
  TQTitledScrollView* view = tqTitledScrollView(*matrix("riemannMatrix"));
  // The titles sit in matrices of their own beside the level matrix: one column for the functions,
  // one row for the tonalities. Each title is followed by a blank, hence the blank at the end of
  // the expected strings.
  auto titles = [&](bool rows) {
    auto* wrapper =
        ns::as<ns::ScrollView>(rows ? view->verticalTitleView() : view->horizontalTitleView());
    auto* m = ns::as<ns::Matrix>(wrapper->documentView());
    std::string joined;
    for (std::int64_t i = 0; i < (rows ? m->numberOfRows() : m->numberOfColumns()); ++i)
      joined += (rows ? m->cellAtRowColumn(i, 0) : m->cellAtRowColumn(0, i))->stringValue() + " ";
    return joined;
  };
  EXPECT_EQ(titles(true), "T D S t d s ");
  EXPECT_EQ(titles(false), "C C# D D# E F F# G G# A A# B ");

  auto names = [](const char* prefix, int n) {
    auto a = ns::Array::mutableArray();
    for (int i = 0; i < n; ++i) a->addObject(ns::String::with(prefix + std::to_string(i)));
    return a;
  };
  // This space has six functions and twelve tonalities like the default one, so the matrix keeps
  // its size and only the titles can differ.
  auto space = ns::Dictionary::mutableDictionary();
  space->setObjectForKey(names("f", 6), ns::String::with("Functions"));
  space->setObjectForKey(names("k", 12), ns::String::with("Tonalities"));
  sequence->setTonvelSpace(space);
  // The space changed while the chord stayed selected; the chord is invalidated and the inspector
  // updated before the titles are read a second time.
  chord->invalidate();
  inspectorDriver->update();
  EXPECT_EQ(titles(true), "f0 f1 f2 f3 f4 f5 ");
  EXPECT_EQ(titles(false), "k0 k1 k2 k3 k4 k5 k6 k7 k8 k9 k10 k11 ");
}

// The whiteness is 1 - level / highest level, so the greys are relative to the chord shown and not
// to a fixed scale. When every level is 0 there is no highest level to divide by, and the cells
// stay white.
TEST_F(ChordInspectorTest, LevelsAreGreysFromWhiteAtZeroToBlackAtTheHighest) {
  struct Cell {
    int function, tonality;
    double level;
  };
  struct Shown {
    int function, tonality;
    double white;
    bool whiteText;
  };
  struct Case {
    const char* name;
    std::vector<Cell> levels;
    std::vector<Shown> shown;  // every other cell white with black text
  };
  // In the last case the highest level is 2: 1.4 gives 1 - 0.7 = 0.3 and white text, 1.2 gives 1 -
  // 0.6 = 0.4 and black text, and 1.64872 gives 1 - 0.82436 = 0.17564. The two levels 1.4 and 1.2
  // lie on either side of the third where the text changes colour.
  const Case cases[] = {
      {"all levels 0", {}, {}},
      {"0, 0.5 and 1",
       {{0, 1, 0.5}, {0, 2, 1}},
       {{0, 0, 1, false}, {0, 1, 0.5, false}, {0, 2, 0, true}}},
      {"white text only below a third",
       {{2, 3, 2}, {4, 5, 1.4}, {5, 6, 1.2}, {1, 1, 1.64872}},
       {{2, 3, 0, true}, {4, 5, 0.3, true}, {5, 6, 0.4, false}, {1, 1, 0.17564, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new chord for each case, so that no level of the case before is left in it.
    auto chord = chordWithStreams(sequence, {60, 64, 67});
    for (const Cell& l : c.levels)
      chord->setLevelAtFunctionAndTonality(l.level, l.function, l.tonality);
    show(chord);
    ns::Matrix* levels = matrix("riemannMatrix");
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->numberOfRows(), 6);
    ASSERT_EQ(levels->numberOfColumns(), 12);
    for (int f = 0; f < 6; ++f)
      for (int t = 0; t < 12; ++t) {
        // Cells the case does not list are expected white with black text, which also catches a
        // level drawn in the wrong row or column.
        Shown expected{f, t, 1, false};
        for (const Shown& s : c.shown)
          if (s.function == f && s.tonality == t) expected = s;
        const Look look = lookOf(levels->cellAtRowColumn(f, t));
        // The palette's colour holds rounded channels, so the grey is compared with a tolerance.
        EXPECT_NEAR(look.white, expected.white, 1e-3) << f << " " << t;
        EXPECT_EQ(look.alpha, 1.0) << f << " " << t;
        EXPECT_EQ(look.whiteText, expected.whiteText) << f << " " << t;
        // The cell's text is the level itself with four significant digits, not its share of the
        // highest: 1.64872 reads 1.649.
        EXPECT_EQ(look.text, ns::format("%.4g", chord->levelAtFunctionAndTonality(f, t)));
      }
  }
}

TEST_F(ChordInspectorTest, AThirdStreamShowsItsThirdsAndTheNamesOfItsPitchClasses) {
  // C, G and B lie on two chains of three thirds from C: C E G B and C Eb G B.
  auto chord = chordWithStreams(sequence, {60, 67, 71});
  show(chord);
  ns::Array* streams = chord->thirdStreamList();
  ASSERT_EQ(streams->count(), 2u);
  EXPECT_EQ(field("thirdStreamCountField"), "2");
  std::int32_t index = -1;
  for (std::uint64_t i = 0; i < streams->count(); ++i) {
    auto* s = ns::as<ThirdStream>(streams->objectAtIndex(i));
    // A set bit stands for a major third and a clear one for a minor third. C E G B goes up by 4,
    // 3 and 4 semitones, which is 101 read from either end; the other chain, 3 4 4, has a
    // different pattern. Searching by pattern keeps the test free of the order of the streams.
    if (s->length() == 3 && s->thirdBitList() == 0b101) index = std::int32_t(i);
  }
  ASSERT_GE(index, 0);
  displayStream(index);
  EXPECT_EQ(field("thirdStreamNumField"), std::to_string(index + 1));
  ns::Matrix* thirds = matrix("thirdStreamMatrix");
  ns::Matrix* names = matrix("thirdStreamNamesMatrix");
  ASSERT_TRUE(thirds && names);
  // A chain of n thirds joins n + 1 pitch classes, so the matrix of names has one column more than
  // that of the thirds. Here three thirds go with four names.
  ASSERT_EQ(thirds->numberOfColumns(), 11);
  ASSERT_EQ(names->numberOfColumns(), 12);
  const char* third[] = {"4", "3", "4"};
  for (int i = 0; i < 11; ++i) {
    // Cells past the end of the chain lose both their text and their frame, so a short stream does
    // not look like a long one with empty thirds.
    const Look look = lookOf(thirds->cellAtRowColumn(0, i));
    EXPECT_EQ(look.text, i < 3 ? third[i] : "") << i;
    EXPECT_EQ(look.bordered, i < 3) << i;
  }
  // E is not in the chord: white; the others on dark grey.
  const std::tuple<const char*, double> name[] = {
      {"C", 1 / 3.0}, {"E", 1}, {"G", 1 / 3.0}, {"B", 1 / 3.0}};
  for (int i = 0; i < 12; ++i) {
    const Look look = lookOf(names->cellAtRowColumn(0, i));
    if (i < 4) {
      EXPECT_EQ(look.text, std::get<0>(name[i])) << i;
      EXPECT_NEAR(look.white, std::get<1>(name[i]), 1e-3) << i;
      EXPECT_EQ(look.alpha, 1.0) << i;
    } else {
      // Unused name cells have no background at all. That tells them from a white one such as E,
      // which belongs to the chain but not to the chord.
      EXPECT_EQ(look.text, "") << i;
      EXPECT_EQ(look.alpha, 0.0) << i;
    }
  }

  // A chord without streams shows none.
  auto silent = chordWithStreams(sequence, {});
  // The two matrices still held C and the third 4 from the stream before. Showing a chord without
  // streams has to clear them, and the number field falls to 0 instead of naming a first stream.
  show(silent);
  EXPECT_EQ(field("thirdStreamCountField"), "0");
  EXPECT_EQ(field("thirdStreamNumField"), "0");
  EXPECT_EQ(lookOf(names->cellAtRowColumn(0, 0)).text, "");
  EXPECT_FALSE(lookOf(thirds->cellAtRowColumn(0, 0)).bordered);
}

TEST_F(ChordInspectorTest, TheNextButtonCyclesThroughTheThirdStreams) {
  // The augmented triad lies on three chains of two major thirds.
  auto chord = chordWithStreams(sequence, {60, 64, 68});
  show(chord);
  ASSERT_EQ(field("thirdStreamCountField"), "3");
  // Selecting a chord shows its first stream without any click.
  EXPECT_EQ(field("thirdStreamNumField"), "1");
  QPushButton* next = nullptr;
  for (auto* b : inspectorDriver->inspectorPanel()->widget()->findChildren<QPushButton*>())
    if (b->text() == "Next") next = b;
  ASSERT_NE(next, nullptr);
  // Three clicks from stream 1 pass 2 and 3 and come back to 1; the fourth shows that the cycle
  // goes on after the wrap.
  for (const char* shown : {"2", "3", "1", "2"}) {
    next->click();
    EXPECT_EQ(field("thirdStreamNumField"), shown);
  }
  // Any index is taken mod the stream count.
  displayStream(-1);
  EXPECT_EQ(field("thirdStreamNumField"), "3");
}

TEST_F(ChordInspectorTest, SelectingAChordInTheBrowserShowsItInTheGlobalInspector) {
  // Two notes at onset 0 and two at onset 1 make two chords, so row 1 of the browser is the chord
  // at onset 1.
  auto found = listPredicate("Note");
  for (auto [e, h] : std::vector<std::pair<double, double>>{{0, 60}, {0, 64}, {1, 62}, {1, 67}})
    found->addValue(note(e, h).get());
  driver->setFoundPredicates(found.get());
  driver->perform("doMakeChordSequence:", {Ref<ns::Object>()});
  auto* browser = ns::as<ns::Browser>(driver->perform("browser").get());
  ASSERT_NE(browser, nullptr);
  browser->userSelectsRowInColumn(1, 0);
  // This is the plug-in's own sequence, made from the found notes, and not the fixture's.
  auto* chords = ns::as<ChordSequence>(driver->perform("chordSequence").get());
  ASSERT_NE(chords, nullptr);
  GenericObjectInspector* inspector = inspectorDriver->objectInspector();
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(inspector->className(), "ChordInspector");
  EXPECT_EQ(inspector->patient(), chords->chordAt(1));
  EXPECT_EQ(field("onsetField"), "1");
  // The Riemann logic redisplays the chord with its levels.
  auto levelsShown = [&] {
    ns::Matrix* levels = matrix("riemannMatrix");
    for (int f = 0; f < 6; ++f)
      for (int t = 0; t < 12; ++t)
        if (levels->cellAtRowColumn(f, t)->stringValue() != "0") return true;
    return false;
  };
  // Step 1 only gathers the notes into chords, so the levels are still 0 here. Without this check
  // the expectation after the Riemann logic would prove nothing.
  EXPECT_FALSE(levelsShown());
  driver->perform("doCalculateRiemannLogic:", {Ref<ns::Object>()});
  EXPECT_TRUE(levelsShown());
  // Clearing the selection takes the chord out of the inspector, but leaves
  // a chord of another sequence there.
  driver->perform("updateFieldsWithBrowser:", {Ref<ns::Object>()});
  EXPECT_EQ(inspectorDriver->patient(), nullptr);
  // The chord belongs to the fixture's sequence, not to the plug-in's. The plug-in may take back
  // only a chord of its own, or it would empty an inspector that something else has filled.
  auto other = chordWithStreams(sequence.get(), {60, 64, 67});
  show(other.get());
  driver->perform("updateFieldsWithBrowser:", {Ref<ns::Object>()});
  EXPECT_EQ(inspectorDriver->patient(), other.get());
}

}  // namespace
