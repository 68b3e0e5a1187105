// Typed parameters, matrix texts, the preferences file with its panels, and
// the folder settings.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Frameworks/Ombrino/OmbrinoPreferences.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/UserDefaults.h"
#include "tests/Frameworks/Ombrino/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class PreferencesFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("prefs-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    ns::UserDefaults::setConfigurationFolder(dir_.string());
    ns::UserDefaults::setProcessArguments({});
    ns::UserDefaults::resetStandardUserDefaults();
  }
  void TearDown() override {
    ns::UserDefaults::resetStandardUserDefaults();
    ns::UserDefaults::setConfigurationFolder("");
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(PreferencesFiles, TypedValuesRoundTripThroughAFile) {
  auto p = ns::make<Preferences>();
  p->setParameterToIntValue("Count", 7);
  p->setParameterToDoubleValue("Scale", 0.25);
  p->setParameterToBoolValue("On", true);
  p->setParameterToStringValue(nullptr, "ignored");
  EXPECT_STREQ(p->stringValueOfParameter("On"), "TRUE");
  std::string path = (dir_ / "a.prefs").string();
  ASSERT_EQ(p->writePrefsToFile(path.c_str()), p.get());

  auto q = ns::make<Preferences>();
  ASSERT_EQ(q->readPrefsFromFile(path.c_str()), q.get());
  EXPECT_EQ(q->intValueOfParameter("Count"), 7);
  EXPECT_DOUBLE_EQ(q->doubleValueOfParameter("Scale"), 0.25);
  EXPECT_TRUE(q->boolValueOfParameter("On"));
  EXPECT_EQ(q->stringValueOfParameter("Missing"), nullptr);
}

TEST_F(PreferencesFiles, AFailedReadKeepsTheTable) {
  auto p = ns::make<Preferences>();
  p->setParameterToStringValue("Kept", "yes");
  std::string bad = (dir_ / "bad.prefs").string();
  std::ofstream(bad) << "{ unterminated";
  EXPECT_EQ(p->readPrefsFromFile(bad.c_str()), nullptr);
  EXPECT_EQ(p->readPrefsFromFile((dir_ / "none.prefs").string().c_str()), nullptr);
  EXPECT_STREQ(p->stringValueOfParameter("Kept"), "yes");
}

TEST_F(PreferencesFiles, SortedLines) {
  auto p = ns::make<Preferences>();
  p->setParameterToStringValue("b", "2");
  p->setParameterToStringValue("a", "1");
  auto text = ns::String::mutableWith("");
  p->appendPrefsToString(text);
  EXPECT_NE(text->str().back(), '\n');
  EXPECT_LT(text->str().find("a = 1"), text->str().find("b = 2"));
}

TEST_F(PreferencesFiles, FolderDefaultsResetAndTildes) {
  auto p = ns::make<OmbrinoPreferences>();
  p->makePanel();
  p->awakeFromNib();
  EXPECT_FALSE(p->useFile());
  EXPECT_EQ(p->filetype(), "OmbrinoPrefs");
  EXPECT_EQ(p->ombretteDirectory(), ns::Bundle::mainBundle().builtInPlugInsPath());
  EXPECT_EQ(p->weightDirectory(), "~/Library/Ombrino/Weights");
  p->field(OmbrinoPreferences::Stemma)->setText("/somewhere");
  p->ok(nullptr);
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey("StemmaDir")->str(),
            "/somewhere");
  // Reset shows what is stored, and the defaults where nothing is.
  p->field(OmbrinoPreferences::Stemma)->setText("typed");
  p->field(OmbrinoPreferences::Weight)->setText("typed");
  p->reset(nullptr);
  EXPECT_EQ(p->stemmaDirectory(), "/somewhere");
  EXPECT_EQ(p->weightDirectory(), "~/Library/Ombrino/Weights");

  auto d = ns::make<Distributor>();
  GlobalDistributorScope scope(d);
  d->setPreferences(p);
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  EXPECT_EQ(d->weightDirectory(), home + "/Library/Ombrino/Weights");
  EXPECT_EQ(OmbrinoPreferences::expandingTilde("~other/x"), "~other/x");
}

TEST_F(PreferencesFiles, ThePanelClosesOnOkKeepingAndOnCancelAndEscapeDropping) {
  auto p = ns::make<OmbrinoPreferences>();
  p->makePanel();
  p->awakeFromNib();
  const struct {
    const char* how;  // a button's title, or the key
    const char* typed;
  } cases[] = {{"OK", "/kept"}, {"Cancel", "/dropped"}, {"Escape", "/dropped too"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    p->showPrefsPanel(nullptr);
    ASSERT_TRUE(p->panel()->isVisible());
    p->field(OmbrinoPreferences::Stemma)->setText(c.typed);
    if (std::string(c.how) == "Escape") {
      QTest::keyClick(p->panel()->widget(), Qt::Key_Escape);
    } else {
      QPushButton* button = nullptr;
      for (auto* b : p->panel()->widget()->findChildren<QPushButton*>())
        if (b->text() == c.how) button = b;
      ASSERT_TRUE(button);
      button->click();
    }
    EXPECT_FALSE(p->panel()->isVisible());
    EXPECT_EQ(p->stemmaDirectory(), "/kept");
    EXPECT_EQ(p->field(OmbrinoPreferences::Stemma)->text(), "/kept");
  }
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->stringForKey("StemmaDir")->str(), "/kept");
}

