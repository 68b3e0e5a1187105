#include "Platform/AppKit/Window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/QtMenu.h"
#include "Platform/AppKit/Toolbar.h"
#include "Platform/AppKit/View.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/UserDefaults.h"

namespace ns {

// Turns Qt's close event into the delegate's questions.
class CloseFilter : public QObject {
 public:
  CloseFilter(Window& window, QObject* parent) : QObject(parent), window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // For those who follow a run without a screen (TQ_DEBUG).
    if (event->type() == QEvent::Show && watched == window_.widget())
      log::debug("shows the window \"" + window_.title() + "\"");
    if (event->type() == QEvent::WindowActivate) window_.didBecomeKey();
    if (event->type() == QEvent::WindowDeactivate) window_.didResignKey();
    if (event->type() == QEvent::KeyPress && window_.cancelAction_ &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      Ref<Window> keep(&window_);
      window_.cancelAction_();
      return true;
    }
    if (event->type() != QEvent::Close) return false;
    Ref<Window> keep(&window_);
    bool closes = window_.shouldClose();
    if (closes)
      window_.willClose();
    else
      event->ignore();
    // When the delegate gave the window up, it goes as keep does, and its
    // widget must outlive the event it is handling.
    window_.deferWidgetDeletion_ = keep->retainCount() == 1;
    return !closes;
  }

 private:
  Window& window_;
};

namespace {

std::string frameKey(const std::string& name) { return "NSWindow Frame " + name; }

}  // namespace

NS_REGISTER_CLASS_WITH(Window, Object, 0, [](Class& c) {
  // Menu items and buttons send these to a panel as its target.
  NS_OPERATION(c, "orderFront:", &Window::orderFront);
  NS_OPERATION(c, "orderOut:", &Window::orderOut);
  NS_OPERATION(c, "makeKeyAndOrderFront:", &Window::makeKeyAndOrderFront);
  NS_OPERATION(c, "performClose:", &Window::performClose);
})

Window::Window(bool isPanel) : widget_(std::make_unique<QWidget>()) {
  if (isPanel) widget_->setWindowFlag(Qt::Tool);
  widget_->setLayout(new QVBoxLayout);
  widget_->installEventFilter(new CloseFilter(*this, widget_.get()));
}

Window::~Window() {
  // No questions while the widget goes with its owner.
  for (auto* f : widget_->findChildren<CloseFilter*>()) widget_->removeEventFilter(f);
  if (deferWidgetDeletion_) widget_.release()->deleteLater();
}

void Window::addSubview(View& view) {
  if (QWidget* w = view.widget()) widget_->layout()->addWidget(w);
}

void Window::addSubview(PopUpButton& button) {
  if (QWidget* w = button.widget()) widget_->layout()->addWidget(w);
}

QVBoxLayout& Window::topArea() {
  if (!top_) {
    top_ = new QWidget(widget_.get());
    auto* layout = new QVBoxLayout(top_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    widget_->layout()->setMenuBar(top_);
  }
  return *static_cast<QVBoxLayout*>(top_->layout());
}

void Window::addMenu(Menu* menu) {
  if (!menu) return;
  if (!menuBar_) {
    menuBar_ = new QMenuBar;
    topArea().insertWidget(0, menuBar_);
  }
  static_cast<QMenuBar*>(menuBar_.data())->addMenu(new QtMenu(menu, menuBar_));
}

void Window::setDocumentEdited(bool edited) { widget_->setWindowModified(edited); }
bool Window::isDocumentEdited() const { return widget_->isWindowModified(); }

std::string Window::title() const {
  QString t = widget_->windowTitle();
  return t.remove(QStringLiteral("[*]")).toStdString();  // Qt's place of the edited mark
}
void Window::setTitle(const std::string& t) { widget_->setWindowTitle(QString::fromStdString(t)); }

void Window::makeKeyAndOrderFront(Object*) {
  widget_->show();
  widget_->raise();
  widget_->activateWindow();
}

void Window::orderFront(Object*) {
  widget_->show();
  widget_->raise();
}

void Window::orderOut(Object*) { widget_->hide(); }
bool Window::isVisible() const { return widget_->isVisible(); }

bool Window::shouldClose() {
  Object* d = delegate();
  if (!d || !d->respondsTo("windowShouldClose:")) return true;
  // A delegate whose question fails keeps its window open: nothing is lost.
  Ref<Object> answer;
  if (!sendAction(d, "windowShouldClose:", this, answer)) return false;
  auto* yes = as<Number>(answer.get());
  return !yes || yes->boolValue();
}

void Window::didBecomeKey() {
  Object* d = delegate();
  if (d && d->respondsTo("windowDidBecomeKey:")) sendAction(d, "windowDidBecomeKey:", this);
}

void Window::didResignKey() {
  Object* d = delegate();
  if (d && d->respondsTo("windowDidResignKey:")) sendAction(d, "windowDidResignKey:", this);
}

QWidget* Window::takeContentView() {
  QLayout* layout = widget_->layout();
  std::vector<QWidget*> shown;
  for (int i = 0; i < layout->count(); ++i)
    if (QWidget* w = layout->itemAt(i)->widget()) shown.push_back(w);
  if (shown.size() == 1) {
    layout->removeWidget(shown.front());
    shown.front()->setParent(nullptr);
    return shown.front();
  }
  auto* content = new QWidget;
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget())
      contentLayout->addWidget(w);
    else if (QLayout* inner = item->layout())
      contentLayout->addLayout(inner);
    else
      contentLayout->addItem(item);
    if (item->widget()) delete item;
  }
  return content;
}

