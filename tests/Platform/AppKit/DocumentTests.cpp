// Documents and their controller: names, change counts, saving without
// losing work, imports opening untitled, failed opens leaving nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/AppKit/Document.h"
#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowController.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/String.h"
#include "tests/Platform/AppKit/ScriptedPanels.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using namespace ns;

namespace {

// A text document: "Note" files are its own, "Import" files it only reads.
class NoteDocument : public Document {
  NS_CLASS(NoteDocument)
 public:
  std::string text;
  bool failWrites = false;
  // Makes the document close itself in the middle of its own save.
  bool closeWhileWriting = false;

  void makeWindowControllers() override {
    addWindowController(make<WindowController>("NoteWindow").get());
  }

  Ref<Data> dataRepresentationOfType(const std::string&) override {
    // The close comes before the failure, so with both flags set a test gets a close during a save
    // that then fails.
    if (closeWhileWriting) close();
    if (failWrites) Exception::raise("NSFileWriteException", "the disk is full");
    return Data::with(text);
  }
  bool loadDataRepresentationOfType(const Data& data, const std::string& type) override {
    const std::string bytes(data.bytes().begin(), data.bytes().end());
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // bytes begin with "broken".
    if (bytes.rfind("broken", 0) == 0)
      Exception::raise("NSParseErrorException", "line 1 is broken");
    // The prefix shows in the text which type the file was loaded as.
    text = type == "Import" ? "imported: " + bytes : bytes;
    return true;
  }
};

}  // namespace

// Makes the class known by name, since the document types in the fixture refer to it only by the
// string "NoteDocument".
NS_REGISTER_CLASS(NoteDocument, Document, 0)

// The note's window: a plain window handed to its owner.
NS_REGISTER_NIB("DocumentTests", ns::NibRegistry::BundleKind::Application, "NoteWindow",
                [](ns::NibLoading& nib) {
                  auto window = ns::make<ns::Window>(false);
                  nib.addTopLevelObject(window.get());
                  // Hands the window to the nib's owner, here the window controller, under the
                  // name "window".
                  return nib.connect(nib.owner(), "window", window.get());
                })

namespace {

class Documents : public ::testing::Test {
 protected:
  void SetUp() override {
    // An Editor type can be read and written, a Viewer type only read. Note and Import share one
    // class, so that class reads both and writes only Note. Orphan names a class that is not
    // registered.
    DocumentController::shared().setDocumentTypes(
        {{"Note", {"note"}, "Editor", "NoteDocument", false},
         {"Import", {"imp"}, "Viewer", "NoteDocument", false},
         {"Orphan", {"orphan"}, "Editor", "NoSuchDocumentClass", false}});
  }
  void TearDown() override {
    // The controller is shared by all tests, so documents left open would show up in the next one.
    // The loop runs over a copy because closing a document takes it off the controller's list.
    for (const Ref<Document>& d : std::vector(DocumentController::shared().documents())) d->close();
  }
  // Gives null when the file cannot be opened. The pointer does not own the document, so a test
  // that needs it beyond its close holds a Ref.
  NoteDocument* open(const std::string& name) {
    return static_cast<NoteDocument*>(
        DocumentController::shared().openDocumentWithContentsOfFile(folder / name, false));
  }

  // The panels are declared before the service that refers to them and so outlive it. TearDown
  // runs before either is destroyed, so closing documents there still meets the scripted panels.
  ScriptedPanels panels;
  ScopedPanelService use{panels};
  TemporaryFolder folder;
};

TEST_F(Documents, TypesComeFromTheDeclarationsOfTheirClass) {
  auto& c = DocumentController::shared();
  // The extension is matched without regard to case; an unknown one gives an empty type.
  EXPECT_EQ(c.typeFromFileExtension("/x/a.NOTE"), "Note");
  EXPECT_EQ(c.typeFromFileExtension("/x/a.txt"), "");
  EXPECT_EQ(c.extensionForType("Import"), "imp");
  NoteDocument d;
  EXPECT_EQ(d.readableTypes(), (std::vector<std::string>{"Note", "Import"}));
  EXPECT_EQ(d.writableTypes(), (std::vector<std::string>{"Note"}));
  EXPECT_TRUE(d.isNativeType("Note"));
  EXPECT_FALSE(d.isNativeType("Import"));
  // The type is declared, but its class cannot be found, so the answer is null.
  EXPECT_EQ(c.documentClassForType("Orphan"), nullptr);
}

TEST_F(Documents, UntitledDocumentsAreNumberedAndSavingAsksForAPlace) {
  auto& c = DocumentController::shared();
  auto* first = static_cast<NoteDocument*>(c.openUntitledDocumentOfType("Note", false));
  auto* second = c.openUntitledDocumentOfType("Note", false);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->displayName().rfind("Untitled", 0), 0u);
  EXPECT_NE(first->displayName(), second->displayName());
  EXPECT_EQ(c.documents().size(), 2u);

