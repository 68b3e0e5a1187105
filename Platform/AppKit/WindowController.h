#pragma once
// A window controller (NSWindowController): the window of one document,
// loaded from a registered layout with the controller as its owner (the
// layout connects "window"), titled after the document with its edited mark.

#include <string>

#include "Platform/AppKit/Document.h"
#include "Platform/AppKit/Window.h"

namespace ns {

class WindowController : public Object {
  NS_CLASS(WindowController)
 public:
  WindowController() = default;
  explicit WindowController(std::string windowNibName) : nibName_(std::move(windowNibName)) {}
  WindowController* initWithWindowNibName(const std::string& name);
  ~WindowController() override;

  const std::string& windowNibName() const { return nibName_; }
  // The document is not retained: it owns its controllers.
  Document* document() const { return document_.get(); }
  void setDocument(Document* document);

  // Loads the layout on first use; null when it gives no window.
  Window* window();
  void setWindow(Window* window);
  bool isWindowLoaded() const { return window_ != nullptr; }
  void showWindow(Object* sender);
  void close();

  virtual std::string windowTitleForDocumentDisplayName(const std::string& name) { return name; }
  // The title from the document's display name, with the edited mark.
  void synchronizeWindowTitleWithDocumentName();

 protected:
  virtual void windowDidLoad() {}

 private:
  std::string nibName_;
  Weak<Document> document_;
  Ref<Window> window_;
  bool loading_ = false;
};

}  // namespace ns
