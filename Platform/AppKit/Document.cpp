/*
 * Ties a document to its file, its edited state and its windows. Saving runs from saveDocument, by
 * way of the panel when needed, to saveToFileOfType, and on through a file wrapper to the data a
 * subclass supplies; reading takes the reverse path. Name, type and change count are updated only
 * after a write has succeeded. Closing first settles unsaved changes, then closes the window
 * controllers and takes the document off the shared controller.
 */
#include "Platform/AppKit/Document.h"

#include <algorithm>
#include <filesystem>

#include "Platform/AppKit/DocumentController.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/AppKit/WindowController.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"

namespace ns {

NS_REGISTER_CLASS_WITH(Document, Object, 0, [](Class& c) {
  NS_OPERATION(c, "fileType", &Document::fileType);
  NS_OPERATION(c, "fileName", &Document::fileName);
  NS_OPERATION(c, "displayName", &Document::displayName);
  NS_OPERATION(c, "isDocumentEdited", &Document::isDocumentEdited);
  NS_OPERATION(c, "updateChangeCount:", &Document::updateChangeCount);
  NS_OPERATION(c, "saveDocument:", &Document::saveDocument);
  NS_OPERATION(c, "saveDocumentAs:", &Document::saveDocumentAs);
  NS_OPERATION(c, "revertDocumentToSaved:", &Document::revertDocumentToSaved);
  NS_OPERATION(c, "performClose:", &Document::performClose);
  NS_OPERATION(c, "showWindows", &Document::showWindows);
  NS_OPERATION(c, "close", &Document::close);
})

namespace {

// Numbers of the untitled documents: "Untitled", "Untitled 2", ...
int nextUntitledNumber() {
  static int next = 0;
  return ++next;
}

void alertFailure(const std::string& title, const Exception& e) {
  log::error(title + ": " + e.name() + ": " + e.reason());
  runAlertPanel(e.name(), e.reason(), {"OK"});
}

}  // namespace

Document::Document() = default;

Document::~Document() = default;

void Document::setFileName(const std::string& path) {
  fileName_ = path;
  updateWindowTitles();
}

std::string Document::displayName() const {
  if (!fileName_.empty()) return std::filesystem::path(fileName_).filename().string();
  // The number is drawn when the name is first needed and then kept, so the title stays the same;
  // 0 means none drawn yet. The first such document is "Untitled", the second "Untitled 2".
  if (untitledNumber_ == 0) untitledNumber_ = nextUntitledNumber();
  return untitledNumber_ == 1 ? "Untitled" : "Untitled " + std::to_string(untitledNumber_);
}

void Document::updateChangeCount(int kind) {
  const bool wasEdited = isDocumentEdited();
  switch (kind) {
    case ChangeDone:
      ++changeCount_;
      break;
    // Undoing takes back one change: a document changed once and undone once is at 0 again.
    case ChangeUndone:
      --changeCount_;
      break;
    case ChangeCleared:
      changeCount_ = 0;
      break;
    default:
      // An unknown kind leaves both count and titles alone.
      return;
  }
  // Titles are refreshed only when the edited state flips, not at every change.
  if (wasEdited != isDocumentEdited()) updateWindowTitles();
}

std::vector<std::string> Document::readableTypes() const {
  return DocumentController::shared().typesForClass(classObject(), false);
}

std::vector<std::string> Document::writableTypes() const {
  return DocumentController::shared().typesForClass(classObject(), true);
}

// Native means that the document's class can write the type; one it can only read does not count.
bool Document::isNativeType(const std::string& type) const {
  const auto types = writableTypes();
  return std::find(types.begin(), types.end(), type) != types.end();
}

Ref<FileWrapper> Document::fileWrapperRepresentationOfType(const std::string& type) {
  if (Ref<Data> data = dataRepresentationOfType(type))
    return FileWrapper::regularFileWithContents(std::move(data));
  return nullptr;
}

bool Document::loadFileWrapperRepresentationOfType(FileWrapper& wrapper, const std::string& type) {
  if (!wrapper.isRegularFile()) return false;
  Data* contents = wrapper.regularFileContents();
  return contents && loadDataRepresentationOfType(*contents, type);
}

// The base class knows no format. A subclass overrides this and the load below for plain data, or
// the two wrapper methods above; otherwise writing raises an exception and loading returns false.
Ref<Data> Document::dataRepresentationOfType(const std::string&) { return nullptr; }

bool Document::loadDataRepresentationOfType(const Data&, const std::string&) { return false; }

bool Document::readFromFileOfType(const std::string& path, const std::string& type) {
  Ref<FileWrapper> wrapper = FileWrapper::readFromPath(path);
  // Failure comes in two forms: an unreadable file raises, while contents the document refuses
  // return false. Callers have to handle both.
  if (!wrapper) Exception::raise("NSFileReadException", "cannot read " + path);
  return loadFileWrapperRepresentationOfType(*wrapper, type);
}

void Document::writeToFileOfType(const std::string& path, const std::string& type) {
  Ref<FileWrapper> wrapper = fileWrapperRepresentationOfType(type);
  if (!wrapper)
    Exception::raise("NSFileWriteException",
                     "the document cannot be written as " + (type.empty() ? "this type" : type));
  std::string error;
  if (!wrapper->writeToFile(path, true, false, &error))
    Exception::raise("NSFileWriteException", "cannot write " + path + ": " + error);
}

bool Document::initWithContentsOfFileOfType(const std::string& path, const std::string& type) {
  // Set before the read, so that the loading code can already ask for the name and type.
  fileName_ = path;
  fileType_ = type;
  return readFromFileOfType(path, type);
}

bool Document::saveToFileOfType(const std::string& path, const std::string& type) {
  // A close asked for by what runs during the write (an alert, a hook) would
  // drop the document half saved.
  saving_ = true;
  const auto done = scopeExit([this] { saving_ = false; });
  try {
    writeToFileOfType(path, type);
  } catch (const Exception& e) {
    alertFailure("Saving " + path, e);
    // A failed write leaves name, type and change count as they were, so the document still counts
    // as edited if it did before.
    return false;
  }
  fileType_ = type;
  setFileName(path);
  updateChangeCount(ChangeCleared);
  DocumentController::shared().noteNewRecentDocumentFileName(path);
  return true;
}

void Document::saveDocument(Object* sender) {
  // A file opened in a type the class can read but not write is sent to the panel, which saves it
  // as a writable type.
  if (fileName_.empty() || !isNativeType(fileType_)) return saveDocumentAs(sender);
  saveToFileOfType(fileName_, fileType_);
}

void Document::saveDocumentAs(Object*) {
  const auto types = writableTypes();
  if (types.empty()) {
    runAlertPanel("Save", "Documents of this kind cannot be saved.", {"OK"});
    return;
  }
  // The type is settled before the panel opens, since the panel's extension follows from it. With
  // writable types A and B, a document of type C is offered as A.
  const std::string type = isNativeType(fileType_) ? fileType_ : types.front();
  SavePanelRequest request;
  request.title = "Save";
  request.requiredFileType = DocumentController::shared().extensionForType(type);
  request.treatsPackagesAsDirectories = false;
  if (!fileName_.empty()) {
    request.directory = AtomicFile::folderOf(fileName_);
    // The extension is passed separately, so "report.txt" is proposed as "report".
    request.fileName = std::filesystem::path(fileName_).stem().string();
  } else {
    request.fileName = displayName();
  }
  // A cancelled panel yields no path, and nothing changes.
  if (auto path = PanelService::current().runSavePanel(request)) saveToFileOfType(*path, type);
}

void Document::revertDocumentToSaved(Object*) {
  if (fileName_.empty()) return;
  // The answer is the index of the button: 0 is Revert, and any other leaves the document alone.
  if (PanelService::current().runAlert({"Revert",
                                        "Revert " + displayName() + " to the last saved version?",
                                        {"Revert", "Cancel"}}) != 0)
    return;
  try {
    // A refusal is turned into an exception so that both kinds of failure reach the same alert and
    // skip the clearing of the change count below.
    if (!readFromFileOfType(fileName_, fileType_))
      Exception::raise("NSFileReadException", "cannot read " + fileName_);
  } catch (const Exception& e) {
    alertFailure("Reverting " + fileName_, e);
    return;
  }
  updateChangeCount(ChangeCleared);
}

bool Document::canCloseDocument() {
  if (!isDocumentEdited()) return true;
  const std::size_t choice = PanelService::current().runAlert(
      {"Close",
       "Do you want to save the changes you made in " + displayName() + "?",
       {"Save", "Don't Save", "Cancel"}});
  // The index follows the order of the buttons: 0 saves, 1 closes without saving, and anything
  // else keeps the document open.
  if (choice == 1) return true;
  if (choice != 0) return false;
  saveDocument(nullptr);
  return !isDocumentEdited();  // a failed or cancelled save keeps it open
}

void Document::performClose(Object*) {
  if (canCloseDocument()) close();
}

// The list retains its controllers and holds each one once; null or a repeated controller is
// ignored.
void Document::addWindowController(WindowController* controller) {
  if (!controller ||
      std::any_of(controllers_.begin(), controllers_.end(),
                  [controller](const Ref<WindowController>& c) { return c.get() == controller; }))
    return;
  controllers_.emplace_back(controller);
  controller->setDocument(this);
}

void Document::removeWindowController(WindowController* controller) {
  std::erase_if(controllers_,
                [controller](const Ref<WindowController>& c) { return c.get() == controller; });
}

void Document::showWindows() {
  // Walks a copy, because showing a window may run code that adds or removes controllers.
  for (const auto& c : std::vector<Ref<WindowController>>(controllers_)) c->showWindow(this);
}

void Document::close() {
  if (!mayClose()) return;
  closing_ = true;
  // Removal from the shared controller may release the last other reference; this one keeps the
  // document alive until the method returns.
  Ref<Document> keep(this);
  // A copy again: a controller may take itself off the list as it closes, which would upset a loop
  // over the list itself.
  for (const auto& c : std::vector<Ref<WindowController>>(controllers_)) c->close();
  controllers_.clear();
  DocumentController::shared().removeDocument(this);
}

void Document::updateWindowTitles() {
  for (const auto& c : controllers_) c->synchronizeWindowTitleWithDocumentName();
}

}  // namespace ns
