#pragma once
// A document (NSDocument): a file of a type, a change count, its window
// controllers, and the representations that reading and writing go through.
// A file-wrapper representation is preferred; a subclass that answers one
// needs no data representation.
//
// Saving never loses work: the file is written atomically (a temporary
// sibling swapped in), the change count is cleared only after the write
// succeeded, and a failed read or write is shown in an alert naming the
// exception's name and reason. A document without a file, or of a type its
// class cannot write, asks for a place when saved.

#include <string>
#include <vector>

#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/FileWrapper.h"

namespace ns {

class WindowController;

class Document : public Object {
  NS_CLASS(Document)
 public:
  enum ChangeKind : int { ChangeDone = 0, ChangeUndone = 1, ChangeCleared = 2 };

  Document();
  ~Document() override;

  const std::string& fileType() const { return fileType_; }
  void setFileType(const std::string& type) { fileType_ = type; }
  // The file's path; empty while the document is untitled.
  const std::string& fileName() const { return fileName_; }
  void setFileName(const std::string& path);
  // The file's name, else "Untitled", "Untitled 2", ... (kept for the document's life).
  std::string displayName() const;

  virtual void updateChangeCount(int kind);
  bool isDocumentEdited() const { return changeCount_ != 0; }

  // The types the document's class reads and writes: by default those the
  // document controller declares for the class.
  virtual std::vector<std::string> readableTypes() const;
  virtual std::vector<std::string> writableTypes() const;
  virtual bool isNativeType(const std::string& type) const;

  // Representations (none, or false, by default).
  virtual Ref<FileWrapper> fileWrapperRepresentationOfType(const std::string& type);
  virtual bool loadFileWrapperRepresentationOfType(FileWrapper& wrapper, const std::string& type);
  virtual Ref<Data> dataRepresentationOfType(const std::string& type);
  virtual bool loadDataRepresentationOfType(const Data& data, const std::string& type);

  // Reads the file through the representations; may raise ns::Exception.
  virtual bool readFromFileOfType(const std::string& path, const std::string& type);
  // Writes the file atomically; raises ns::Exception saying why it failed.
  virtual void writeToFileOfType(const std::string& path, const std::string& type);
  // Sets file and type, then reads; false (or an exception) when reading fails.
  virtual bool initWithContentsOfFileOfType(const std::string& path, const std::string& type);

  // The File menu's commands.
  void saveDocument(Object* sender);
  void saveDocumentAs(Object* sender);
  void revertDocumentToSaved(Object* sender);
  // Asks "save, don't save or cancel" for an edited document; whether it may close.
  bool canCloseDocument();
  // Closes after canCloseDocument; the File menu's Close.
  void performClose(Object* sender);

  // Windows.
  virtual void makeWindowControllers() {}
  void addWindowController(WindowController* controller);
  void removeWindowController(WindowController* controller);
  const std::vector<Ref<WindowController>>& windowControllers() const { return controllers_; }
  void showWindows();
  // Closes the windows and leaves the document controller; does nothing
  // while the document is being saved or once it is closed (an override
  // asks mayClose before its own work).
  virtual void close();

  // Saves to the path as the type: the write, then the file name, then the
  // change count; an alert on failure. Answers success.
  bool saveToFileOfType(const std::string& path, const std::string& type);

 protected:
  bool mayClose() const { return !closing_ && !saving_; }

 private:
  void updateWindowTitles();

  std::string fileType_;
  std::string fileName_;
  int changeCount_ = 0;
  mutable int untitledNumber_ = 0;
  bool closing_ = false;
  bool saving_ = false;
  std::vector<Ref<WindowController>> controllers_;
};

}  // namespace ns
