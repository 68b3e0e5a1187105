#pragma once
// The table of document types that can be added to the current document as
// a child ("Add Tool to Doc": menu title -> type), its menu, and the loading
// of "dtxdoc" document bundles, whose principal classes become types.
// Every failure here is logged, never shown.

#include <string>

#include "Platform/AppKit/MenuItem.h"
#include "Platform/Foundation/Dictionary.h"

class TQSubDocumentController : public ns::Object {
  NS_CLASS(TQSubDocumentController)
 public:
  TQSubDocumentController();
  ~TQSubDocumentController() override;

  // The first controller made, or a new one.
  static TQSubDocumentController& sharedDocumentController();

  ns::Dictionary* docClassDictionary() const { return docClassDictionary_.get(); }
  ns::Object* loadedOmbrettesViewer() const { return nullptr; }
  // The menu-bearing item that receives "Add Tool to Doc".
  ns::MenuItem* addSubToolsMenuCell() const { return addSubToolsMenuCell_.get(); }
  void setAddSubToolsMenuCell(ns::MenuItem* item) { addSubToolsMenuCell_ = item; }

  void updateToolsMenu();
  void addSubDocument(ns::Object* menuItem);
  void addSubDocumentOfClassName(const std::string& type);
  void loadBundlesOfTypes(ns::Array* extensions);
  bool loadBundleFromFile(const std::string& path);
  void loadDocumentBundle();
  void loadDocumentBundle(ns::Object* sender);
  static ns::Ref<ns::Array> rootSubDocuments();
  void applicationDidFinishLaunching(ns::Object* notification);

 private:
  ns::Ref<ns::MenuItem> addSubToolsMenuCell_;
  ns::Ref<ns::Dictionary> docClassDictionary_ = ns::Dictionary::mutableDictionary();
};

// Kept for the program's start-up; there is nothing to install.
extern "C" void NSDocumentControllerPatchFor2571388InstallIfNecessary(void);
