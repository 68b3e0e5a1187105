// The driver's runs of steps: StepRun (OmbretteStepRun.h) and the driver's operations that start,
// await and report them.
#include <algorithm>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteStepRun.h"
#include "Frameworks/TQAppKit/ProgressPanel.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/KeyDownPoll.h"
#include "Platform/Foundation/Binding.h"

using ns::Object;
using ns::Ref;

// Runs the driver's numbered steps one at a time, each from a deferred call, with a progress panel
// and a report at the end. Requested counts queue in pending_; runNext takes one, performs steps 1
// up to that count and then takes the next, until finish closes the panel and hands the report to
// the waiting callbacks. Abort, failure and closing share one device: they empty the queue and set
// step_ to count_, so that no further step starts.
NS_REGISTER_ABSTRACT_CLASS(StepRun, ns::Object, 0,
                           [](ns::Class& c) { NS_OPERATION(c, "abort", &StepRun::abort); })

StepRun::StepRun(OmbretteDriver& driver)
    : driver_(&driver), context_(std::make_unique<QObject>()) {}

StepRun::~StepRun() {
  // Whoever waits hears of the end even when the driver goes between steps.
  if (isRunning() || !waiting_.empty()) {
    report_.closed = true;
    finish();
  }
}

void StepRun::enqueue(int count) {
  if (count <= 0) return;
  report_.requested += std::min(count, kLastStep);
  // A request is capped at kLastStep. While another run is under way it only waits in the queue.
  pending_.push_back(std::min(count, kLastStep));
  if (count_ == 0) scheduleNext();
}

void StepRun::afterSteps(std::function<void(const StepsReport&)> done) {
  if (!done) return;
  waiting_.push_back(std::move(done));
  // With nothing running, the callback still comes later and not from inside this call. The second
  // test leaves it to the run's own finish if a run has started meanwhile.
  if (!isRunning())
    ns::deferAction(context_.get(), 0, [this] {
      if (!isRunning()) finish();
    });
}

void StepRun::scheduleNext() {
  ns::deferAction(context_.get(), 0, [this] { runNext(); });
}

void StepRun::runNext() {
  // A step may close the driver, so these references hold both the run and the driver until the
  // method returns.
  Ref<StepRun> keep(this);
  Ref<OmbretteDriver> driver(driver_.get());
  if (!driver) return;
  // True at the start (0 of 0), after the last step and after an abort. With a count of 3, the
  // fourth call finds 3 >= 3 and takes the next request or finishes.
  if (step_ >= count_) {
    step_ = 0;
    count_ = 0;
    if (pending_.empty()) return finish();
    count_ = pending_.front();
    pending_.pop_front();
  }
  if (!panel_) {
    panel_ = ns::make<ProgressPanel>();
    panel_->setTitle(driver->ombretteKey());
    panel_->setDelegate(this);
    panel_->progressView()->setMaxValue(1.0);
    panel_->orderFront();
  }
  const int step = ++step_;
  showProgress(0);
  const bool ran = ns::runAction([&] { runStep(*driver, step); });
  if (ran) {
    ++report_.done;
  } else {
    // A failed step also drops the requests still queued behind it.
    report_.failed = true;
    pending_.clear();
    step_ = count_;
  }
  // A driver closed during its step leaves the ending to this line, because driverClosed does not
  // finish a busy run.
  if (!driver_ || report_.closed) return finish();
  scheduleNext();
}

void StepRun::runStep(OmbretteDriver& driver, int step) {
  // Marks the driver busy for the length of the step, which is what driverClosed asks about.
  OmbretteDriver::BusyScope busy(driver);
  FindPredicateSpecification* specification = driver.findPredicatesWindowController();
  switch (step) {
    case 1:
      driver.initSearchWithFindPredicateSpecification(specification);
      driver.doSearchWithFindPredicateSpecification(specification);
      driver.showEvaluationView(nullptr);
      break;
    case 2:
      // A driver with neither operation passes this step with nothing done, and it still counts as
      // done.
      if (driver.respondsTo("doCalculate:"))
        driver.perform("doCalculate:", {Ref<Object>()});
      else if (driver.respondsTo("doCalculateWeight:"))
        driver.perform("doCalculateWeight:", {Ref<Object>()});
      break;
    case 3:
      driver.hideWindow(nullptr);
      break;
    case 4:
      driver.closeOmbretteWindows();
      break;
    default:
      driver.closeOmbrette();
      break;
  }
}

void StepRun::showProgress(double fraction) {
  if (!panel_ || count_ <= 0) return;
  panel_->setString("step " + std::to_string(step_) + " of " + std::to_string(count_));
  // Finished steps plus the part of the current one: step 2 of 4, half done, gives (1 + 0.5) / 4 =
  // 0.375.
  panel_->progressView()->setDoubleValue((step_ - 1 + std::clamp(fraction, 0.0, 1.0)) / count_);
  panel_->progressView()->display();
}

bool StepRun::abort() {
  if (!isRunning()) return false;
  report_.cancelled = true;
  pending_.clear();
  // Does not interrupt a step in progress; that step has to notice through reportProgress, whose
  // true result means stop.
  step_ = count_;
  return true;
}

bool StepRun::reportProgress(double fraction) {
  showProgress(fraction);
  if (!ns::calculationShouldStop()) return false;
  abort();
  return true;
}

void StepRun::driverClosed() {
  if (!isRunning()) return;
  report_.closed = true;
  pending_.clear();
  step_ = count_;
  // Between steps the run ends now; inside one, when that step returns.
  OmbretteDriver* driver = driver_.get();
  if (!driver || !driver->isBusy()) {
    // The callbacks called by finish may release the last other reference to this run.
    Ref<StepRun> keep(this);
    finish();
  }
}

void StepRun::finish() {
  if (panel_) {
    panel_->setDelegate(nullptr);
    panel_->close();
    panel_ = nullptr;
  }
  step_ = count_ = 0;
  // Report, counters and waiting list are taken out and reset before any callback runs, so a
  // callback can start new steps or wait again without mixing with this run.
  const StepsReport report = report_;
  report_ = {};
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& done : waiting) ns::runAction([&] { done(report); });
}

// --- the driver's side ------------------------------------------------------

StepRun& OmbretteDriver::steps() {
  if (!steps_) steps_ = ns::make<StepRun>(*this);
  return *steps_;
}

void OmbretteDriver::performStepsUntil(int count) {
  // Once closing has begun, no new steps are accepted.
  if (count <= 0 || closed_ || closing_) return;
  steps().enqueue(count);
}

bool OmbretteDriver::isRunningSteps() const { return steps_ && steps_->isRunning(); }

void OmbretteDriver::afterSteps(std::function<void(const StepsReport&)> done) {
  steps().afterSteps(std::move(done));
}

bool OmbretteDriver::reportCalculationProgress(double fraction) {
  // Outside a run there is no progress to show, and only the stop request is checked.
  if (steps_ && steps_->isRunning()) return steps_->reportProgress(fraction);
  return ns::calculationShouldStop();
}

ProgressPanel* OmbretteDriver::progressPanel() const { return steps_ ? steps_->panel() : nullptr; }
