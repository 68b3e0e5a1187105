#pragma once
// A progress indicator (NSProgressIndicator) on a QProgressBar: a double
// value between 0 and a maximum, drawn at once on request.

#include <QPointer>
#include <QProgressBar>

#include "Platform/Foundation/Class.h"

namespace ns {

class ProgressIndicator : public Object {
  NS_CLASS(ProgressIndicator)
 public:
  ProgressIndicator();
  ~ProgressIndicator() override;

  // The bar goes with the indicator unless a window took it.
  QProgressBar* widget() const { return bar_.data(); }
  double doubleValue() const { return value_; }
  void setDoubleValue(double v);
  double maxValue() const { return max_; }
  void setMaxValue(double m);
  void incrementBy(double delta) { setDoubleValue(value_ + delta); }
  void display();

 private:
  void show();
  QPointer<QProgressBar> bar_;
  double value_ = 0, max_ = 100;
};

}  // namespace ns
