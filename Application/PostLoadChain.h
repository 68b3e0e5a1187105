#pragma once
// The load actions that follow an import: one key of
// "VudeDocument/ombretteLoadActions" per tick of 0.1 s. Each tick reads the
// dictionary afresh, loads the key's built-in bundle for the owner's
// coordinator and has every driver that signed in run the key's script or
// steps. A plug-in driver runs its steps in turns of the event loop and
// tells when they have ended (OmbretteDriver's afterSteps, other drivers
// through RunEndReporting); the next tick comes 0.1 s after the runs of its
// tick have all ended. The chain's enumerator holds its owner weakly, and
// the chain stops, loading nothing more, once the owner is gone.

#include <functional>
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

// Where a chain stands: its owner, its coordinator and the keys the
// dictionary held at the start, the next one to take.
class PostLoadEnumerator : public ns::Object {
  NS_CLASS(PostLoadEnumerator)
 public:
  // The coordinator that loads bundles for the live owner.
  using Coordinator = std::function<OmbretteLoading*(ns::Object& owner)>;
  ns::Weak<ns::Object> owner;
  Coordinator coordinator;
  ns::Ref<ns::Array> keys;  // a copy: later edits of the defaults add or drop none
  std::size_t next = 0;
};

class PostLoadChain {
 public:
  static constexpr int kTickMsec = 100;
  static constexpr const char* kDefaultsKey = "VudeDocument/ombretteLoadActions";

  // The dictionary in the user defaults, or null.
  static ns::Ref<ns::Dictionary> ombretteLoadScripts();

  using Coordinator = PostLoadEnumerator::Coordinator;

  // Schedules the first tick over the keys the dictionary holds now.
  static void start(ns::Object& owner, Coordinator coordinator);
  // The next tick of the enumerator's chain, 0.1 s from now.
  static void scheduleTimerWithEnumerator(PostLoadEnumerator& enumerator);
  // One tick: the enumerator's next key loaded and acted on, then the next
  // tick scheduled; a used-up enumerator or a gone owner ends the chain.
  static void timedPerformPostLoadActions(PostLoadEnumerator& enumerator);

 private:
  // Schedules the next tick once every one of the drivers has ended its run.
  static void scheduleAfterRunsOf(PostLoadEnumerator& enumerator,
                                  const std::vector<ns::Ref<ns::Object>>& drivers);
};
