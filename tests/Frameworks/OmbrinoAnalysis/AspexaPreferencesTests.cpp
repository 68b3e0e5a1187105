// The mark-shaping preferences: keys and defaults from the start, names to
// indexes, the panels' cells by tag (percent, the fermata delay, the
// tolerance, refused cells), and files taken whole or not at all.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Frameworks/OmbrinoAnalysis/AspexaPreferences.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/PrivateDefaults.h"

namespace {

using ns::Ref;
using P = AspexaPreferences;
namespace fs = std::filesystem;

// A matrix of one column whose cells carry the tags 0 to n - 1.
Ref<ns::Matrix> tagged(std::int64_t n,
                       ns::Matrix::CellKind kind = ns::Matrix::CellKind::TextField) {
  auto m = ns::make<ns::Matrix>(n, 1, kind);
  for (std::int64_t i = 0; i < n; ++i) m->cellAtRowColumn(i, 0)->setTag(i);
  return m;
}

// Preferences with every panel matrix, as the layouts connect them.
struct Panels {
  Panels() {
    for (int g = 0; g < P::GroupCount; ++g) {
      const auto group = static_cast<P::Group>(g);
      prefs->setValueMatrix(group, tagged(P::countOf(group)).get());
      prefs->setNameMatrix(group, tagged(P::countOf(group)).get());
    }
    prefs->setAbsDynSlideMatrix(sliders.get());
    prefs->setRelDynToleranceField(tolerance.get());
  }
  ns::Cell* value(P::Group g, std::int64_t i) const {
    return prefs->valueMatrix(g)->cellWithTag(i);
  }
  ns::Cell* name(P::Group g, std::int64_t i) const { return prefs->nameMatrix(g)->cellWithTag(i); }

  Ref<P> prefs = ns::make<P>();
  Ref<ns::Matrix> sliders = [] {
    auto m = tagged(19, ns::Matrix::CellKind::Slider);
    for (std::int64_t i = 0; i < 19; ++i)
      static_cast<QSlider*>(m->cellWithTag(i)->control())->setRange(0, 127);
    return m;
  }();
  Ref<ns::Cell> tolerance = ns::make<ns::Cell>(new QLineEdit);
};

class AspexaPrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("axprefs-" + std::to_string(::getpid()));
    fs::create_directories(dir / "Resources");
  }
  void TearDown() override {
    ns::Bundle::setMainBundle(nullptr);
    fs::remove_all(dir);
  }
  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = dir / name;
    std::ofstream(path) << text;
    return path.string();
  }
  static std::string plist(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
           "</dict></plist>\n";
  }

  PrivateDefaults defaults;
  ScriptedPanels panels;
  ns::ScopedPanelService scope{panels};
  fs::path dir;
  std::vector<std::string> log;
  ns::log::ScopedSink sink{[this](ns::log::Level, std::string_view m) { log.emplace_back(m); }};
};

TEST_F(AspexaPrefs, EveryDefaultIsInTheTableFromTheStart) {
  auto p = ns::make<P>();
  EXPECT_EQ(p->filetype(), "AXPrefs");
  EXPECT_DOUBLE_EQ(p->absDynValueAt(0), 1);
  EXPECT_DOUBLE_EQ(p->absDynValueAt(9), 64);
  EXPECT_DOUBLE_EQ(p->absDynValueAt(18), 127);
  EXPECT_DOUBLE_EQ(p->relDynValueAt(1), 0.625);
  EXPECT_DOUBLE_EQ(p->relDynValueAt(2), 1.6);
  EXPECT_DOUBLE_EQ(p->relTpoValueAt(1), 0.8);
  EXPECT_DOUBLE_EQ(p->relTpoValueAt(6), 0.05);
  EXPECT_DOUBLE_EQ(p->artiValueAt(0), 0.2);
  EXPECT_DOUBLE_EQ(p->artiValueAt(4), 1.5);
  EXPECT_DOUBLE_EQ(p->relDynTolerance(), 10);
  EXPECT_DOUBLE_EQ(p->relTpoValueAt(7), 0);
  EXPECT_DOUBLE_EQ(p->absDynValueAt(-1), 0);
  p->parameterTable()->removeObjectForKey(ns::String::with("Staccato Value").get());
  EXPECT_DOUBLE_EQ(p->artiValueAt(1), 0);  // a missing key reads 0
}

