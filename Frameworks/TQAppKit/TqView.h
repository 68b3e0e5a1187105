#pragma once
// A plain view that accepts the older system's resize and move messages
// ("sizeBy::", "moveBy::") and ignores them.

#include <QPointer>
#include <QWidget>

#include "Platform/AppKit/View.h"

class TqView : public ns::View {
  NS_CLASS(TqView)
 public:
  TqView();
  ~TqView() override;
  QWidget* widget() const override { return widget_.data(); }
  void sizeBy(double, double) {}
  void moveBy(double, double) {}

 private:
  QPointer<QWidget> widget_;
};