  first->text = "a tune";
  first->updateChangeCount(Document::ChangeDone);
  EXPECT_TRUE(first->isDocumentEdited());
  // Queues the place that the next save panel will answer with.
  panels.saveAnswers.push_back(folder / "tune.note");
  first->saveDocument(nullptr);
  ASSERT_EQ(panels.saves.size(), 1u);
  // The panel is asked for the extension declared for the document's type.
  EXPECT_EQ(panels.saves[0].requiredFileType, "note");
  EXPECT_FALSE(first->isDocumentEdited());
  EXPECT_EQ(first->displayName(), "tune.note");
  EXPECT_EQ(folder.read("tune.note"), "a tune");
  // Saved again in place, without asking.
  first->text = "a longer tune";
  // The new text was not reported as a change, yet saveDocument writes it all the same.
  first->saveDocument(nullptr);
  EXPECT_EQ(panels.saves.size(), 1u);
  EXPECT_EQ(folder.read("tune.note"), "a longer tune");
  // A cancelled panel saves nothing.
  second->updateChangeCount(Document::ChangeDone);
  // The first save used up the only queued answer, so this panel comes back cancelled.
  second->saveDocument(nullptr);
  EXPECT_TRUE(second->isDocumentEdited());
}

TEST_F(Documents, AFailedSaveKeepsTheOldFileAndTheEditedMark) {
  folder.write("tune.note", "the saved tune");
  NoteDocument* d = open("tune.note");
  ASSERT_TRUE(d);
  d->text = "new";
  d->updateChangeCount(Document::ChangeDone);
  d->failWrites = true;
  // The failure comes while the data is being made, and the old file must come through it whole.
  d->saveDocument(nullptr);
  ASSERT_EQ(panels.alerts.size(), 1u);
  EXPECT_EQ(panels.alerts[0].title, "NSFileWriteException");
  EXPECT_EQ(panels.alerts[0].message, "the disk is full");
  EXPECT_TRUE(d->isDocumentEdited());
  EXPECT_EQ(folder.read("tune.note"), "the saved tune");
  // A place that cannot be written says so too.
  d->failWrites = false;
  // The folders on the way to this file do not exist. The save answers false after its alert, and
  // the document keeps its old place, as checked below.
  EXPECT_FALSE(d->saveToFileOfType(folder / "missing/folder/tune.note", "Note"));
  EXPECT_EQ(panels.alerts.size(), 2u);
  EXPECT_EQ(d->fileName(), folder / "tune.note");
  EXPECT_TRUE(d->isDocumentEdited());
}

TEST_F(Documents, AnImportOpensUntitledAndIsSavedAsANewFile) {
  folder.write("song.imp", "notes");
  NoteDocument* d = open("song.imp");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->text, "imported: notes");
  // With no file name the first save has to ask for a place, so the imported file is not written
  // over.
  EXPECT_EQ(d->fileName(), "");
  panels.saveAnswers.push_back(folder / "song.note");
  d->saveDocument(nullptr);
  EXPECT_EQ(panels.saves.size(), 1u);
  EXPECT_EQ(folder.read("song.imp"), "notes");
  EXPECT_EQ(folder.read("song.note"), "imported: notes");
  // Saving moves the document from Import, which it cannot write, to its native type.
  EXPECT_EQ(d->fileType(), "Note");
}