TEST_F(AspexaPrefs, KeyMakersAnswerTheirOwnTextsAndTheEmptyTextOutside) {
  auto p = ns::make<P>();
  const char* first = p->absDynParaValueNameAt(0);
  EXPECT_STREQ(p->absDynParaValueNameAt(18), "Absolute Dynamics Value 19");
  EXPECT_STREQ(first, "Absolute Dynamics Value 1");  // still valid after another call
  EXPECT_STREQ(p->absDynParaNameNameAt(8), "Absolute Dynamics Name 9");
  EXPECT_STREQ(p->relDynParaValueNameAt(0), "Molto Diminuendo Value");
  EXPECT_STREQ(p->relDynParaNameNameAt(3), "Molto Crescendo Name");
  EXPECT_STREQ(p->relTpoParaValueNameAt(6), "Fermata Delay Value");
  EXPECT_STREQ(p->relTpoParaNameNameAt(5), "Fermata Shift Name");
  EXPECT_STREQ(p->artiParaValueNameAt(2), "Non Legato Value");
  EXPECT_STREQ(p->artiParaNameNameAt(4), "Molto Legato Name");
  for (const char* outside :
       {p->absDynParaValueNameAt(19), p->absDynParaNameNameAt(-1), p->relDynParaValueNameAt(4),
        p->relTpoParaValueNameAt(7), p->relTpoParaNameNameAt(-1), p->artiParaNameNameAt(5)})
    EXPECT_STREQ(outside, "");
}

TEST_F(AspexaPrefs, NamesFindTheirFirstIndexExactly) {
  auto p = ns::make<P>();
  EXPECT_EQ(p->indexOfAbsDynName("p"), 8);
  EXPECT_EQ(p->indexOfAbsDynName("mf"), 9);
  EXPECT_EQ(p->indexOfAbsDynName("crescendo"), P::notFound);
  EXPECT_EQ(p->indexOfAbsDynName(nullptr), P::notFound);
  EXPECT_EQ(p->indexOfRelDynName("crescendo"), 2);
  EXPECT_EQ(p->indexOfRelDynName("Crescendo"), P::notFound);
  EXPECT_EQ(p->indexOfRelTpoName("fermata"), 4);
  EXPECT_EQ(p->indexOfArtiName("staccato"), 1);
  p->setParameterToStringValue("Absolute Dynamics Name 12", "p");  // a second "p"
  EXPECT_EQ(p->indexOfAbsDynName("p"), 8);
  p->parameterTable()->removeObjectForKey(ns::String::with("Legato Name").get());
  EXPECT_EQ(p->indexOfArtiName(""), 3);  // a missing name is the empty text
}

TEST_F(AspexaPrefs, StartWithoutAFileShowsAndCollectsTheDefaults) {
  Panels ui;
  ui.prefs->awakeFromNib();
  EXPECT_FALSE(ui.prefs->useFile());
  EXPECT_EQ(ui.value(P::AbsDyn, 9)->stringValue(), "64");
  EXPECT_EQ(ui.sliders->cellWithTag(9)->realValue(), 64);
  EXPECT_EQ(ui.value(P::RelDyn, 1)->stringValue(), "62.5");
  EXPECT_EQ(ui.value(P::RelTpo, 6)->stringValue(), "5");
  EXPECT_EQ(ui.value(P::Arti, 0)->stringValue(), "20");
  EXPECT_EQ(ui.tolerance->stringValue(), "10");
  EXPECT_EQ(ui.name(P::AbsDyn, 8)->stringValue(), "p");
  EXPECT_EQ(ui.name(P::RelTpo, 5)->stringValue(), "");  // the layout's text
  EXPECT_STREQ(ui.prefs->stringValueOfParameter("Fermata Shift Name"), "");
  EXPECT_DOUBLE_EQ(ui.prefs->artiValueAt(0), 0.2);
}

