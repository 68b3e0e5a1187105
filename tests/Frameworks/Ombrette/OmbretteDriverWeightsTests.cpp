// A driver's weight: running names across documents, the name field, and
// weight files saved and loaded back through the panels, with garbage,
// foreign weights and failed saves that keep what the driver had.
#include <gtest/gtest.h>

#include <filesystem>

#include "Frameworks/Ombrette/Weight/WeightFile.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Paths.h"
#include "tests/Frameworks/Ombrette/DataDriverFixture.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace fs = std::filesystem;
using ns::Ref;

namespace {

// The panel service is declared after the panels it points to, so it ends first. Answers queued in
// the panels are used up one per panel; with none left, a panel counts as cancelled.
struct WeightFiles : DriverOnDocuments {
  ScriptedPanels panels;
  ns::ScopedPanelService scoped{panels};
  TemporaryFolder folder;
  Ref<PrediBaseDocument> a = document("A");

  // The body runs after the members are made, so document A exists when the driver is bound to it.
  // The driver starts with no weight and no weight file.
  WeightFiles() { driver->setPrediBase(a.get()); }

  std::string field() const { return nameField->text().toStdString(); }
  // Saves a weight of the plug-in, or of another, under the name.
  void saveForeign(const std::string& file, const char* creator, std::uint8_t space) {
    // Written straight to disk without the driver, so creator and space can be a pair the driver
    // would refuse on loading.
    auto w = ns::make<Weight>();
    w->setOmbretteName(creator);
    w->setSpaceTo(space);
    WeightFile::write(folder / file, &ns::Archiver::staticClass(), *w);
  }
};

}  // namespace

// Goes from A to B and back to A: each switch stores the weight in the document being left and
// takes up the one the next document holds.
TEST(OmbretteDriverWeights, NewWeightsCountOnAcrossDocuments) {
  DriverOnDocuments f;
  auto a = f.document("A"), b = f.document("B");
  f.driver->setPrediBase(a.get());
  EXPECT_FALSE(f.nameField->isEnabled());
  EXPECT_EQ(f.nameField->text().toStdString(), "No weight");

  f.driver->newWeight();
  EXPECT_STREQ(f.driver->weight()->nameString(), "New Weight 1");
  EXPECT_STREQ(f.driver->weight()->ombretteName(), "DataOmbrette");
  EXPECT_TRUE(f.nameField->isEnabled());
  EXPECT_EQ(f.nameField->text().toStdString(), "New Weight 1");
  EXPECT_TRUE(f.driver->dataChanged());

  // The switch writes the weight with A's data; B starts without one.
  f.driver->setPrediBase(b.get());
  // The document stores the weight under the driver's key, "DataOmbrette_1", not under the creator
  // name "DataOmbrette".
  EXPECT_NE(a->weightForKey("DataOmbrette_1"), nullptr);
  EXPECT_EQ(f.driver->weight(), nullptr);
  f.driver->newWeight();
  // B had no weight, yet the number is 2: the count belongs to no single document.
  EXPECT_STREQ(f.driver->weight()->nameString(), "New Weight 2");

  f.driver->setPrediBase(a.get());
  EXPECT_STREQ(f.driver->weight()->nameString(), "New Weight 1");
  EXPECT_EQ(f.nameField->text().toStdString(), "New Weight 1");
}

TEST(OmbretteDriverWeights, TheNameFieldRenamesTheWeight) {
  DriverOnDocuments f;
  auto a = f.document("A");
  f.driver->setPrediBase(a.get());
  // The sender is a cell made on the name field, and the new name is the text of that field.
  auto cell = ns::make<ns::Cell>(f.nameField.get());
  f.driver->takeWeightNameFrom(cell.get());  // no weight: nothing
  f.driver->newWeight();
  // newWeight sets the flag as well, so it is cleared here; the true below can then come only from
  // the renaming.
  f.driver->setDataChanged(false);
  f.nameField->setText("Agogik");
  f.driver->takeWeightNameFrom(cell.get());
  EXPECT_STREQ(f.driver->weight()->nameString(), "Agogik");
  EXPECT_TRUE(f.driver->dataChanged());
  // A window as sender offers no name, so the weight stays "Agogik".
  f.driver->takeWeightNameFrom(ns::make<ns::Window>(false).get());
  EXPECT_STREQ(f.driver->weight()->nameString(), "Agogik");
}

