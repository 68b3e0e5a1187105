/*
 * Gives a view its geometry on top of a Qt widget. The frame is the widget's own geometry in its
 * parent, while the bounds are the view's inner coordinates, following the frame size until one of
 * the bounds setters is called. boundsTransform and convertSizeFromView derive their scales from
 * those two rectangles. When the superview's widget is resized, a watcher hands its old size to
 * resizeWithOldSuperviewSize, which ends in setFrame.
 */
#include "Platform/AppKit/View.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QTransform>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "Platform/AppKit/QtMenu.h"

namespace ns {

NS_REGISTER_ABSTRACT_CLASS(View, Object, 0, NS_NO_SETUP)

namespace {

// Tells the view when its superview's widget changed size.
class SuperviewWatcher : public QObject {
 public:
  SuperviewWatcher(View& view, QWidget* superview) : QObject(view.widget()), view_(&view) {
    superview->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize && view_) {
      const QSize old = static_cast<QResizeEvent*>(e)->oldSize();
      if (old.isValid())
        view_->resizeWithOldSuperviewSize({double(old.width()), double(old.height())});
    }
    return false;
  }

 private:
  Weak<View> view_;
};

Size widgetSize(const QWidget* w) {
  return w ? Size{double(w->width()), double(w->height())} : Size{};
}

// A side of 0 scales against 1.
double against(double side) { return side > 0 ? side : 1; }

}  // namespace

// NaN and infinity give the fallback, not a limit: std::clamp would let NaN through, and
// converting it to int is undefined.
double clampFinite(double v, double lo, double hi, double fallback) {
  if (!std::isfinite(v)) return fallback;
  return std::clamp(v, lo, hi);
}

Rect View::frame() const {
  QWidget* w = widget();
  if (!w) return {};
  const QRect g = w->geometry();
  return {static_cast<double>(g.x()), static_cast<double>(g.y()), static_cast<double>(g.width()),
          static_cast<double>(g.height())};
}

void View::setFrame(const Rect& r) {
  constexpr double m = maxWidgetSide;
  if (QWidget* w = widget())
    w->setGeometry(static_cast<int>(clampFinite(r.x, -m, m, 0)),
                   static_cast<int>(clampFinite(r.y, -m, m, 0)),
                   static_cast<int>(clampFinite(r.width, 0, m, 0)),
                   static_cast<int>(clampFinite(r.height, 0, m, 0)));
}

void View::setFrameSize(Size s) {
  const Rect f = frame();
  setFrame({f.x, f.y, s.width, s.height});
}

void View::setNeedsDisplay() {
  if (QWidget* w = widget()) w->update();
}

// Limits a bounds side to between 1/maxScale and maxScale times the frame side, so the scale stays
// finite when either is 0.
double View::clampedSide(double side, double frameSide) {
  const double f = against(frameSide);
  return clampFinite(side, f / maxScale, f * maxScale, f);
}

Rect View::bounds() const {
  const Size f = frame().size();
  if (!hasBounds_) return {0, 0, f.width, f.height};
  return {bounds_.x, bounds_.y, clampedSide(bounds_.width, f.width),
          clampedSide(bounds_.height, f.height)};
}

void View::setBounds(const Rect& r) {
  setBoundsOrigin(r.origin());
  setBoundsSize(r.size());
}

void View::setBoundsOrigin(Point p) {
  const Rect b = bounds();
  constexpr double m = maxWidgetSide * maxScale;
  // Storing the current size fixes it: from here on the bounds no longer follow the frame size,
  // apart from the clamping in bounds().
  bounds_ = {clampFinite(p.x, -m, m, 0), clampFinite(p.y, -m, m, 0), b.width, b.height};
  hasBounds_ = true;
  setNeedsDisplay();
}

void View::setBoundsSize(Size s) {
  const Rect b = bounds();
  const Size f = frame().size();
  bounds_ = {b.x, b.y, clampedSide(s.width, f.width), clampedSide(s.height, f.height)};
  hasBounds_ = true;
  setNeedsDisplay();
}

QTransform View::boundsTransform() const {
  const Rect b = bounds();
  const Size f = frame().size();
  const double sx = against(f.width) / against(b.width);
  const double sy = against(f.height) / against(b.height);
  if (isFlipped()) return QTransform(sx, 0, 0, sy, -b.x * sx, -b.y * sy);
  // Unflipped views have y growing upward. With a frame height of 100, b.y 20 and sy 2, y 20 maps
  // to 140 - 40 = 100, the bottom edge, and y 70 to 0, the top.
  return QTransform(sx, 0, 0, -sy, -b.x * sx, f.height + b.y * sy);
}

Size View::convertSizeFromView(Size s, const View* other) const {
  // A null other means the size is already in widget pixels. From a view at 2 pixels a unit to one
  // at 4, a width of 10 becomes 20 pixels, then 5 units.
  Size device = s;
  if (other) {
    const Rect ob = other->bounds();
    const Size of = other->frame().size();
    device = {s.width * against(of.width) / against(ob.width),
              s.height * against(of.height) / against(ob.height)};
  }
  const Rect b = bounds();
  const Size f = frame().size();
  return {device.width * against(b.width) / against(f.width),
          device.height * against(b.height) / against(f.height)};
}

void View::setAutoresizingMask(unsigned mask) {
  autoresizingMask_ = mask;
  QWidget* w = widget();
  // Only a widget that already has a parent gets a watcher; otherwise a later call tries again.
  if (!resizeWatcher_ && w && w->parentWidget())
    resizeWatcher_ = new SuperviewWatcher(*this, w->parentWidget());
}

void View::resizeWithOldSuperviewSize(Size old) {
  const QWidget* w = widget();
  if (!w || !w->parentWidget() || autoresizingMask_ == NotSizable) return;
  const Size now = widgetSize(w->parentWidget());
  // The change is shared among the flexible parts of an axis.
  auto share = [this](double change, unsigned a, unsigned b, unsigned c) {
    const int n = int((autoresizingMask_ & a) != 0) + int((autoresizingMask_ & b) != 0) +
                  int((autoresizingMask_ & c) != 0);
    return n ? change / n : 0.0;
  };
  Rect f = frame();
  // With 60 more in width and WidthSizable plus MaxXMargin set, dx is 30: the width grows by 30
  // and the right margin takes the rest without a step of its own.
  const double dx = share(now.width - old.width, MinXMargin, WidthSizable, MaxXMargin);
  const double dy = share(now.height - old.height, MinYMargin, HeightSizable, MaxYMargin);
  if (autoresizingMask_ & MinXMargin) f.x += dx;
  if (autoresizingMask_ & WidthSizable) f.width += dx;
  if (autoresizingMask_ & MinYMargin) f.y += dy;
  if (autoresizingMask_ & HeightSizable) f.height += dy;
  setFrame(f);
}

void View::setMenu(Menu* menu) {
  menu_ = menu;
  QWidget* w = widget();
  if (!w || menuConnected_) return;
  menuConnected_ = true;
  w->setContextMenuPolicy(Qt::CustomContextMenu);
  Weak<View> self(this);
  // Connected once; the menu is looked up at each request, so later setMenu calls need no new
  // connection. self is weak as the widget may outlive the view.
  QObject::connect(w, &QWidget::customContextMenuRequested, w, [self, w](const QPoint& at) {
    if (!self || !self->menu()) return;
    QtMenu shown(self->menu());
    shown.exec(w->mapToGlobal(at));
  });
}

}  // namespace ns
