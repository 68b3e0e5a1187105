#pragma once
// A view (NSView) as an object over its Qt widget: its frame in its
// superview and redisplay. Each kind of view answers its widget.

#include "Platform/AppKit/Geometry.h"
#include "Platform/Foundation/Class.h"

class QWidget;

namespace ns {

class View : public Object {
  NS_CLASS(View)
 public:
  // Null once the widget has gone with a window.
  virtual QWidget* widget() const = 0;
  Rect frame() const;
  void setFrame(const Rect& r);
  void setNeedsDisplay();
};

}  // namespace ns
