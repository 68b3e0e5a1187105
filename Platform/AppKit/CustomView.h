#pragma once
// A view that draws itself: painting calls drawRect with the exposed part of
// the bounds while the painter maps bounds onto the widget, so a drawing
// works in bounds units. The same drawing goes into any paint device (an
// offscreen image, a printer page), scaled to fill it. No antialiasing
// unless a drawing turns it on.

#include <QPointer>

#include "Platform/AppKit/View.h"

class QPainter;
class QPaintDevice;
class QWidget;

namespace ns {

class CustomView : public View {
  NS_CLASS(CustomView)
 public:
  CustomView();
  // The widget goes with the view.
  ~CustomView() override;

  QWidget* widget() const override { return widget_.data(); }
  virtual void drawRect(const Rect& dirty) {}
  // The painter of the drawing under way; null outside one.
  QPainter* painter() const { return painter_; }
  bool isDrawing() const { return painter_ != nullptr; }
  // Draws the whole bounds onto the device now.
  void drawInto(QPaintDevice& device);
  // Draws what the widget exposes; the widget's paint event calls it.
  void paintExposed(QPainter& painter, const QRect& exposed);

 private:
  void drawWith(QPainter& painter, const Rect& dirty);

  QPointer<QWidget> widget_;
  QPainter* painter_ = nullptr;
};

}  // namespace ns
