#pragma once
// The application object (NSApplication): the process-wide delegate, the
// main menu model, the document of the main window and modal sessions. The
// Qt application itself is made by the program's main function; this object
// only holds what the platform's application answers.
//
// A modal session shows a window application-modal and runs a nested event
// loop until stopModalWithCode: (or abortModal) ends it, answering the code.
// A window that goes while its session runs ends it with the abort code.
// Tests answer sessions through a ScopedModalAnswer, as they answer panels.

#include <cstdint>
#include <functional>

#include "Platform/AppKit/Menu.h"

namespace ns {

class Window;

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

  static constexpr std::int64_t ModalResponseStop = -1000;
  static constexpr std::int64_t ModalResponseAbort = -1001;
  std::int64_t runModalForWindow(Window* window);
  // End the innermost session; nothing without one.
  void stopModal() { stopModalWithCode(ModalResponseStop); }
  void stopModalWithCode(std::int64_t code);
  void abortModal() { stopModalWithCode(ModalResponseAbort); }
  // The window of the innermost session, or null.
  Window* modalWindow() const;

 private:
  Ref<Object> delegate_;
  Ref<Menu> mainMenu_;
  Weak<Object> mainDocument_;
};

// While it lives, modal sessions are answered by the function in place of a
// person: it is called with the window once the window shows, and what it
// does (usually an action that stops the session) ends the session; one it
// does not stop ends with ModalResponseAbort.
class ScopedModalAnswer {
 public:
  explicit ScopedModalAnswer(std::function<void(Window&)> answer);
  ~ScopedModalAnswer();
  ScopedModalAnswer(const ScopedModalAnswer&) = delete;
  ScopedModalAnswer& operator=(const ScopedModalAnswer&) = delete;

 private:
  std::function<void(Window&)> answer_;
  ScopedModalAnswer* previous_;
  friend class Application;
};

}  // namespace ns
