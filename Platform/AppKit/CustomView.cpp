/*
 * Runs a view's drawRect for two kinds of output. The widget's paint event and drawInto both end
 * in drawWith, which makes the painter available while drawRect runs; they differ in the transform
 * and in the dirty rectangle, the exposed part for one and the whole bounds for the other.
 */
#include "Platform/AppKit/CustomView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include "Platform/Foundation/ScopeExit.h"

namespace ns {

NS_REGISTER_CLASS(CustomView, View, 0)

namespace {

class DrawingWidget : public QWidget {
 public:
  explicit DrawingWidget(CustomView& view) : view_(&view) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!view_) return;
    QPainter p(this);
    view_->paintExposed(p, e->rect());
  }

 private:
  Weak<CustomView> view_;
};

Rect rectOf(const QRectF& r) { return {r.x(), r.y(), r.width(), r.height()}; }

}  // namespace

CustomView::CustomView() : widget_(new DrawingWidget(*this)) {}

CustomView::~CustomView() { delete widget_.data(); }

void CustomView::paintExposed(QPainter& painter, const QRect& exposed) {
  painter.setClipRect(exposed);
  const QTransform t = boundsTransform();
  painter.setTransform(t);
  // The exposed area is in widget coordinates; the inverse transform turns it into bounds units.
  drawWith(painter, rectOf(t.inverted().mapRect(QRectF(exposed))));
}

void CustomView::drawInto(QPaintDevice& device) {
  QPainter p(&device);
  const Size f = frame().size();
  const double w = f.width > 0 ? f.width : device.width();
  const double h = f.height > 0 ? f.height : device.height();
  // A frame 200 wide on a device 800 wide scales by 4; an empty frame takes the device's size and
  // scales by 1.
  QTransform fill = QTransform::fromScale(device.width() / w, device.height() / h);
  p.setTransform(boundsTransform() * fill);
  drawWith(p, bounds());
}

void CustomView::drawWith(QPainter& painter, const Rect& dirty) {
  // Putting back the previous painter, not null, lets a drawInto made during a drawing return to
  // it.
  QPainter* outer = painter_;
  painter_ = &painter;
  const auto restore = scopeExit([&] { painter_ = outer; });
  drawRect(dirty);
}

}  // namespace ns