TEST_F(PreferencesFiles, FolderChoiceGoesIntoTheFieldOnly) {
  auto p = ns::make<OmbrinoPreferences>();
  p->makePanel();
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  panels.openAnswers.push_back(std::string("/chosen"));
  p->getWeightDirectory(nullptr);
  ASSERT_EQ(panels.opens.size(), 1u);
  EXPECT_EQ(panels.opens[0].title, "Locate Weight Directory");
  EXPECT_TRUE(panels.opens[0].canChooseDirectories);
  EXPECT_EQ(p->weightDirectory(), "/chosen");
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->objectForKey("WeightDir"), nullptr);
}

}  // namespace

// A MathMatrix as the coordinator's library finds it: by name, through its
// operations "rows", "columns", "numberAt::" and "setDoubleValue:at::".
class MathMatrix : public ns::Object {
  NS_CLASS(MathMatrix)
 public:
  std::int32_t rowCount = 1, columnCount = 3;
  std::vector<double> values = std::vector<double>(3, 0.0);
  std::uint32_t rows() const { return static_cast<std::uint32_t>(rowCount); }
  std::uint32_t columns() const { return static_cast<std::uint32_t>(columnCount); }
  ns::Ref<ns::Number> numberAt(std::int32_t r, std::int32_t c) const {
    return ns::Number::withDouble(values[static_cast<std::size_t>((r - 1) * columnCount + c - 1)]);
  }
  void setDoubleValueAt(double v, std::int32_t r, std::int32_t c) {
    values[static_cast<std::size_t>((r - 1) * columnCount + c - 1)] = v;
  }
};

NS_REGISTER_CLASS_WITH(MathMatrix, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "rows", &MathMatrix::rows);
  NS_OPERATION(c, "columns", &MathMatrix::columns);
  NS_OPERATION(c, "numberAt::", &MathMatrix::numberAt);
  NS_OPERATION(c, "setDoubleValue:at::", &MathMatrix::setDoubleValueAt);
})

