#pragma once
// A column browser over the document tree below its document: column 0
// lists the document's children, each later column the children of the row
// selected before it. A changed node invalidates its ancestors' columns
// from the depth of the change on.

#include "Frameworks/TQAppKit/TQSubDocumentWindowController.h"
#include "Platform/AppKit/Browser.h"
#include "Platform/Foundation/Array.h"

class TQSubDocumentsBrowser : public TQSubDocumentWindowController {
  NS_CLASS(TQSubDocumentsBrowser)
 public:
  ns::Browser* browser() const { return browser_.get(); }
  void setBrowser(ns::Browser* browser);
  int validStringColumn() const { return validStringColumn_; }

  void validateColumn(int depth);
  ns::Array* documentsOfBrowserInColumn(ns::Browser* browser, int column);
  bool browserIsColumnValid(ns::Browser* browser, int column);
  int browserNumberOfRowsInColumn(ns::Browser* browser, int column);
  void browserWillDisplayCellAtRowColumn(ns::Browser* browser, ns::BrowserCell* cell, int row,
                                         int column);
  // "Documents — " and the document's name.
  std::string windowTitleForDocumentDisplayName(const std::string& name) override;

 protected:
  void windowDidLoad() override;

 private:
  ns::Ref<ns::Browser> browser_;
  int validStringColumn_ = -1;
};