TEST_F(AspexaPrefs, CellsAreTakenUnderTheirRulesAndOthersShownBack) {
  Panels ui;
  ui.prefs->awakeFromNib();
  struct Case {
    P::Group group;
    std::int64_t index;  // -1: the tolerance field
    const char* typed;
    double stored;
    const char* shownAfter;  // the cell after displaying
  };
  const Case cases[] = {
      {P::RelTpo, 6, "60", 0.499999, "49.9999"},  // a delay of 50 or more
      {P::RelTpo, 6, "-3", 0, "0"},               // a negative delay
      {P::RelTpo, 6, "20", 0.2, "20"},
      {P::RelDyn, -1, "-5", 5, "5"},  // the tolerance's absolute value
      {P::RelDyn, 2, "180", 1.8, "180"},
      {P::AbsDyn, 3, "33.5", 33.5, "33.5"},
      {P::Arti, 1, " 70 ", 0.7, "70"},
  };
  for (const Case& c : cases) {
    ns::Cell* cell = c.index < 0 ? ui.tolerance.get() : ui.value(c.group, c.index);
    cell->setStringValue(c.typed);
    ui.prefs->collectGroup(c.group);
    const double stored =
        c.index < 0 ? ui.prefs->relDynTolerance() : ui.prefs->valueAt(c.group, c.index);
    EXPECT_DOUBLE_EQ(stored, c.stored) << c.typed;
    ui.prefs->displayPrefs();
    EXPECT_EQ(cell->stringValue(), c.shownAfter) << c.typed;
  }
  EXPECT_EQ(ui.sliders->cellWithTag(3)->realValue(), 34);  // the slider follows, rounded

  // No number, not finite, or out of the group's range: stored value back, a beep.
  const Case refused[] = {
      {P::RelTpo, 1, "fast", 0.8, "80"}, {P::RelTpo, 0, "0", 0.5, "50"},
      {P::RelDyn, 0, "-1", 0.5, "50"},   {P::AbsDyn, 0, "nan", 1, "1"},
      {P::Arti, 2, "1e999", 0.8, "80"},  {P::RelDyn, -1, "", 5, "5"},
  };
  for (const Case& c : refused) {
    ns::Cell* cell = c.index < 0 ? ui.tolerance.get() : ui.value(c.group, c.index);
    const auto beeps = ns::beepCount();
    cell->setStringValue(c.typed);
    ui.prefs->collectGroup(c.group);
    const double stored =
        c.index < 0 ? ui.prefs->relDynTolerance() : ui.prefs->valueAt(c.group, c.index);
    EXPECT_DOUBLE_EQ(stored, c.stored) << c.typed;
    EXPECT_EQ(cell->stringValue(), c.shownAfter) << c.typed;
    EXPECT_EQ(ns::beepCount(), beeps + 1) << c.typed;
  }
}

TEST_F(AspexaPrefs, ResetPutsTheDefaultsInTheCellsAndTheTableFollowsAtCollect) {
  Panels ui;
  ui.prefs->awakeFromNib();
  ui.value(P::RelTpo, 1)->setStringValue("90");
  ui.name(P::RelTpo, 1)->setStringValue("rit.");
  ui.prefs->collectGroup(P::RelTpo);
  ASSERT_EQ(ui.prefs->indexOfRelTpoName("rit."), 1);
  ui.prefs->resetRelTpoPrefValues(nullptr);
  ui.prefs->resetRelTpoPrefNames(nullptr);
  EXPECT_EQ(ui.value(P::RelTpo, 1)->stringValue(), "80");
  EXPECT_DOUBLE_EQ(ui.prefs->relTpoValueAt(1), 0.9);  // not yet
  ui.prefs->takeRelTpoValueFrom(nullptr);
  EXPECT_DOUBLE_EQ(ui.prefs->relTpoValueAt(1), 0.8);
  EXPECT_EQ(ui.prefs->indexOfRelTpoName("ritardando"), 1);

  auto text = ns::make<ns::TextView>();
  ui.prefs->setPrefText(text.get());
  ui.value(P::Arti, 4)->setStringValue("175");
  ui.prefs->showPrefs(nullptr);  // collects first
  EXPECT_NE(text->string().find("\"Molto Legato Value\" = 1.75;"), std::string::npos)
      << text->string();
}

TEST_F(AspexaPrefs, AbsentMatricesAreNeitherCollectedNorShown) {
  auto p = ns::make<P>();
  auto arti = tagged(5);
  p->collectPrefs();  // nothing to read: the defaults stay
  EXPECT_DOUBLE_EQ(p->artiValueAt(0), 0.2);
  p->setValueMatrix(P::Arti, arti.get());
  p->displayGroup(P::Arti);  // a section loaded later shows the table
  EXPECT_EQ(arti->cellWithTag(0)->stringValue(), "20");
}

