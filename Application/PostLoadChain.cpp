/*
 * Walks a list of keys on the event loop, keeping the chain's progress in a reference-counted
 * enumerator. The start arms a timer whose closure holds the enumerator; the tick advances it,
 * sets the drivers going and hands them to a shared countdown, which arms the next timer. The
 * chain therefore lives on through its pending closures alone and ends when a tick returns without
 * scheduling.
 */
#include "Application/PostLoadChain.h"

#include <memory>

#include "Application/PostLoadAction.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"
#include "Platform/Foundation/UserDefaults.h"

NS_REGISTER_CLASS(PostLoadEnumerator, ns::Object, 0)

namespace {

// Keys name a bundle inside the built-in plug-ins folder, never a path.
bool isPlainFileName(const ns::Object* key) {
  auto* text = ns::as<ns::String>(key);
  if (!text) return false;
  const std::string& s = text->str();
  return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos;
}

void perform(ns::Object& driver, const PostLoadAction& action) {
  if (action.script) {
    ns::Ref<ns::Object> interpreter =
        driver.perform("scriptInterpreterCreateIfNecessary:", {ns::Number::withBool(true)});
    if (interpreter) interpreter->perform("execute:", {ns::String::with(*action.script)});
  } else if (action.steps) {
    driver.perform("performStepsUntil:", {ns::Number::withInt(*action.steps)});
  }
}

// Calls done once the driver's runs have ended; at once for a driver that
// does not run in turns.
void whenRunsEnd(ns::Object& driver, const std::function<void()>& done) {
  // afterSteps passes a report that the chain has no use for, so done is wrapped to drop it. The
  // last branch must call done too: a driver that never reported would leave the count above zero
  // and stall the chain.
  if (auto* plugIn = ns::as<OmbretteDriver>(&driver))
    plugIn->afterSteps([done](const StepsReport&) { done(); });
  else if (auto* runs = dynamic_cast<RunEndReporting*>(&driver))
    runs->whenRunEnds(done);
  else
    done();
}

}  // namespace

ns::Ref<ns::Dictionary> PostLoadChain::ombretteLoadScripts() {
  return ns::Ref<ns::Dictionary>(
      ns::UserDefaults::standardUserDefaults()->dictionaryForKey(kDefaultsKey));
}

void PostLoadChain::start(ns::Object& owner, Coordinator coordinator) {
  auto enumerator = ns::make<PostLoadEnumerator>();
  enumerator->owner = &owner;
  enumerator->coordinator = std::move(coordinator);
  // Without a dictionary keys stays null, and the first tick then ends the chain.
  if (auto actions = ombretteLoadScripts()) enumerator->keys = actions->allKeys();
  scheduleTimerWithEnumerator(*enumerator);
}

void PostLoadChain::scheduleTimerWithEnumerator(PostLoadEnumerator& enumerator) {
  ns::deferAction(nullptr, kTickMsec, [keep = ns::Ref<PostLoadEnumerator>(&enumerator)] {
    timedPerformPostLoadActions(*keep);
  });
}

void PostLoadChain::timedPerformPostLoadActions(PostLoadEnumerator& enumerator) {
  // A strong reference for the whole tick: the scripts and steps run below could otherwise let the
  // owner go while the coordinator is working for it.
  ns::Ref<ns::Object> owner(enumerator.owner.get());
  if (!owner || !enumerator.keys || enumerator.next >= enumerator.keys->count()) return;
  // The position moves on before anything is loaded or run, so a key is taken once whatever comes
  // of it.
  ns::Object* key = enumerator.keys->objectAtIndex(enumerator.next++);
  auto actions = ombretteLoadScripts();
  std::vector<ns::Ref<ns::Object>> drivers;
  if (isPlainFileName(key)) {
    OmbretteLoading* coordinator =
        enumerator.coordinator ? enumerator.coordinator(*owner) : nullptr;
    ns::Ref<ns::Dictionary> tools;
    if (coordinator)
      tools = coordinator->newToolsFromLoadingBuiltIn(ns::as<ns::String>(key)->str());
    // Looked up after the bundle is loaded, so an entry that asks for nothing, such as an empty
    // text, still loads its bundle; its drivers are then left alone.
    const auto action = PostLoadAction::forValue(actions ? actions->objectForKey(key) : nullptr);
    if (tools && !action.isNone()) {
      const ns::Ref<ns::Array> toolKeys = tools->allKeys();
      for (const auto& toolKey : *toolKeys)
        if (ns::Object* driver = tools->objectForKey(toolKey.get())) {
          // Held before it is set going, so that the driver is still there to be asked about the
          // end of its run.
          drivers.emplace_back(driver);
          ns::runAction([&] { perform(*driver, action); });
        }
    }
  }
  // Reached for a refused key or a bundle without tools as well: the list is then empty and the
  // next tick is scheduled at once.
  scheduleAfterRunsOf(enumerator, drivers);
}

void PostLoadChain::scheduleAfterRunsOf(PostLoadEnumerator& enumerator,
                                        const std::vector<ns::Ref<ns::Object>>& drivers) {
  // One count for each driver and one for this call, so that a driver that
  // ends at once does not schedule before the others are asked.
  auto running = std::make_shared<std::size_t>(drivers.size() + 1);
  // With two drivers the count starts at 3. If the first ends at once it falls to 2, the call
  // below makes it 1, and the second driver's end makes it 0 and schedules the tick. Each callback
  // must come exactly once, or the tick comes early or not at all.
  const std::function<void()> done = [keep = ns::Ref<PostLoadEnumerator>(&enumerator), running] {
    if (--*running == 0) scheduleTimerWithEnumerator(*keep);
  };
  for (const auto& driver : drivers) whenRunsEnd(*driver, done);
  done();
}
