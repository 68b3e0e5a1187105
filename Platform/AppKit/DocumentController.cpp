/*
 * Turns the document types declared in the main bundle into open documents, and keeps the list of
 * those documents. New and Open both make the document through makeDocumentOfType, add it to
 * documents_ and only then build its windows; Open also reads the file before adding it. Callers
 * get plain pointers, while documents_ holds the references that keep the documents alive.
 * Failures to make or read a document end in an alert and a null result. The recent files live in
 * the user defaults, not in the controller.
 */
#include "Platform/AppKit/DocumentController.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "Platform/AppKit/Panels.h"
#include "Platform/AppKit/WindowController.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/UserDefaults.h"

namespace ns {

NS_REGISTER_CLASS_WITH(DocumentController, Object, 0, [](Class& c) {
  NS_OPERATION(c, "newDocument:", &DocumentController::newDocument);
  NS_OPERATION(c, "openDocument:", &DocumentController::openDocument);
  NS_OPERATION(c, "currentDocument", &DocumentController::currentDocument);
  NS_OPERATION(c, "clearRecentDocuments:", &DocumentController::clearRecentDocuments);
})

namespace {

std::string textOf(Object* o) {
  auto* s = as<String>(o);
  return s ? s->str() : std::string();
}

// A value of the wrong kind counts as absent: textOf turns it into an empty string, and an entry
// that is no dictionary is skipped. Only a missing name drops a type, since lookups elsewhere go
// by name.
std::vector<DocumentType> typesFromInfo(Dictionary* info) {
  std::vector<DocumentType> types;
  auto* declared = info ? as<Array>(info->objectForKey("CFBundleDocumentTypes")) : nullptr;
  if (!declared) return types;
  for (const Ref<Object>& entry : *declared) {
    auto* d = as<Dictionary>(entry.get());
    if (!d) continue;
    DocumentType t;
    t.name = textOf(d->objectForKey("CFBundleTypeName"));
    t.role = textOf(d->objectForKey("CFBundleTypeRole"));
    t.className = textOf(d->objectForKey("NSDocumentClass"));
    if (auto* package = as<Number>(d->objectForKey("LSTypeIsPackage")))
      t.isPackage = package->boolValue();
    if (auto* extensions = as<Array>(d->objectForKey("CFBundleTypeExtensions")))
      for (const Ref<Object>& e : *extensions) t.extensions.push_back(textOf(e.get()));
    if (!t.name.empty()) types.push_back(std::move(t));
  }
  return types;
}

std::string lower(std::string s) {
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // bytes above 0x7f would be where char is signed.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

DocumentController& DocumentController::shared() {
  // Held by a plain pointer, so no static destructor runs for the controller at exit.
  static DocumentController* controller = make<DocumentController>().leak();
  return *controller;
}

const std::vector<DocumentType>& DocumentController::documentTypes() const {
  if (!typesRead_) {
    // The flag marks the read, not a filled list, so a bundle that declares no types is parsed
    // only once.
    typesRead_ = true;
    types_ = typesFromInfo(Bundle::mainBundle().infoDictionary());
  }
  return types_;
}

void DocumentController::setDocumentTypes(std::vector<DocumentType> types) {
  // Setting the flag here keeps a later documentTypes() from replacing these types with the
  // bundle's.
  typesRead_ = true;
  types_ = std::move(types);
}

// A class matches the types declared for its ancestors too, so a subclass needs no declaration of
// its own.
std::vector<std::string> DocumentController::typesForClass(const Class& cls, bool writable) const {
  std::vector<std::string> names;
  for (const DocumentType& t : documentTypes())
    if (cls.isSubclassOfName(t.className) && (!writable || t.role == "Editor"))
      names.push_back(t.name);
  return names;
}

std::string DocumentController::typeFromFileExtension(const std::string& path) const {
  std::string extension = std::filesystem::path(path).extension().string();
  if (extension.empty()) return {};
  // The extension comes with its dot, which the declared ones lack: "Plan.TXT" gives ".TXT", then
  // "txt". Case is ignored on both sides, and the first declared type that matches wins.
  extension = lower(extension.substr(1));
  for (const DocumentType& t : documentTypes())
    for (const std::string& e : t.extensions)
      if (lower(e) == extension) return t.name;
  return {};
}

std::string DocumentController::extensionForType(const std::string& type) const {
  for (const DocumentType& t : documentTypes())
    if (t.name == type && !t.extensions.empty()) return t.extensions.front();
  return {};
}

Class* DocumentController::documentClassForType(const std::string& type) const {
  for (const DocumentType& t : documentTypes())
    if (t.name == type) {
      // The first type of that name decides: if its class is not loaded or is no Document, the
      // answer is null and later types are not tried.
      Class* cls = Class::named(t.className);
      return cls && cls->isSubclassOf(Document::staticClass()) ? cls : nullptr;
    }
  return nullptr;
}

Ref<Document> DocumentController::makeDocumentOfType(const std::string& type,
                                                     std::string& why) const {
  // On failure, why receives a clause without a full stop, because the callers set it inside a
  // sentence of their alert.
  Class* cls = documentClassForType(type);
  if (!cls || !cls->canInstantiate()) {
    why = "no document class is loaded for the type " + (type.empty() ? "(none)" : type);
    return nullptr;
  }
  Ref<Document> document = as<Document>(cls->instantiate());
  if (!document) why = "the class " + cls->name() + " makes no documents";
  return document;
}

Document* DocumentController::openUntitledDocumentOfType(const std::string& type, bool display) {
  std::string why;
  Ref<Document> document = makeDocumentOfType(type, why);
  if (!document) {
    runAlertPanel("New", "A new document could not be made: " + why + ".", {"OK"});
    return nullptr;
  }
  document->setFileType(type);
  // From here documents_ shares ownership, so the pointer returned below outlives the local
  // reference. It is good only as long as something still holds the document.
  addDocument(document.get());
  document->makeWindowControllers();
  if (display) document->showWindows();
  return document.get();
}

Document* DocumentController::openDocumentWithContentsOfFile(const std::string& path,
                                                             bool display) {
  // A file that is already open is not read again, so its unsaved edits stay and no second
  // document competes for the same file.
  if (Document* open = documentForFileName(path)) {
    if (display) open->showWindows();
    return open;
  }
  const std::string type = typeFromFileExtension(path);
  std::string why, raised;
  Ref<Document> document = type.empty() ? nullptr : makeDocumentOfType(type, why);
  if (type.empty()) why = "its kind is not known by its name";
  // Stays false on each way to fail: an unknown type, no document made, a read that answers false,
  // and a read that raises. One block below then reports them all.
  bool read = false;
  if (document) {
    try {
      read = document->initWithContentsOfFileOfType(path, type);
      if (!read) why = "it is not a readable file of the type " + type;
    } catch (const Exception& e) {
      // The alert says why; the log also names the exception.
      why = e.reason();
      // Kept apart from why so that the exception's name reaches the log but not the alert.
      raised = " (" + e.name() + ")";
    }
  }
  if (!read) {
    const std::string name = std::filesystem::path(path).filename().string();
    log::error("Could not open " + path + ": " + why + raised);
    runAlertPanel("Open", "The document \"" + name + "\" could not be opened: " + why + ".",
                  {"OK"});
    // The document has not been added yet, so leaving here drops the controller's only reference
    // to it.
    return nullptr;
  }
  // Uses the path given, since an import loses its file name in the next step but still belongs
  // among the recent files.
  noteNewRecentDocumentFileName(path);
  // An import is saved as a new file of the document's own type.
  if (!document->isNativeType(type)) document->setFileName("");
  addDocument(document.get());
  document->makeWindowControllers();
  if (display) document->showWindows();
  return document.get();
}

// Compares the files themselves rather than the spelling of their paths, so a relative path or a
// symbolic link finds the open document. With the error code passed in, a file that no longer
// exists counts as no match instead of raising.
Document* DocumentController::documentForFileName(const std::string& path) const {
  if (path.empty()) return nullptr;
  std::error_code ec;
  for (const Ref<Document>& d : documents_)
    if (!d->fileName().empty() && std::filesystem::equivalent(d->fileName(), path, ec))
      return d.get();
  return nullptr;
}

// Adding a document twice has no effect. New ones go to the end, which currentDocument relies on
// when no window decides.
void DocumentController::addDocument(Document* document) {
  if (document && !std::any_of(documents_.begin(), documents_.end(),
                               [document](const Ref<Document>& d) { return d.get() == document; }))
    documents_.emplace_back(document);
}

void DocumentController::removeDocument(Document* document) {
  std::erase_if(documents_, [document](const Ref<Document>& d) { return d.get() == document; });
}

// isWindowLoaded is asked before window(), so only controllers with a loaded window are compared.
// The fallback also covers the case where no window of the program is active.
Document* DocumentController::currentDocument() const {
  const QWidget* active = QApplication::activeWindow();
  for (const Ref<Document>& d : documents_)
    for (const Ref<WindowController>& c : d->windowControllers())
      if (active && c->isWindowLoaded() && c->window()->widget() == active) return d.get();
  return documents_.empty() ? nullptr : documents_.back().get();
}

// The first declared type with the role "Editor" is the one made; without such a type the command
// does nothing.
void DocumentController::newDocument(Object*) {
  for (const DocumentType& t : documentTypes())
    if (t.role == "Editor") {
      openUntitledDocumentOfType(t.name, true);
      return;
    }
}

void DocumentController::openDocument(Object*) {
  // The panel offers the extensions of all types in one list; the type is worked out afterwards
  // from the chosen path.
  OpenPanelRequest request;
  request.title = "Open";
  for (const DocumentType& t : documentTypes())
    request.fileTypes.insert(request.fileTypes.end(), t.extensions.begin(), t.extensions.end());
  if (auto path = PanelService::current().runOpenPanel(request))
    openDocumentWithContentsOfFile(*path, true);
}

namespace {
constexpr const char* kRecentDocuments = "NSRecentDocuments";
}  // namespace

// Files that are gone are left out of the answer but stay stored until
// noteNewRecentDocumentFileName next writes the list.
std::vector<std::string> DocumentController::recentDocumentFileNames() const {
  std::vector<std::string> paths;
  std::error_code ec;
  if (Array* stored = UserDefaults::standardUserDefaults()->arrayForKey(kRecentDocuments))
    for (const auto& entry : *stored)
      if (auto* path = as<String>(entry.get()); path && std::filesystem::exists(path->str(), ec))
        paths.push_back(path->str());
  return paths;
}

void DocumentController::noteNewRecentDocumentFileName(const std::string& path) {
  if (path.empty()) return;
  std::error_code ec;
  // Makes spellings comparable as text: "/a/b/../c.txt" becomes "/a/c.txt". Symbolic links are not
  // resolved.
  const std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
  auto recent = Array::mutableArray();
  recent->addObject(String::with(absolute));
  // Skipping the same path moves a known file to the front instead of listing it twice. With ten
  // others stored, the new path and the first nine are kept and the oldest drops out.
  for (const std::string& p : recentDocumentFileNames())
    if (p != absolute && recent->count() < maximumRecentDocumentCount)
      recent->addObject(String::with(p));
  UserDefaults::standardUserDefaults()->setObjectForKey(recent, kRecentDocuments);
}

void DocumentController::clearRecentDocuments(Object*) {
  UserDefaults::standardUserDefaults()->removeObjectForKey(kRecentDocuments);
}

bool DocumentController::reviewUnsavedDocumentsAndClose() {
  // A copy, because closing takes documents out of documents_ and would upset a loop over it; the
  // copy also keeps each document alive until its close() returns. Asking in a first loop and
  // closing in a second lets one refusal leave every document open.
  const std::vector<Ref<Document>> open = documents_;
  for (const Ref<Document>& d : open)
    if (!d->canCloseDocument()) return false;
  for (const Ref<Document>& d : open) d->close();
  return true;
}

}  // namespace ns
