/*
 * Shows a double value as a share of its maximum on an integer progress bar. The setters store
 * their value and call show(), which recomputes the bar; display() repaints it immediately.
 */
#include "Platform/AppKit/ProgressIndicator.h"

#include <algorithm>
#include <cmath>

namespace ns {

NS_REGISTER_CLASS_FULL(ProgressIndicator, "NSProgressIndicator", Object, 0,
                       NS_FACTORY(ProgressIndicator), NS_NO_SETUP)

namespace {
constexpr int Steps = 10000;  // the bar's integer range for the double value
}

ProgressIndicator::ProgressIndicator() : bar_(new QProgressBar) {
  bar_->setRange(0, Steps);
  bar_->setTextVisible(false);
  show();
}

ProgressIndicator::~ProgressIndicator() {
  if (bar_ && !bar_->parent()) delete bar_.data();
}

void ProgressIndicator::setDoubleValue(double v) {
  value_ = v;
  show();
}

void ProgressIndicator::setMaxValue(double m) {
  max_ = m;
  show();
}

// 25 of 100 becomes 0.25 and bar position 2500. Only the bar is clamped, so value_ may exceed
// max_; a maximum of 0 or less shows an empty bar.
void ProgressIndicator::show() {
  const double fraction = max_ > 0 ? std::clamp(value_ / max_, 0.0, 1.0) : 0.0;
  if (bar_) bar_->setValue(static_cast<int>(std::lround(fraction * Steps)));
}

void ProgressIndicator::display() {
  if (bar_) bar_->repaint();
}

}  // namespace ns
