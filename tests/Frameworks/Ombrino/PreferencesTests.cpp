// Typed parameters, the preferences file and the folder settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Frameworks/Ombrino/OmbrinoPreferences.h"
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