TEST(OmbretteDriverWeights, ASavedWeightLoadsBack) {
  WeightFiles f;
  f.driver->saveWeight(nullptr);  // no weight: nothing asked
  EXPECT_TRUE(f.panels.saves.empty());

  f.driver->newWeight();
  // A marker value: finding 7 again after loading shows that the parameters went through the file,
  // not just the name.
  f.driver->weight()->setParameterToIntValue("Steps", 7);
  const std::string path = f.folder / "Agogik.weight";
  f.panels.saveAnswers.push_back(path);
  // Without a weight file, saveWeight asks for a path first. Success answers the driver itself,
  // failure or cancelling null.
  EXPECT_EQ(f.driver->saveWeight(nullptr), f.driver.get());
  ASSERT_EQ(f.panels.saves.size(), 1u);
  EXPECT_EQ(f.panels.saves[0].requiredFileType, "weight");
  // The proposed name is the weight's name plus the extension. Saving as "Agogik.weight" does not
  // rename the weight, which loads back as "New Weight 1".
  EXPECT_EQ(f.panels.saves[0].fileName, "New Weight 1.weight");
  EXPECT_EQ(f.driver->weightfile(), path);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(f.window->title(), "DataOmbrette_1 (A)");

  // Once it has a file, saving asks nothing.
  f.driver->saveWeight(nullptr);
  EXPECT_EQ(f.panels.saves.size(), 1u);

  f.driver->newWeight();
  // Cleared so that the flag checked after loading must have been set by loadWeight.
  f.driver->setDataChanged(false);
  f.panels.openAnswers.push_back(path);
  EXPECT_EQ(f.driver->loadWeight(nullptr), f.driver.get());
  ASSERT_EQ(f.panels.opens.size(), 1u);
  EXPECT_EQ(f.panels.opens[0].title, "Load Weight");
  EXPECT_EQ(f.panels.opens[0].fileTypes, std::vector<std::string>{"weight"});
  // The panel opens in the folder of the last weight file, cut after its last "/". newWeight in
  // between has not cleared that path.
  EXPECT_EQ(f.panels.opens[0].directory, f.folder.path().string() + "/");
  EXPECT_FALSE(f.panels.opens[0].canChooseDirectories);
  EXPECT_STREQ(f.driver->weight()->nameString(), "New Weight 1");
  EXPECT_EQ(f.driver->weight()->intValueOfParameter("Steps"), 7);
  EXPECT_EQ(f.field(), "New Weight 1");
  EXPECT_TRUE(f.driver->dataChanged());
  EXPECT_EQ(f.window->title(), "DataOmbrette_1 (A)");
  EXPECT_TRUE(f.panels.alerts.empty());
}