TEST_F(AspexaPrefs, AGoodFileIsTakenAndKeysItLacksKeepTheirValues) {
  Panels ui;
  ui.prefs->awakeFromNib();
  const std::string good =
      write("good.AXPrefs", plist("<key>Crescendo Value</key><string>1.9</string>"
                                  "<key>Absolute Dynamics Name 9</key><string>piano</string>"));
  panels.openAnswers.push_back(good);
  ASSERT_EQ(ui.prefs->openPrefsFile(nullptr), ui.prefs.get());
  EXPECT_TRUE(ui.prefs->useFile());
  EXPECT_EQ(ui.prefs->filename(), good);
  EXPECT_DOUBLE_EQ(ui.prefs->relDynValueAt(2), 1.9);
  EXPECT_EQ(ui.value(P::RelDyn, 2)->stringValue(), "190");
  EXPECT_EQ(ui.prefs->indexOfAbsDynName("piano"), 8);
  EXPECT_DOUBLE_EQ(ui.prefs->relDynValueAt(3), 2);  // not in the file
}

TEST_F(AspexaPrefs, AFileThatBreaksARuleChangesNothingAndNamesTheKey) {
  Panels ui;
  ui.prefs->awakeFromNib();
  struct Case {
    const char* file;
    std::string text;
    const char* named;
  };
  const Case cases[] = {
      {"nan.AXPrefs", plist("<key>Legato Value</key><string>nan</string>"), "Legato Value"},
      {"huge.AXPrefs", plist("<key>Crescendo Value</key><string>1e999</string>"),
       "Crescendo Value"},
      {"zero.AXPrefs", plist("<key>Ritardando Value</key><string>0</string>"), "Ritardando Value"},
      {"delay.AXPrefs", plist("<key>Fermata Delay Value</key><string>0.6</string>"),
       "Fermata Delay Value"},
      {"negative.AXPrefs",
       plist("<key>Staccato Name</key><string>stacc.</string>"
             "<key>Relative Dynamics Tolerance Value</key><string>-2</string>"),
       "Relative Dynamics Tolerance Value"},
      {"text.AXPrefs", plist("<key>Absolute Dynamics Value 3</key><string>loud</string>"),
       "Absolute Dynamics Value 3"},
      {"garbage.AXPrefs", "garbage \x01\x02 {", nullptr},
      {"array.AXPrefs", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>", nullptr},
  };
  for (const Case& c : cases) {
    const std::string path = write(c.file, c.text);
    panels.openAnswers.push_back(path);
    try {
      ui.prefs->openPrefsFile(nullptr);
      ADD_FAILURE() << c.file << " was taken";
    } catch (const ns::Exception& e) {
      EXPECT_NE(e.reason().find(path), std::string::npos) << e.reason();
      if (c.named) {
        EXPECT_NE(e.reason().find(c.named), std::string::npos) << e.reason();
      }
    }
    EXPECT_FALSE(ui.prefs->useFile()) << c.file;
    EXPECT_EQ(ui.prefs->filename(), "") << c.file;
    EXPECT_DOUBLE_EQ(ui.prefs->relDynTolerance(), 10) << c.file;
    EXPECT_EQ(ui.prefs->indexOfArtiName("staccato"), 1) << c.file;
  }
}

TEST_F(AspexaPrefs, AResourceFileIsUsedAtStartAndARefusedOneLogged) {
  // A linked library's resources are the program's.
  write("Info.plist", plist(""));
  write("Resources/Marks.AXPrefs", plist("<key>Staccato Value</key><string>0.5</string>"));
  ns::Bundle::setMainBundle(ns::Bundle::bundleWithPath(dir.string()));
  {
    Panels ui;
    ui.prefs->awakeFromNib();
    EXPECT_TRUE(ui.prefs->useFile());
    EXPECT_DOUBLE_EQ(ui.prefs->artiValueAt(1), 0.5);
    EXPECT_EQ(ui.value(P::Arti, 1)->stringValue(), "50");
    EXPECT_EQ(ui.value(P::Arti, 0)->stringValue(), "20");  // shown from the table
  }
  write("Resources/Marks.AXPrefs", plist("<key>Staccato Value</key><string>-1</string>"));
  Panels ui;
  log.clear();
  ui.prefs->awakeFromNib();
  EXPECT_FALSE(ui.prefs->useFile());
  EXPECT_EQ(ui.prefs->filename(), "");
  EXPECT_DOUBLE_EQ(ui.prefs->artiValueAt(1), 0.6);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("Staccato Value"), std::string::npos) << log[0];
}

}  // namespace
