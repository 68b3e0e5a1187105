#pragma once
// The application object (NSApplication): the process-wide delegate, the
// main menu model and the document of the main window. The Qt application
// itself is made by the program's main function; this object only holds
// what the platform's application answers.

#include "Platform/AppKit/Menu.h"

namespace ns {

class Application : public Object {
  NS_CLASS(Application)
 public:
  static Application& shared();

  Object* delegate() const { return delegate_.get(); }
  // The application keeps its delegate for its whole life.
  void setDelegate(Object* d) { delegate_ = d; }

  Menu* mainMenu() const { return mainMenu_.get(); }
  void setMainMenu(Menu* m) { mainMenu_ = m; }

  // The document of the main window, if any (not retained).
  Object* mainWindowDocument() const { return mainDocument_.get(); }
  void setMainWindowDocument(Object* d) { mainDocument_ = d; }
  // Whether that document answers isDocumentEdited with YES.
  bool isMainWindowDocumentEdited() const;

  // The process name, as the platform's process information gives it.
  static std::string processName();

 private:
  Ref<Object> delegate_;
  Ref<Menu> mainMenu_;
  Weak<Object> mainDocument_;
};

}  // namespace ns
