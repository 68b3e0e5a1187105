#pragma once
// A window or panel (NSWindow, NSPanel) as an object: a top-level Qt widget
// with a content view, a title, and a delegate that is asked
// "windowShouldClose:" (with the window) before closing and told
// "windowWillClose:" (with the window) when it closes. The delegate may give
// up the window while it is being told: the widget then goes once the close
// event is over. Becoming the active window tells it "windowDidBecomeKey:",
// ceasing to be it "windowDidResignKey:" (with the window).
// A window may have a cancel action, which Escape calls.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/Class.h"

class QVBoxLayout;

namespace ns {

class Toolbar;
class Menu;
class PopUpButton;
class View;

class Window : public Object {
  NS_CLASS(Window)
 public:
  // A panel is a tool window that floats above the document windows.
  explicit Window(bool isPanel = true);
  ~Window() override;

  QWidget* widget() const { return widget_.get(); }
  // The view that holds the window's contents.
  QWidget* contentView() const { return widget_.get(); }
  // Lays the view out below what the content view holds already.
  void addSubview(View& view);
  void addSubview(PopUpButton& button);
  // Adds the menu to the window's own menu bar, made on first use.
  void addMenu(Menu* menu);
  // The edited mark of the document the window shows.
  void setDocumentEdited(bool edited);
  bool isDocumentEdited() const;

  // The window's content as one widget, taken out of the window: its only
  // widget, or a new widget holding everything it showed (empty when it
  // showed nothing).
  QWidget* takeContentView();
  // The view becomes the window's whole content; the window takes it.
  void setContentView(QWidget* view);
  Toolbar* toolbar() const { return toolbar_.get(); }
  // Shown above the content; the window keeps it.
  void setToolbar(Toolbar* toolbar);

  std::string title() const;
  void setTitle(const std::string& title);
  Object* delegate() const { return delegate_.get(); }
  void setDelegate(Object* d) { delegate_ = d; }

  void makeKeyAndOrderFront(Object* sender = nullptr);
  void orderFront(Object* sender = nullptr);
  void orderOut(Object* sender = nullptr);
  bool isVisible() const;
  // Closes as the user would: the delegate may refuse.
  void performClose(Object* sender = nullptr);
  // Closes without asking; the delegate is still told.
  void close();

  void setShowsResizeIndicator(bool shows);
  bool showsResizeIndicator() const { return resizable_; }
  // Moves the window so that its top-left corner lies at the point.
  void cascadeTopLeftFromPoint(int x, int y);
  QRect frame() const;
  // Without resize indicator the frame's size becomes the fixed size.
  void setFrame(const QRect& r);
  // The frame kept in the user defaults under "NSWindow Frame <name>" as
  // "x y width height". Restoring answers false, changing nothing, when
  // nothing usable is stored; a restored frame is brought onto the screen.
  void saveFrameUsingName(const std::string& name) const;
  bool setFrameUsingName(const std::string& name);
  // Escape, in the window or passed on by one of its views, calls the action.
  void setCancelAction(std::function<void()> action) { cancelAction_ = std::move(action); }
  // Showing the window does not make it the key window.
  void setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded);

  // Called from the close event: asks and tells the delegate.
  bool shouldClose();
  void willClose();
  void didBecomeKey();
  void didResignKey();

 private:
  friend class CloseFilter;
  std::unique_ptr<QWidget> widget_;
  Weak<Object> delegate_;
  Ref<Toolbar> toolbar_;
  // Above the content: the menu bar, then the toolbar.
  QVBoxLayout& topArea();
  QPointer<QWidget> top_;
  QPointer<QWidget> menuBar_;
  bool resizable_ = true;
  bool deferWidgetDeletion_ = false;
  std::function<void()> cancelAction_;
};

}  // namespace ns
