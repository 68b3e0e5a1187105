/*
 * Shows the state of a counted run in a panel loaded from a nib. The constructor loads and fills
 * the panel, begin and advance update it, and the destructor closes it; each acts only when
 * loading succeeded.
 */
#include "Frameworks/Gestura/PerformanceProgress.h"

#include "Frameworks/TQAppKit/ProgressPanel.h"
#include "Frameworks/TQFoundation/NSBundleTq.h"
#include "Frameworks/TQFoundation/TqOwner.h"
#include "Platform/Foundation/CLocale.h"

PerformanceProgress::PerformanceProgress(const std::string& title, unsigned count)
    : owner_(ns::make<TqOwner>()), count_(count) {
  if (tqLoadNibNamedFu("Progress.nib", owner_.get()))
    panel_ = ns::Ref<ProgressPanel>(ns::as<ProgressPanel>(owner_->property()));
  if (!panel_) return;
  panel_->progressView()->setDoubleValue(0);
  panel_->progressView()->setMaxValue(count);
  panel_->setIncrement(1);
  panel_->setTitle(title);
  panel_->setString("Calculation Progress:");
  panel_->makeKeyAndOrderFront();
  panel_->progressView()->display();
}

PerformanceProgress::~PerformanceProgress() {
  if (panel_) panel_->close();
}

void PerformanceProgress::begin(unsigned i) {
  // i counts from 0 and the text from 1: i = 0 with count_ = 12 reads "1 of 12 Events".
  if (panel_) panel_->setString(ns::format("Calculation Progress: %u of %u Events", i + 1, count_));
}

void PerformanceProgress::advance() {
  if (panel_) panel_->increment(nullptr);
}
