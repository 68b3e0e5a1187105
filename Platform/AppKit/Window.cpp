#include "Platform/AppKit/Window.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "Platform/Foundation/Number.h"

namespace ns {
namespace {

// Turns Qt's close event into the delegate's questions.
class CloseFilter : public QObject {
 public:
  CloseFilter(Window& window, QObject* parent) : QObject(parent), window_(window) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Close) return false;
    if (!window_.shouldClose()) {
      event->ignore();
      return true;
    }
    window_.willClose();
    return false;
  }

 private:
  Window& window_;
};

}  // namespace

NS_REGISTER_CLASS(Window, Object, 0)

Window::Window(bool isPanel) : widget_(std::make_unique<QWidget>()) {
  if (isPanel) widget_->setWindowFlag(Qt::Tool);
  widget_->setLayout(new QVBoxLayout);
  widget_->installEventFilter(new CloseFilter(*this, widget_.get()));
}

Window::~Window() {
  // No questions while the widget goes with its owner.
  for (auto* f : widget_->findChildren<CloseFilter*>()) widget_->removeEventFilter(f);
}

std::string Window::title() const { return widget_->windowTitle().toStdString(); }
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
  auto answer = as<Number>(d->perform("windowShouldClose:", {Ref<Object>(this)}));
  return !answer || answer->boolValue();
}

void Window::willClose() {
  Ref<Object> keep(this);
  if (Object* d = delegate(); d && d->respondsTo("windowWillClose:"))
    d->perform("windowWillClose:", {Ref<Object>(this)});
}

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
  if (shows)
    widget_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  else
    widget_->setFixedSize(widget_->size());
}

void Window::cascadeTopLeftFromPoint(int x, int y) { widget_->move(x, y); }
QRect Window::frame() const { return widget_->geometry(); }
void Window::setFrame(const QRect& r) { widget_->setGeometry(r); }

}  // namespace ns
