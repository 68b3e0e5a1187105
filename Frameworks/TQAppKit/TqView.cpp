#include "Frameworks/TQAppKit/TqView.h"

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(TqView, ns::View, 0, [](ns::Class& c) {
  NS_OPERATION(c, "sizeBy::", &TqView::sizeBy);
  NS_OPERATION(c, "moveBy::", &TqView::moveBy);
})

TqView::TqView() : widget_(new QWidget) {}

TqView::~TqView() {
  if (widget_ && !widget_->parent()) delete widget_.data();
}