namespace {

std::string realText(double v) {
  auto c = ns::make<StringConverter>();
  c->setDoubleValue(v);
  return c->UTF8String();
}

TEST(PreferencesMatrix, MathMatricesAsTextAndBack) {
  auto p = ns::make<Preferences>();
  auto m = ns::make<MathMatrix>();
  m->values = {1, 2.5, 3};
  p->setParameterToMatrix("M", m);
  EXPECT_EQ(std::string(p->stringValueOfParameter("M")),
            "{" + realText(1) + ", " + realText(2.5) + ", " + realText(3) + ", }");
  auto back = ns::make<MathMatrix>();
  p->getParameterForMatrix("M", back);
  EXPECT_EQ(back->values, (std::vector<double>{1, 2.5, 3}));
  // Rows are not marked: a 3 x 1 matrix reads the same entries.
  auto column = ns::make<MathMatrix>();
  column->rowCount = 3;
  column->columnCount = 1;
  p->getParameterForMatrix("M", column);
  EXPECT_EQ(column->values, (std::vector<double>{1, 2.5, 3}));
  // Missing entries give 0.
  p->setParameterToStringValue("M", "{7, }");
  p->getParameterForMatrix("M", back);
  EXPECT_EQ(back->values, (std::vector<double>{7, 0, 0}));
  // Other objects are no matrices.
  p->setParameterToMatrix("N", ns::String::with("{1, }"));
  EXPECT_EQ(p->stringValueOfParameter("N"), nullptr);
}

TEST(PreferencesMatrix, CellMatricesAsTextAndBack) {
  auto p = ns::make<Preferences>();
  auto boxes = ns::make<ns::Matrix>(1, 2, ns::Matrix::CellKind::CheckBox);
  boxes->cellAtRowColumn(0, 0)->setState(1);
  p->setParameterToMatrix("Boxes", boxes);
  EXPECT_STREQ(p->stringValueOfParameter("Boxes"), "{TRUE, FALSE, }");
  p->setParameterToStringValue("Boxes", "{FALSE, TRUE, }");
  p->getParameterForMatrix("Boxes", boxes);
  EXPECT_EQ(boxes->cellAtRowColumn(0, 0)->state(), 0);
  EXPECT_EQ(boxes->cellAtRowColumn(0, 1)->state(), 1);

  auto texts = ns::make<ns::Matrix>(2, 1, ns::Matrix::CellKind::TextField);
  texts->cellAtRowColumn(0, 0)->setStringValue("a");
  texts->cellAtRowColumn(1, 0)->setStringValue("b");
  p->setParameterToMatrix("Texts", texts);
  EXPECT_STREQ(p->stringValueOfParameter("Texts"), "{a, b, }");
  p->setParameterToStringValue("Texts", "{x, }");
  p->getParameterForMatrix("Texts", texts);
  EXPECT_EQ(texts->cellAtRowColumn(0, 0)->stringValue(), "x");
  EXPECT_EQ(texts->cellAtRowColumn(1, 0)->stringValue(), "");
}

TEST(PreferencesSetUp, PanelAndOwnerAreSetOnce) {
  auto p = ns::make<Preferences>();
  p->setPanel(ns::String::with("no window"));
  EXPECT_EQ(p->panel(), nullptr);
  auto first = ns::make<ns::Window>(), second = ns::make<ns::Window>();
  p->setPanel(first);
  p->setPanel(second);
  EXPECT_EQ(p->panel(), first.get());
  auto a = ns::make<ns::Window>(), b = ns::make<ns::Window>();
  p->setOwner(a);
  p->setOwner(b);
  EXPECT_EQ(p->owner(), a.get());
  EXPECT_EQ(p->filetype(), "prefs");
  EXPECT_EQ(p->filename(), "");
}

TEST_F(PreferencesFiles, OpenPanelStartsWhereTheFileIsAndCancelKeepsIt) {
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  auto p = ns::make<Preferences>();
  EXPECT_EQ(p->readPrefsFromFile(nullptr), nullptr);
  ASSERT_EQ(panels.opens.size(), 1u);
  EXPECT_EQ(panels.opens[0].title, "Open Preferences");
  EXPECT_TRUE(panels.opens[0].treatsPackagesAsDirectories);
  EXPECT_EQ(panels.opens[0].fileTypes, std::vector<std::string>{"prefs"});
  EXPECT_EQ(panels.opens[0].directory, std::string(std::getenv("HOME") ? std::getenv("HOME") : "") +
                                           "/Library/" + p->ownerName());

  p->setFilename("/some/where/a.prefs");
  panels.openAnswers = {(dir_ / "missing.prefs").string()};
  EXPECT_EQ(p->openPrefsFile(nullptr), nullptr);
  EXPECT_EQ(panels.opens[1].directory, "/some/where/");
  EXPECT_EQ(p->filename(), "/some/where/a.prefs");
  EXPECT_FALSE(p->useFile());
}

TEST_F(PreferencesFiles, SavingChoosesAFileAndAFailedWriteForgetsIt) {
  ScriptedPanels panels;
  ns::ScopedPanelService use(panels);
  auto p = ns::make<Preferences>();
  p->setParameterToIntValue("Count", 3);
  std::string chosen = (dir_ / "saved.prefs").string();
  panels.saveAnswers = {chosen};
  EXPECT_EQ(p->savePrefsFile(nullptr), p.get());  // no file yet: the save panel
  ASSERT_EQ(panels.saves.size(), 1u);
  EXPECT_EQ(panels.saves[0].requiredFileType, "prefs");
  EXPECT_EQ(p->filename(), chosen);
  EXPECT_TRUE(p->useFile());
  auto q = ns::make<Preferences>();
  ASSERT_EQ(q->readPrefsFromFile(chosen.c_str()), q.get());
  EXPECT_EQ(q->intValueOfParameter("Count"), 3);

  p->setFilename((dir_ / "no" / "such" / "folder.prefs").string().c_str());
  EXPECT_EQ(p->savePrefsFile(nullptr), nullptr);
  EXPECT_EQ(p->filename(), "");
}

TEST_F(PreferencesFiles, AFileOfItsTypeInTheClassBundleReplacesTheUserDefaults) {
  auto bundle = ns::Bundle::bundleWithPath(TQ_TEST_BUNDLES "/PrefsOwner.bundle");
  ASSERT_TRUE(bundle && bundle->load()) << (bundle ? bundle->loadError() : "no bundle");
  ns::Class* cls = ns::Class::named("TestBundlePreferences");
  ASSERT_NE(cls, nullptr);
  auto p = ns::as<Preferences>(cls->instantiate());
  std::string file = bundle->pathForResource("Owner", "TestPrefs");
  std::string original;
  {
    std::ifstream in(file);
    original.assign(std::istreambuf_iterator<char>(in), {});
  }
  p->awakeFromNib();
  EXPECT_TRUE(p->useFile());
  EXPECT_EQ(p->filename(), file);
  EXPECT_STREQ(p->stringValueOfParameter("Origin"), "bundle file");

  // ok: writes back to the file, not to the user defaults.
  p->setParameterToStringValue("Written", "yes");
  p->ok(nullptr);
  auto q = ns::make<Preferences>();
  ASSERT_EQ(q->readPrefsFromFile(file.c_str()), q.get());
  EXPECT_STREQ(q->stringValueOfParameter("Written"), "yes");
  EXPECT_EQ(ns::UserDefaults::standardUserDefaults()->objectForKey("Written"), nullptr);
  std::ofstream(file) << original;
}

}  // namespace
