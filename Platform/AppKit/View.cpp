#include "Platform/AppKit/View.h"

#include <QWidget>

namespace ns {

NS_REGISTER_ABSTRACT_CLASS(View, Object, 0, NS_NO_SETUP)

Rect View::frame() const {
  QWidget* w = widget();
  if (!w) return {};
  const QRect g = w->geometry();
  return {static_cast<double>(g.x()), static_cast<double>(g.y()), static_cast<double>(g.width()),
          static_cast<double>(g.height())};
}

void View::setFrame(const Rect& r) {
  if (QWidget* w = widget())
    w->setGeometry(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                   static_cast<int>(r.height));
}

void View::setNeedsDisplay() {
  if (QWidget* w = widget()) w->update();
}

}  // namespace ns
