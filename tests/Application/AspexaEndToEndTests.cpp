// The mark-shaping plug-in as the program runs it: a MIDI file opened as a
// document, marks added to its score, the built-in plug-in loaded for the
// document's coordinator and its window's buttons and menu pressed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Platform/AppKit/Menu.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

namespace {

using ns::Ref;
namespace fs = std::filesystem;

// A weight's event flattened for comparison: its coordinates 0 and 1, then its value.
struct Point {
  double e, h, w;
  bool operator==(const Point&) const = default;
};

std::vector<Point> pointsOf(const Weight& w) {
  std::vector<Point> p;
  for (std::uint32_t i = 0; i < w.count(); ++i) {
    const MatrixEvent* e = w.eventAt(i);
    p.push_back({e->doubleValueAtIndex(0), e->doubleValueAtIndex(1), e->doubleValue()});
  }
  return p;
}

void expectPoints(const Weight& w, const std::vector<Point>& want) {
  const auto got = pointsOf(w);
  // The size check must be fatal, since the loop indexes got by the size of want. It ends this
  // helper only, and the calling test goes on.
  ASSERT_EQ(got.size(), want.size()) << w.nameString();
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].e, want[i].e, 1e-9) << w.nameString() << " point " << i;
    EXPECT_NEAR(got[i].h, want[i].h, 1e-9) << w.nameString() << " point " << i;
    EXPECT_NEAR(got[i].w, want[i].w, 1e-9) << w.nameString() << " point " << i;
  }
}

Ref<GenericPredicate> value(const char* name, double v) {
  Ref<GenericPredicate> p = SimpleForm::valueForm()->makePredicate();
  p->setNameString(name);
  p->setDoubleValue(v);
  return p;
}

// A mark from the shared list form: its name, E and, when given, D.
Ref<CompoundPredicate> markPredicate(const char* name, double e, std::optional<double> d = {}) {
  auto m = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  m->setNameString(name);
  m->addValue(value("E", e).get());
  // Tests whether a D was given, not its value, so a D of 0 would still be added.
  if (d) m->addValue(value("D", *d).get());
  return m;
}

// One track: tempo 500000 us per beat (07 A1 20) at beat 0, notes 60, 62,
// 64 and 65 at beats 0, 1, 2 and 8, a text meta event at beat 5.
smf::Bytes score() {
  // Times are deltas in ticks, 96 to a beat. The first three notes end at tick 288; 192 more put
  // the text at 480, beat 5, and 288 more put the last note at 768, beat 8.
  smf::Track t;
  t.tempo(0, 0x07A120);
  t.event(0, {0x90, 60, 80}).event(96, {0x80, 60, 0});
  t.event(0, {0x90, 62, 80}).event(96, {0x80, 62, 0});
  t.event(0, {0x90, 64, 80}).event(96, {0x80, 64, 0});
  t.meta(192, 0x01, {'p'});
  t.event(288, {0x90, 65, 80}).event(96, {0x80, 65, 0});
  t.end();
  return smf::file(0, 96, {t});
}

class AspexaEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(TQ_STAGE));
    // The process id keeps runs side by side out of each other's folder; within one run TearDown
    // removes it before the next test.
    dir = fs::temp_directory_path() / ("aspexa-e2e-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const smf::Bytes bytes = score();
    // The stream is a temporary, closed at the end of this statement, so the file is whole before
    // the document opens it.
    std::ofstream(dir / "marks.mid", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    doc = ns::make<VudeDocument>();
    ASSERT_TRUE(doc->initWithContentsOfFileOfType((dir / "marks.mid").string(), "Midi"));
    coordinator = ns::as<Distributor>(doc->distributor());
    coordinator->setPrediBase(doc.get());
  }
  void TearDown() override {
    if (doc) doc->close();
    ns::Bundle::setMainBundle(nullptr);
    fs::remove_all(dir);
  }
  CompoundPredicate* part() {
    return ns::as<CompoundPredicate>(doc->predicateList()->getFirstPredicateOfNameString("Part 1"));
  }
  CompoundPredicate* noteAt(double e) {
    const Ref<ns::Array> notes = part()->getAllPredicatesOfNameString("Note");
    for (const auto& n : *notes) {
      auto* note = ns::as<CompoundPredicate>(n.get());
      // Comparing doubles for equality works because the score's onsets are whole beats.
      if (note->doubleValueOf("E") == e) return note;
    }
    return nullptr;
  }
  OmbretteDriver* load() {
    coordinator->newToolsFromLoadingBuiltIn("Aspexa.ombrette");
    return ns::as<OmbretteDriver>(coordinator->toolForKey("Aspexa_1"));
  }
  static void press(OmbretteDriver& driver, const char* title) {
    // The title must match as a whole. Only the first button with it is clicked, and finding none
    // fails the test.
    for (auto* b : driver.myWindow()->widget()->findChildren<QAbstractButton*>())
      if (b->text() == title) return b->click();
    ADD_FAILURE() << "no button " << title;
  }

  PrivateDefaults defaults;
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  fs::path dir;
  Ref<VudeDocument> doc;
  // Not owned: it comes from doc and is of use only while doc lives.
  Distributor* coordinator = nullptr;
};

