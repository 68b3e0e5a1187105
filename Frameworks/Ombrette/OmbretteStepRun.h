#pragma once
// A driver's runs of steps: each step in its own turn of the event loop
// under a progress panel "step n of m" with Cancel. The run is the panel's
// delegate, so Cancel, Esc and Ctrl+period between steps reach its abort
// and drop the steps not begun; during a calculation that polls they stop
// the calculation, and a calculation that reports its progress through the
// run ends the run with it. When every run asked for has ended, the
// callbacks waiting for it are called once, in the order they came.

#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "Frameworks/Ombrette/OmbretteDriver.h"

class ProgressPanel;

class StepRun : public ns::Object {
  NS_CLASS(StepRun)
 public:
  static constexpr int kLastStep = 5;

  explicit StepRun(OmbretteDriver& driver);
  ~StepRun() override;

  void enqueue(int count);
  bool isRunning() const { return count_ > 0 || !pending_.empty(); }
  void afterSteps(std::function<void(const StepsReport&)> done);
  // Drops the steps not begun; answers YES (the panel's key equivalent).
  bool abort();
  // Answers whether the calculation should stop (which also ends the run).
  bool reportProgress(double fraction);
  // The driver closed: nothing more runs.
  void driverClosed();
  ProgressPanel* panel() const { return panel_.get(); }

 private:
  void scheduleNext();
  void runNext();
  void runStep(OmbretteDriver& driver, int step);
  void showProgress(double fraction);
  void finish();

  ns::Weak<OmbretteDriver> driver_;
  std::unique_ptr<QObject> context_;  // the deferred turns go with the run
  std::deque<int> pending_;
  int count_ = 0;  // steps of the run going on
  int step_ = 0;   // the last step begun
  StepsReport report_;
  ns::Ref<ProgressPanel> panel_;
  std::vector<std::function<void(const StepsReport&)>> waiting_;
};