TEST(OmbretteDriverWeights, UnreadableAndForeignFilesKeepWhatTheDriverHad) {
  WeightFiles f;
  f.driver->newWeight();
  // Kept as a pointer, so the checks below ask for the very same object and not merely an equal
  // weight.
  Weight* before = f.driver->weight();
  f.driver->setWeightfile("kept.weight");
  f.folder.write("garbage.weight", "no archive here");
  f.saveForeign("other.weight", "OtherOmbrette", 0);
  // The creator matches here, so only the space can get this file refused.
  f.saveForeign("space.weight", "DataOmbrette", 3);
  // One letter short of "DataOmbrette": a comparison that accepted a mere prefix would let this
  // file in.
  f.saveForeign("prefix.weight", "DataOmbrett", 0);

  const struct {
    const char* file;
    const char* title;
    // A file that can't be read does not answer the driver, while a readable weight of the wrong
    // type does, although nothing was loaded. The answer alone therefore doesn't tell whether the
    // weight changed.
    bool answersDriver;
  } cases[] = {
      {"garbage.weight", "NSArchiverArchiveInconsistency", false},
      {"missing.weight", "NSFileHandleOperationException", false},
      {"other.weight", "Load Weight", true},
      {"space.weight", "Load Weight", true},
      {"prefix.weight", "Load Weight", true},
  };
  for (const auto& c : cases) {
    // Alerts pile up in the panels; clearing them makes the count of one hold for this file alone.
    f.panels.alerts.clear();
    f.panels.openAnswers.push_back(f.folder / c.file);
    Ref<ns::Object> answer = f.driver->loadWeight(nullptr);
    EXPECT_EQ(answer.get() == f.driver.get(), c.answersDriver) << c.file;
    ASSERT_EQ(f.panels.alerts.size(), 1u) << c.file;
    EXPECT_EQ(f.panels.alerts[0].title, c.title) << c.file;
    if (c.answersDriver) {
      EXPECT_EQ(f.panels.alerts[0].message, "Can't load this type of weight");
      EXPECT_EQ(f.panels.alerts[0].buttons, std::vector<std::string>{"Sorry"});
    }
    EXPECT_EQ(f.driver->weight(), before) << c.file;
    EXPECT_EQ(f.field(), "New Weight 1") << c.file;
    EXPECT_EQ(f.driver->weightfile(), "kept.weight") << c.file;
    EXPECT_EQ(f.window->title(), "DataOmbrette_1 (A)") << c.file;
  }
  // A path without "/" starts the panel in that text itself.
  EXPECT_EQ(f.panels.opens[0].directory, "kept.weight");
  // Cancelled: nothing.
  EXPECT_EQ(f.driver->loadWeight(nullptr), nullptr);
  EXPECT_EQ(f.driver->weight(), before);
}

TEST(OmbretteDriverWeights, AFailedSaveKeepsTheFileAndThePath) {
  WeightFiles f;
  f.driver->newWeight();
  const std::string path = f.folder / "Agogik.weight";
  f.panels.saveAnswers.push_back(path);
  f.driver->saveWeightAs(nullptr);
  // The content of the good save, to compare with the file after the save that fails below.
  const std::string before = f.folder.read("Agogik.weight");

  // A cancelled "Save As" keeps the path.
  EXPECT_EQ(f.driver->saveWeightAs(nullptr), nullptr);
  EXPECT_EQ(f.driver->weightfile(), path);

  // A folder that is not there: an alert, the old path stays.
  f.panels.saveAnswers.push_back(f.folder / "gone/Agogik.weight");
  EXPECT_EQ(f.driver->saveWeightAs(nullptr), nullptr);
  ASSERT_EQ(f.panels.alerts.size(), 1u);
  EXPECT_EQ(f.panels.alerts[0].title, "NSFileHandleOperationException");
  EXPECT_EQ(f.driver->weightfile(), path);
  EXPECT_EQ(f.window->title(), "DataOmbrette_1 (A)");

  // Without an archiver for weights the file stays as it was.
  f.coordinator->setArchiverClassName("NoSuchArchiver");
  // With a changed name, a save that got through would alter the file, so equal content below
  // really means that nothing was written.
  f.driver->weight()->setNameString("Changed");
  EXPECT_EQ(f.driver->saveWeight(nullptr), nullptr);
  EXPECT_EQ(f.folder.read("Agogik.weight"), before);
  // One entry, "Agogik.weight" itself: a partial or temporary file left behind by a failed save
  // would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.folder.path()), fs::directory_iterator()), 1);
}

TEST(OmbretteDriverWeights, TheFirstPanelStartsInThePluginsWeightFolder) {
  WeightFiles f;
  // No answer is queued, so the panel is cancelled, but its request is still recorded. With no
  // weight file yet, the start folder comes from the coordinator's weight directory and the
  // plug-in's name.
  f.driver->loadWeight(nullptr);
  ASSERT_EQ(f.panels.opens.size(), 1u);
  const std::string folder = f.coordinator->weightDirectory();
  EXPECT_EQ(f.panels.opens[0].directory, ns::expandingTilde(folder + "/DataOmbrette"));
}
