// The form manager: the list of all forms and its columns, adding forms
// with their children, removal, copy and paste of forms, and the form-list
// file saved, reverted and loaded, failures keeping what was there, and
// the browser's delegate finding the remembered cell.
#include <gtest/gtest.h>

#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/FormManager.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using ns::Ref;

namespace {

Ref<SimpleForm> simpleForm(const char* name, const char* value = "") {
  auto form = ns::make<SimpleForm>();
  form->setNameString(name);
  form->setStringValueAtTo(0, value);
  return form;
}

Ref<CompoundForm> compoundForm(const char* name, std::initializer_list<GenericForm*> children) {
  auto form = ns::make<CompoundForm>();
  form->setNameString(name);
  for (GenericForm* child : children) form->setValue(child);
  return form;
}

// A form manager with its browser and fields, panels answered by script.
struct Forms {
  Forms() {
    manager->setBrowser(browser.get());
    manager->setBrowserWindow(panel.get());
    manager->setX(fields->cellAtRowColumn(0, 0));
    manager->setY(fields->cellAtRowColumn(0, 1));
    browser->loadColumnZero();
  }
  std::string row(int r, int c) const {
    ns::BrowserCell* cell = browser->loadedCellAtRowColumn(r, c);
    return cell ? cell->stringValue() : "(none)";
  }
  std::string xy() const { return manager->x()->stringValue() + "," + manager->y()->stringValue(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    GenericPredicate* list = manager->formList();
    for (std::uint32_t i = 0; list && i < list->count(); ++i)
      out.push_back(ns::as<GenericPredicate>(list->getValueAt(i))->nameString());
    return out;
  }

  ScriptedPanels panels;
  ns::ScopedPanelService use{panels};
  Ref<FormManager> manager = ns::make<FormManager>();
  Ref<ns::Browser> browser = ns::make<ns::Browser>();
  Ref<ns::Window> panel = ns::make<ns::Window>(true);
  Ref<ns::Matrix> fields = ns::make<ns::Matrix>(1, 2, ns::Matrix::CellKind::TextField);
};

}  // namespace

TEST(FormManager, ANewListHoldsTheListFormShownWithItsImage) {
  Forms f;
  EXPECT_EQ(f.manager->formList()->nameString(), std::string("List Of ALL Forms"));
  EXPECT_EQ(f.names(), std::vector<std::string>{CompoundForm::listForm()->nameString()});
  EXPECT_EQ(f.row(0, 0), CompoundForm::listForm()->nameString());
  EXPECT_NE(f.browser->loadedCellAtRowColumn(0, 0)->image(), nullptr);
  EXPECT_FALSE(f.browser->loadedCellAtRowColumn(0, 0)->isLeaf());
}

TEST(FormManager, NewFormsGoToTheListAndIntoASelectedCompoundForm) {
  Forms f;
  f.manager->newForm(nullptr);
  ASSERT_EQ(f.manager->formList()->count(), 2u);
  EXPECT_EQ(f.manager->selected(), f.manager->formList()->getValueAt(1));
  EXPECT_EQ(f.xy(), "0,1");

  auto pitch = simpleForm("Pitch", "C");
  auto chord = compoundForm("Chord", {});
  f.manager->addPredicate(chord.get());
  f.manager->newForm(nullptr);
  EXPECT_EQ(chord->count(), 1u);
  EXPECT_EQ(f.manager->formList()->count(), 4u);

  // A simple form takes no form in.
  f.manager->addPredicate(pitch.get());
  f.manager->newForm(nullptr);
  EXPECT_EQ(pitch->stringValue()->str(), "C");
  f.manager->setSelectedObject(pitch.get());
  EXPECT_EQ(f.row(f.browser->selectedRowInColumn(0), 0), "Pitch: C");
  EXPECT_TRUE(f.browser->selectedCell()->isLeaf());

  // Not on the selection path: nothing selected, -1 shown.
  auto stranger = simpleForm("Stranger");
  f.manager->setSelectedObject(stranger.get());
  EXPECT_EQ(f.manager->selected(), nullptr);
  EXPECT_EQ(f.xy(), "-1,-1");

  const auto beeps = ns::beepCount();
  f.manager->addForm(ns::String::with("no form").get());
  f.manager->addPredicate(ns::String::with("no form").get());
  EXPECT_EQ(ns::beepCount(), beeps + 2);
}

TEST(FormManager, ChildFormsComeWithTwoOrMoreOnceEachEvenInACycle) {
  Forms f;
  auto a = simpleForm("A"), b = simpleForm("B");
  f.manager->addPredicateForm(compoundForm("One", {a.get()}).get());
  EXPECT_EQ(f.names(), (std::vector<std::string>{"ListForm", "One"}));
  f.manager->addPredicateForm(compoundForm("Two", {a.get(), b.get()}).get());
  f.manager->addPredicateForm(a.get());
  EXPECT_EQ(f.names(), (std::vector<std::string>{"ListForm", "One", "Two", "A", "B"}));

  auto loop = compoundForm("Loop", {a.get()});
  loop->setValue(loop.get());
  f.manager->addPredicateForm(loop.get());
  EXPECT_EQ(f.manager->formList()->count(), 6u);
  loop->removeValue(loop.get());
}

TEST(FormManager, DeletingAndCuttingTakeTheSelectionFromItsContainerUnlessLocked) {
  Forms f;
  auto a = simpleForm("A"), b = simpleForm("B");
  auto two = compoundForm("Two", {a.get(), b.get()});
  f.manager->addPredicate(two.get());  // with its children
  f.manager->setSelectedObject(two.get());
  f.browser->selectRowInColumn(1, 1);
  f.manager->setSelectedFrom(f.browser.get());
  ASSERT_EQ(f.manager->selected(), b.get());
  f.manager->cut(nullptr);
  EXPECT_EQ(two->count(), 1u);
  EXPECT_EQ(f.names(), (std::vector<std::string>{"ListForm", "Two", "A", "B"}));
  ASSERT_NE(ns::Pasteboard::general().dataForType("pred"), nullptr);

  // The copy pastes back as a new form of the list.
  f.manager->setSelectedObject(nullptr);
  f.manager->paste(nullptr);
  EXPECT_EQ(f.manager->formList()->count(), 5u);

  // A locked form is copied and stays.
  a->setLocked(true);
  f.manager->setSelectedObject(a.get());
  f.manager->cut(nullptr);
  f.manager->deleteForm(nullptr);
  EXPECT_EQ(f.manager->formList()->indexOfValue(a.get()), 2u);

  const auto beeps = ns::beepCount();
  ns::Pasteboard::general().declareTypesOwner({"pred"}, nullptr);
  ns::Pasteboard::general().setDataForType(
      *ns::Archiver::archivedDataWithRootObject(ns::String::with("x").get()), "pred");
  f.manager->paste(nullptr);
  EXPECT_EQ(ns::beepCount(), beeps + 1);
}

TEST(FormManager, SaveEditRevertAndLoadsThatFailKeepWhatWasThere) {
  Forms f;
  TemporaryFolder folder;
  const std::string path = folder / "mine.form";
  f.manager->revertToSaved(nullptr);  // no file: nothing asked
  EXPECT_TRUE(f.panels.alerts.empty());

  // A cancelled save writes nothing and keeps the name, the title and the mark.
  const std::string untitled = f.panel->title();
  f.manager->setDocumentEdited(true);
  f.panels.saveAnswers.push_back(std::nullopt);
  EXPECT_EQ(f.manager->saveAs(nullptr), nullptr);
  EXPECT_EQ(f.manager->filename(), "");
  EXPECT_EQ(f.panel->title(), untitled);
  EXPECT_TRUE(f.manager->isDocumentEdited());
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  ASSERT_EQ(f.panels.saves.size(), 1u);
  EXPECT_EQ(f.panels.saves[0].requiredFileType, "form");

  f.manager->addPredicate(simpleForm("Kept").get());
  f.manager->setDocumentEdited(true);
  f.panels.saveAnswers.push_back(path);
  EXPECT_EQ(f.manager->save(nullptr), f.manager.get());
  EXPECT_EQ(f.manager->filename(), path);
  EXPECT_FALSE(f.manager->isDocumentEdited());
  EXPECT_EQ(f.panel->title(), path);
  const std::string saved = folder.read("mine.form");

  f.manager->addPredicate(simpleForm("Edit").get());
  f.manager->setDocumentEdited(true);
  f.panels.saveAnswers.push_back(std::nullopt);  // "Save As" cancelled: the file stays
  EXPECT_EQ(f.manager->saveAs(nullptr), nullptr);
  EXPECT_EQ(f.manager->filename(), path);
  EXPECT_EQ(f.panel->title(), path);
  EXPECT_TRUE(f.manager->isDocumentEdited());
  EXPECT_EQ(folder.read("mine.form"), saved);

  f.manager->setDocumentEdited(true);
  f.panels.alertAnswers.push_back(0);  // "Revert"
  f.manager->revertToSaved(nullptr);
  ASSERT_EQ(f.panels.alerts.size(), 1u);
  EXPECT_EQ(f.panels.alerts[0].title, "Revert");
  EXPECT_EQ(f.panels.alerts[0].message, "Revert mine.form to last saved version");
  EXPECT_EQ(f.names(), (std::vector<std::string>{"ListForm", "Kept"}));
  EXPECT_FALSE(f.manager->isDocumentEdited());

  // Unreadable, no archive, an archive of something else: each alerts and keeps all.
  f.manager->setDocumentEdited(true);
  Ref<GenericPredicate> before(f.manager->formList());
  const std::string junk = folder / "junk.form", other = folder / "other.form";
  folder.write("junk.form", "junk");
  folder.write(
      "other.form",
      std::string(ns::Archiver::archivedDataWithRootObject(ns::String::with("x").get())->view()));
  for (const std::string& bad : {folder / "missing.form", junk, other}) {
    EXPECT_EQ(f.manager->loadFile(bad), nullptr) << bad;
    EXPECT_EQ(f.manager->formList(), before.get());
    EXPECT_EQ(f.manager->filename(), path);
    EXPECT_TRUE(f.manager->isDocumentEdited());
  }
  EXPECT_EQ(f.panels.alerts.size(), 4u);

  // A save that cannot write alerts, answers none and keeps the edited mark.
  f.manager->setFilename(folder / "no such folder/x.form");
  EXPECT_EQ(f.manager->save(nullptr), nullptr);
  EXPECT_EQ(f.panels.alerts.size(), 5u);
  EXPECT_TRUE(f.manager->isDocumentEdited());
}

TEST(FormManager, TheBrowserFindsTheRememberedCellAndKeepsColumnsAsWideAsTheFirst) {
  Forms f;
  auto pitch = simpleForm("Pitch", "C");
  auto tempo = simpleForm("Tempo", "1");
  f.manager->addPredicateForm(pitch.get());
  f.manager->addPredicateForm(tempo.get());
  f.manager->setSelectedObject(tempo.get());
  const int row = f.browser->selectedRowInColumn(0);
  ASSERT_EQ(f.row(row, 0), "Tempo: 1");

  // The delegate selects the remembered cell's row again, where it is.
  f.browser->selectRowInColumn(0, 0);
  Ref<ns::Object> args[] = {Ref<ns::Object>(f.browser.get()), ns::String::with("Tempo: 1"),
                            ns::Number::withInt(0)};
  const auto selectCell = [&](int column) {
    args[2] = ns::Number::withInt(column);
    Ref<ns::Object> found = f.manager->perform("browser:selectCellWithString:inColumn:", args);
    return ns::as<ns::Number>(found.get())->boolValue();
  };
  EXPECT_TRUE(selectCell(0));
  EXPECT_EQ(f.browser->selectedRowInColumn(0), row);
  EXPECT_FALSE(selectCell(1));
  // The browser's action takes its selected cell.
  f.browser->selectRowInColumn(0, 0);
  f.manager->perform("setSelectedCell:", {Ref<ns::Object>(f.browser.get())});
  EXPECT_EQ(f.manager->perform("selectedCell").get(), f.browser->selectedCell());
  f.browser->selectRowInColumn(row, 0);
  EXPECT_TRUE(selectCell(0));
  EXPECT_EQ(f.browser->selectedRowInColumn(0), 0);

  f.manager->awakeFromNib();
  EXPECT_GT(f.browser->columnWidth(0), 0);
  EXPECT_EQ(f.browser->minColumnWidth(), f.browser->columnWidth(0));
}

TEST(FormManager, TheCoordinatorLoadsItsLayout) {
  auto coordinator = ns::make<Distributor>();
  auto* manager = ns::as<FormManager>(coordinator->globalFormManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(coordinator->globalFormBrowser(), manager->browserWindow());
  EXPECT_EQ(manager->browser()->numberOfRowsInColumn(0), 1);
}