void Window::setContentView(QWidget* view) {
  QLayout* layout = widget_->layout();
  while (QLayoutItem* item = layout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (view) layout->addWidget(view);
}

void Window::setToolbar(Toolbar* toolbar) {
  if (toolbar_ && toolbar_->widget()) toolbar_->widget()->setParent(nullptr);
  toolbar_ = toolbar;
  if (toolbar_ && toolbar_->widget()) topArea().addWidget(toolbar_->widget());
}

void Window::willClose() { sendAction(delegate(), "windowWillClose:", this); }

void Window::performClose(Object*) {
  if (!widget_->isVisible()) {
    if (shouldClose()) willClose();
    return;
  }
  widget_->close();
}

void Window::close() {
  if (widget_->isVisible()) {
    widget_->hide();
  }
  willClose();
}

void Window::setShowsResizeIndicator(bool shows) {
  resizable_ = shows;
  if (shows) {
    widget_->setMinimumSize(0, 0);
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    widget_->setFixedSize(widget_->size());
  }
}

void Window::cascadeTopLeftFromPoint(int x, int y) { widget_->move(x, y); }
QRect Window::frame() const { return widget_->geometry(); }
namespace {

// The frame moved, and shrunk where it must, into the free area of the
// screen it most lies on (the primary one when it lies on none), so that a
// frame saved on a screen that has gone comes back where it can be seen.
QRect onScreen(QRect r) {
  QScreen* best = QGuiApplication::primaryScreen();
  qint64 most = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect common = screen->availableGeometry().intersected(r);
    const qint64 area = qint64(common.width()) * common.height();
    if (area > most) {
      most = area;
      best = screen;
    }
  }
  if (!best) return r;
  const QRect area = best->availableGeometry();
  r.setSize(r.size().boundedTo(area.size()));
  r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
  r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
  return r;
}

}  // namespace

void Window::setFrame(const QRect& r) {
  if (!resizable_) widget_->setFixedSize(r.size());
  widget_->setGeometry(r);
}

void Window::saveFrameUsingName(const std::string& name) const {
  UserDefaults* defaults = UserDefaults::standardUserDefaults();
  if (!defaults || name.empty()) return;
  QRect f = frame();
  defaults->setObjectForKey(
      String::with(std::to_string(f.x()) + " " + std::to_string(f.y()) + " " +
                   std::to_string(f.width()) + " " + std::to_string(f.height())),
      frameKey(name));
}

bool Window::setFrameUsingName(const std::string& name) {
  UserDefaults* defaults = UserDefaults::standardUserDefaults();
  Ref<String> text = defaults && !name.empty() ? defaults->stringForKey(frameKey(name)) : nullptr;
  if (!text) return false;
  long v[4];
  const char* p = text->UTF8String();
  for (long& n : v) {
    char* end = nullptr;
    n = std::strtol(p, &end, 10);
    if (end == p || n < -100000 || n > 100000) return false;
    p = end;
  }
  if (v[2] <= 0 || v[3] <= 0) return false;
  setFrame(onScreen(QRect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                          static_cast<int>(v[3]))));
  return true;
}

void Window::setBecomesKeyOnlyIfNeeded(bool onlyIfNeeded) {
  widget_->setAttribute(Qt::WA_ShowWithoutActivating, onlyIfNeeded);
}

}  // namespace ns
