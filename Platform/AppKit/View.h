#pragma once
// A view (NSView) as an object over its Qt widget. Its frame lies in the
// superview's widget coordinates; its bounds are its own coordinates, which
// painting maps onto the widget: unless the view is flipped the bounds
// origin is the lower-left corner and y grows upward. Sizes and scales that
// are not finite or out of reach are clamped to what the widget can take.
// Each kind of view answers its widget.

#include <QPointer>

#include "Platform/AppKit/Geometry.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/Foundation/Class.h"

class QTransform;
class QWidget;

namespace ns {

class View : public Object {
  NS_CLASS(View)
 public:
  // How the frame follows a resized superview; the margins and sizes marked
  // take up the change.
  enum AutoresizingMask : unsigned {
    NotSizable = 0,
    MinXMargin = 1,
    WidthSizable = 2,
    MaxXMargin = 4,
    MinYMargin = 8,
    HeightSizable = 16,
    MaxYMargin = 32,
  };
  // The largest frame side a widget takes.
  static constexpr double maxWidgetSide = 16777215;
  // Bounds may scale the frame by at most this factor either way.
  static constexpr double maxScale = 1e6;

  // Null once the widget has gone with a window.
  virtual QWidget* widget() const = 0;
  Rect frame() const;
  void setFrame(const Rect& r);
  void setFrameSize(Size s);
  void setNeedsDisplay();

  Rect bounds() const;
  void setBounds(const Rect& r);
  void setBoundsOrigin(Point p);
  void setBoundsSize(Size s);
  virtual bool isFlipped() const { return false; }
  // Bounds coordinates to widget pixels.
  QTransform boundsTransform() const;
  // A size of the other view, or a device pixel with none, in bounds units.
  Size convertSizeFromView(Size s, const View* other) const;

  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask);
  // Moves and sizes the frame by the mask after the superview changed from
  // the old size to its present one.
  void resizeWithOldSuperviewSize(Size old);

  // The menu of a right click in the view; the view keeps it.
  Menu* menu() const { return menu_.get(); }
  void setMenu(Menu* menu);

 private:
  // The bounds' scale per axis against the frame, within reach.
  static double clampedSide(double side, double frameSide);

  bool hasBounds_ = false;
  Rect bounds_;
  unsigned autoresizingMask_ = NotSizable;
  Ref<Menu> menu_;
  QPointer<QObject> resizeWatcher_;
  bool menuConnected_ = false;
};

// A finite value within [lo, hi]; not finite values go to fallback.
double clampFinite(double v, double lo, double hi, double fallback);

}  // namespace ns
