/*
 * Takes calls from Qt into the model and keeps whatever they throw from travelling further.
 * sendAction and deferAction both go through runAction, whose handler calls
 * reportCurrentException; that sorts the exception by type and passes a name and a reason to
 * report, which logs first and then tries an alert.
 */
#include "Platform/AppKit/ActionFunnel.h"

#include <cxxabi.h>

#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"

namespace ns {
namespace {

std::string typeName(const std::type_info& type) {
  // The demangler allocates its result with malloc, hence free as the deleter; when it fails, the
  // mangled name is used instead.
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? name.get() : type.name();
}

void report(const std::string& name, const std::string& reason) {
  log::error(name + ": " + reason);
  // An alert runs an event loop of its own; what fails meanwhile is logged
  // only, so that one fault never stacks alerts.
  static bool alerting = false;
  if (alerting) return;
  alerting = true;
  // runAction is noexcept and reports from its handler, so an exception escaping here would
  // terminate the program, and the flag below would stay set.
  try {
    PanelService::current().runAlert({name, reason, {"OK"}});
  } catch (...) {
    log::error("the alert of " + name + " could not be shown");
  }
  alerting = false;
}

}  // namespace

void detail::reportCurrentException() {
  try {
    // Rethrowing needs an exception in flight; called outside a handler, this terminates.
    throw;
  } catch (const Exception& e) {
    report(e.name(), e.reason());
  } catch (const std::exception& e) {
    report(typeName(typeid(e)), e.what());
  } catch (...) {
    report("unknown exception", "an action raised something that is not an exception");
  }
}

bool sendAction(Object* target, std::string_view selector, Object* sender, Ref<Object>& answer) {
  if (!target || selector.empty() || !target->respondsTo(selector)) return false;
  // Neither may go while the action runs, whatever it does to its owners.
  Ref<Object> keepTarget(target), keepSender(sender);
  // answer is assigned only once perform returns, so an action that raises leaves the caller's old
  // value in it.
  return runAction([&] {
    answer = selector.ends_with(':') ? target->perform(selector, {Ref<Object>(sender)})
                                     : target->perform(selector);
  });
}

bool sendAction(Object* target, std::string_view selector, Object* sender) {
  Ref<Object> ignored;
  return sendAction(target, selector, sender, ignored);
}

void deferAction(QObject* context, int msec, std::function<void()> call) {
  auto run = [call = std::move(call)] { runAction(call); };
  if (context)
    QTimer::singleShot(msec, context, std::move(run));
  else
    QTimer::singleShot(msec, std::move(run));
}

}  // namespace ns