TEST_F(Documents, AFileThatCannotBeOpenedGivesOneAlertAndNoDocument) {
  folder.write("bad.note", "broken bytes");
  folder.write("a.txt", "text");
  folder.write("o.orphan", "x");
  // Each file fails for a different reason: contents that do not parse, an unknown extension, a
  // type without a class, and a file that is not there.
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {{"bad.note", "could not be opened: line 1 is broken."},
               {"a.txt", "its kind is not known"},
               {"o.orphan", "no document class is loaded"},
               {"missing.note", "cannot read"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Cleared for each file, so that the check for exactly one alert holds case by case.
    panels.alerts.clear();
    EXPECT_EQ(open(c.file), nullptr);
    ASSERT_EQ(panels.alerts.size(), 1u);
    // The message must name the file in quotes, so the person knows which one failed.
    EXPECT_NE(panels.alerts[0].message.find(std::string("\"") + c.file + "\""), std::string::npos);
    EXPECT_NE(panels.alerts[0].message.find(c.reason), std::string::npos)
        << panels.alerts[0].message;
    // The person is told why; the exception's name is for the log.
    EXPECT_EQ(panels.alerts[0].message.find("Exception"), std::string::npos);
  }
  EXPECT_TRUE(DocumentController::shared().documents().empty());
}

TEST_F(Documents, ClosingAnEditedDocumentAsksFirst) {
  folder.write("tune.note", "saved");
  NoteDocument* d = open("tune.note");
  ASSERT_TRUE(d);
  // Holds the document through the close that takes it off the controller's list.
  Ref<Document> keep(d);
  d->text = "changed";
  d->updateChangeCount(Document::ChangeDone);
  // Answers are button positions: 0 is Save, 1 is Don't Save and 2 is Cancel.
  panels.alertAnswers = {2, 1};  // Cancel, then Don't Save
  d->performClose(nullptr);
  EXPECT_EQ(DocumentController::shared().documents().size(), 1u);
  d->performClose(nullptr);
  EXPECT_TRUE(DocumentController::shared().documents().empty());
  // Don't Save drops the change, so the file keeps its old text.
  EXPECT_EQ(folder.read("tune.note"), "saved");
  EXPECT_EQ(panels.alerts.size(), 2u);
  EXPECT_NE(panels.alerts[0].message.find("tune.note"), std::string::npos);
}

TEST_F(Documents, QuittingAsksAboutEachEditedDocumentAndACancelKeepsThemAll) {
  folder.write("a.note", "a");
  folder.write("b.note", "b");
  NoteDocument* a = open("a.note");
  NoteDocument* b = open("b.note");
  ASSERT_TRUE(a && b);
  b->text = "b changed";
  b->updateChangeCount(Document::ChangeDone);
  DocumentController& documents = DocumentController::shared();
  panels.alertAnswers = {2};  // Cancel
  EXPECT_FALSE(documents.reviewUnsavedDocumentsAndClose());
  // The unedited document stays open too: a cancel stops the whole review and closes nothing.
  EXPECT_EQ(documents.documents().size(), 2u);
  EXPECT_EQ(panels.alerts.size(), 1u);  // the unedited one is not asked about
  panels.alertAnswers = {0};            // Save
  // Now b is saved and both documents are closed.
  EXPECT_TRUE(documents.reviewUnsavedDocumentsAndClose());
  EXPECT_TRUE(documents.documents().empty());
  EXPECT_EQ(folder.read("b.note"), "b changed");
}

TEST_F(Documents, NoCloseTakesADocumentWhileItIsSaved) {
  folder.write("tune.note", "saved");
  NoteDocument* d = open("tune.note");
  ASSERT_TRUE(d);
  Ref<Document> keep(d);
  // The first pass saves "kept" although the document tries to close midway. The second fails with
  // "lost" in memory, so the file must still read "kept" from the first pass.
  for (const bool fail : {false, true}) {
    d->text = fail ? "lost" : "kept";
    d->updateChangeCount(Document::ChangeDone);
    d->closeWhileWriting = true;
    d->failWrites = fail;
    d->saveDocument(nullptr);
    // The edited mark is cleared by the save that worked and stays after the one that failed.
    EXPECT_TRUE(d->isDocumentEdited() == fail);
    EXPECT_EQ(DocumentController::shared().documents().size(), 1u);
    EXPECT_EQ(folder.read("tune.note"), "kept");
  }
  // Once the save is over, closing works again.
  d->close();
  EXPECT_TRUE(DocumentController::shared().documents().empty());
}

TEST_F(Documents, WindowsAreTitledAfterTheDocumentWithItsEditedMark) {
  folder.write("tune.note", "saved");
  NoteDocument* d = open("tune.note");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->windowControllers().size(), 1u);
  const Ref<WindowController> c = d->windowControllers()[0];  // close drops the document's count
  d->showWindows();
  ASSERT_TRUE(c->window());
  EXPECT_EQ(c->document(), d);
  EXPECT_EQ(c->window()->title(), "tune.note");
  EXPECT_FALSE(c->window()->widget()->isWindowModified());
  d->updateChangeCount(Document::ChangeDone);
  // The change count reaches the open window at once, without a save or a new title.
  EXPECT_TRUE(c->window()->widget()->isWindowModified());
  d->close();
  // Closing the document lets go of the window, even though the test still holds its controller.
  EXPECT_FALSE(c->isWindowLoaded());
}

TEST_F(Documents, RevertReadsTheSavedFileAgain) {
  folder.write("tune.note", "saved");
  NoteDocument* d = open("tune.note");
  ASSERT_TRUE(d);
  d->text = "changed";
  d->updateChangeCount(Document::ChangeDone);
  // In this alert button 0 is Revert and 1 is Cancel, unlike the closing alert.
  panels.alertAnswers = {1, 0};  // Cancel, then Revert
  d->revertDocumentToSaved(nullptr);
  EXPECT_EQ(d->text, "changed");
  d->revertDocumentToSaved(nullptr);
  EXPECT_EQ(d->text, "saved");
  // Reading the file again also clears the edited mark, since text and file agree once more.
  EXPECT_FALSE(d->isDocumentEdited());
  // Opening the same file again answers the open document.
  EXPECT_EQ(open("tune.note"), d);
}

}  // namespace