TEST_F(AspexaEndToEnd, TheMarksOfAScoreBecomeItsFiveWeights) {
  OmbretteDriver* driver = load();
  ASSERT_NE(driver, nullptr);
  // The import alone gives no marks: the text "p" is a muted event.
  press(*driver, "Dynamics");
  // With no marks the button still leaves a weight, an empty one.
  ASSERT_NE(driver->weight(), nullptr);
  EXPECT_EQ(driver->weight()->count(), 0u);

  CompoundPredicate* p = part();
  ASSERT_NE(p, nullptr);
  p->addValue(markPredicate("p", 0).get());
  p->addValue(markPredicate("f", 8).get());
  p->addValue(markPredicate("crescendo", 2, 10).get());
  p->addValue(markPredicate("ritardando", 4, 2).get());
  Ref<GenericPredicate> art = SimpleForm::valueForm()->makePredicate();
  art->setNameString("Art");
  art->setStringValue(ns::String::with("staccato").get());
  noteAt(1)->addValue(art.get());
  noteAt(0)->addValue(value("AX", 0.25).get());
  noteAt(2)->addValue(value("AX", 0.75).get());

  press(*driver, "Dynamics");
  Weight* w = driver->weight();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(w->nameString(), "AX Dynamics");
  EXPECT_STREQ(w->ombretteName(), "Aspexa");
  // The p gives 57 at beat 0, held to beat 2 where the crescendo starts, and the f gives 71 at 8.
  // The crescendo would run to 2 + 10 = 12, but the f ends the list.
  expectPoints(*w, {{0, 0, 57}, {2, 0, 57}, {8, 0, 71}});
  EXPECT_EQ(driver->weightName()->text().toStdString(), "AX Dynamics");
  EXPECT_TRUE(driver->weightName()->isEnabled());

  press(*driver, "Tempo");
  // 500000 microseconds a beat are 60000000 / 500000 = 120 beats a minute. The ritardando from 4
  // to 4 + 2 = 6 ends at 96, which is 0.8 of that. Two of the points lie before beat 0.
  expectPoints(*driver->weight(),
               {{-1, 0, 120}, {-0.0001, 0, 120}, {0, 0, 120}, {4, 0, 120}, {6, 0, 96}});
  EXPECT_STREQ(driver->weight()->ombretteName(), "Aspexa");

  press(*driver, "Articulation");
  // Every note gets a point at its onset and pitch; only the staccato one, at beat 1, falls below
  // 1.
  expectPoints(*driver->weight(), {{0, 60, 1}, {1, 62, 0.6}, {2, 64, 1}, {8, 65, 1}});

  press(*driver, "Custom 1D");
  EXPECT_STREQ(driver->weight()->nameString(), "AX Custom 1D");
  // Only the two notes given an AX count. Here the second coordinate reads 0, while the 2D weight
  // below keeps their pitches, 60 and 64.
  expectPoints(*driver->weight(), {{0, 0, 0.25}, {2, 0, 0.75}});
  press(*driver, "Custom 2D");
  EXPECT_STREQ(driver->weight()->nameString(), "AX Custom 2D");
  EXPECT_STREQ(driver->weight()->ombretteName(), "Aspexa");
  expectPoints(*driver->weight(), {{0, 60, 0.25}, {2, 64, 0.75}});
  EXPECT_TRUE(panels.alerts.empty());
  EXPECT_TRUE(driver->dataChanged());
}

TEST_F(AspexaEndToEnd, LoadPreferencesTakesAGoodFileAndRefusesGarbage) {
  OmbretteDriver* driver = load();
  ASSERT_NE(driver, nullptr);
  ns::MenuItem* item = driver->ombretteMenu()->itemWithTitle("Load Preferences");
  ASSERT_NE(item, nullptr);
  const fs::path good = dir / "loud.AXPrefs", bad = dir / "bad.AXPrefs";
  // The key counts from 1 and absDynValueAt: from 0, so value 9 is read back at index 8.
  std::ofstream(good) << "{\"Absolute Dynamics Value 9\" = \"60\"; }\n";
  // The escape ends at the g, which is no hex digit, so the file starts with byte 1 followed by
  // the whole word.
  std::ofstream(bad) << "\x01garbage";
  panels.openAnswers.push_back(good.string());
  EXPECT_TRUE(item->sendAction());
  const Ref<ns::Object> prefs = driver->perform("preferences");
  EXPECT_EQ(ns::as<ns::Number>(prefs->perform("absDynValueAt:", {ns::Number::withInt(8)}).get())
                ->doubleValue(),
            60);
  panels.openAnswers.push_back(bad.string());
  item->sendAction();
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_NE(panels.alerts[0].message.find(bad.string()), std::string::npos)
      << panels.alerts[0].message;
  // The refused file must leave the value of the good one in place, in the same preferences object
  // as before.
  EXPECT_EQ(ns::as<ns::Number>(prefs->perform("absDynValueAt:", {ns::Number::withInt(8)}).get())
                ->doubleValue(),
            60);
}

}  // namespace
