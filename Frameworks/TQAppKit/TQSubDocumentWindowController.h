#pragma once
// A window controller of a tree document, titled with its own class name
// and the document's display name ("TQSubDocumentsBrowser 3 (3)").

#include "Platform/AppKit/Document.h"
#include "Platform/AppKit/WindowController.h"

class TQSubDocumentWindowController : public ns::WindowController {
  NS_CLASS(TQSubDocumentWindowController)
 public:
  void updateTitle();
  // "%@ %@" of the class name and the name; "%@ (no document)" without one.
  std::string windowTitleForDocumentDisplayName(const std::string& name) override;
};
