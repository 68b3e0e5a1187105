#pragma once
// The one way from Qt's event loop into the model: every target/action
// dispatch, timer and deferred call runs here. What it raises (ns::Exception,
// std::exception or anything else) is logged with its name and reason and
// shown in one alert; the program goes on. Nothing thrown may leave a Qt slot.

#include <functional>
#include <string_view>
#include <utility>

#include "Platform/Foundation/Object.h"

class QObject;

namespace ns {

namespace detail {
// Logs and shows the exception being handled.
void reportCurrentException();
}  // namespace detail

// Runs one call; answers whether it completed without raising.
template <class Call>
bool runAction(Call&& call) noexcept {
  try {
    std::forward<Call>(call)();
    return true;
  } catch (...) {
    detail::reportCurrentException();
    return false;
  }
}

// Sends selector to target, with sender as its argument when the selector
// takes one. Answers whether the target answers the selector and the action
// completed; answer, when given, receives what the target answered.
bool sendAction(Object* target, std::string_view selector, Object* sender);
bool sendAction(Object* target, std::string_view selector, Object* sender, Ref<Object>& answer);

// Runs call once after msec milliseconds (0: when the event loop is next
// idle), unless context has gone by then.
void deferAction(QObject* context, int msec, std::function<void()> call);

}  // namespace ns
