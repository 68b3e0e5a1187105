#pragma once
// The load actions that follow an import: one key of
// "VudeDocument/ombretteLoadActions" per tick of 0.1 s. Each tick reads the
// dictionary afresh, loads the key's built-in bundle for the owner's
// coordinator and has every driver that signed in run the key's script or
// steps. A plug-in driver runs its steps in turns of the event loop and
// tells when they have ended (OmbretteDriver's afterSteps, other drivers
// through RunEndReporting); the next tick comes 0.1 s after the runs of its
// tick have all ended. The chain holds its owner weakly and stops,
// loading nothing more, once the owner is gone.

#include <functional>
#include <memory>
#include <vector>

#include "Frameworks/Ombrino/DistributorProtocols.h"

// A driver of another kind that runs its steps in turns of the event loop.
class RunEndReporting {
 public:
  virtual ~RunEndReporting() = default;
  // Calls done once, when the run started last has ended (at once when none
  // runs).
  virtual void whenRunEnds(std::function<void()> done) = 0;
};

class PostLoadChain {
 public:
  static constexpr int kTickMsec = 100;
  static constexpr const char* kDefaultsKey = "VudeDocument/ombretteLoadActions";

  // The dictionary in the user defaults, or null.
  static ns::Ref<ns::Dictionary> ombretteLoadScripts();

  // The coordinator that loads bundles for the live owner.
  using Coordinator = std::function<OmbretteLoading*(ns::Object& owner)>;
  // Schedules the first tick over the keys the dictionary holds now.
  static void start(ns::Object& owner, Coordinator coordinator);

 private:
  struct State;
  static void scheduleTimerWithEnumerator(const std::shared_ptr<State>& state);
  static void timedPerformPostLoadActions(const std::shared_ptr<State>& state);
  // Schedules the next tick once every one of the drivers has ended its run.
  static void scheduleAfterRunsOf(const std::shared_ptr<State>& state,
                                  const std::vector<ns::Ref<ns::Object>>& drivers);
};
