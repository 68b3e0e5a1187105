#pragma once
// The progress panel of a performance run over a kernel: titled with the
// score's class name, it shows "Calculation Progress:" and then the event
// under way, and advances by one per event. It closes when the run ends,
// however it ends. Without the panel's layout the run goes on unseen.

#include <string>

#include "Platform/Foundation/Class.h"

class ProgressPanel;
class TqOwner;

class PerformanceProgress {
 public:
  PerformanceProgress(const std::string& title, unsigned count);
  ~PerformanceProgress();
  PerformanceProgress(const PerformanceProgress&) = delete;
  PerformanceProgress& operator=(const PerformanceProgress&) = delete;

  // Event i (from 0) is under way.
  void begin(unsigned i);
  void advance();

 private:
  ns::Ref<TqOwner> owner_;
  ns::Ref<ProgressPanel> panel_;
  unsigned count_;
};
