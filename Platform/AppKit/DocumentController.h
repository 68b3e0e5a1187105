#pragma once
// The document controller (NSDocumentController): the document types the
// program declares in its Info.plist ("CFBundleDocumentTypes": name,
// extensions, role, document class, directory flag), the open documents,
// and the File menu's New and Open.
//
// Opening never half-succeeds: a file that cannot be read gives one alert
// naming the file and the reason and leaves no document. A document read
// from a type its class cannot write (an import) opens untitled, so saving
// asks for a place and never writes over the imported file. The files
// opened and saved lately are kept, newest first, in the user defaults
// ("NSRecentDocuments", at most ten) for the File menu's Open Recent.

#include <string>
#include <vector>

#include "Platform/AppKit/Document.h"

namespace ns {

struct DocumentType {
  std::string name;
  std::vector<std::string> extensions;  // without dot
  std::string role;                     // "Editor" (read and written) or "Viewer" (read)
  std::string className;
  bool isPackage = false;  // a directory
};

class DocumentController : public Object {
  NS_CLASS(DocumentController)
 public:
  static DocumentController& shared();

  // Read from the main bundle's Info.plist on first use.
  const std::vector<DocumentType>& documentTypes() const;
  void setDocumentTypes(std::vector<DocumentType> types);
  // The types declared for the class, in declaration order (writable: Editor only).
  std::vector<std::string> typesForClass(const Class& cls, bool writable) const;
  // The type whose extensions hold the path's extension; empty when none.
  std::string typeFromFileExtension(const std::string& path) const;
  std::string extensionForType(const std::string& type) const;
  // The loaded document class the type names; null when none is loaded.
  Class* documentClassForType(const std::string& type) const;

  Document* openUntitledDocumentOfType(const std::string& type, bool display);
  // The open document of that file, else the file opened; null (after one
  // alert) when it cannot be opened.
  Document* openDocumentWithContentsOfFile(const std::string& path, bool display);
  Document* documentForFileName(const std::string& path) const;

  void addDocument(Document* document);
  void removeDocument(Document* document);
  const std::vector<Ref<Document>>& documents() const { return documents_; }
  // The document of the active window, else the one opened last.
  Document* currentDocument() const;

  // File menu.
  void newDocument(Object* sender);
  void openDocument(Object* sender);
  // Recent files that still exist, newest first.
  std::vector<std::string> recentDocumentFileNames() const;
  void noteNewRecentDocumentFileName(const std::string& path);
  void clearRecentDocuments(Object* sender);
  static constexpr std::size_t maximumRecentDocumentCount = 10;

  // Asks about every edited document before quitting; false when the user
  // cancelled (nothing is closed then).
  bool reviewUnsavedDocumentsAndClose();

 private:
  Ref<Document> makeDocumentOfType(const std::string& type, std::string& why) const;

  mutable bool typesRead_ = false;
  mutable std::vector<DocumentType> types_;
  std::vector<Ref<Document>> documents_;
};

}  // namespace ns
