#include "Platform/Foundation/Invocation.h"

#include <algorithm>

#include "Platform/Foundation/Binding.h"

namespace ns {

NS_REGISTER_CLASS_FULL(Invocation, "NSInvocation", Object, 0, NS_FACTORY(Invocation), [](Class& c) {
  NS_OPERATION(c, "target", &Invocation::target);
  NS_OPERATION(c, "setTarget:", &Invocation::setTarget);
  NS_OPERATION(c, "selector", &Invocation::selector);
  NS_OPERATION(c, "setSelector:", &Invocation::setSelector);
  NS_OPERATION(c, "numberOfArguments", &Invocation::numberOfArguments);
  NS_OPERATION(c, "argumentAtIndex:", &Invocation::argumentAtIndex);
  NS_OPERATION(c, "setArgument:atIndex:", &Invocation::setArgumentAtIndex);
  NS_OPERATION(c, "invoke", &Invocation::invoke);
})

void Invocation::setSelector(std::string_view selector) {
  selector_ = std::string(selector);
  arguments_.resize(static_cast<std::size_t>(std::ranges::count(selector_, ':')));
}

void Invocation::requirePosition(std::int64_t position) const {
  if (position < 0 || position > numberOfArguments())
    Exception::raise(InvalidArgumentException,
                     "position " + std::to_string(position) + " is outside the invocation of \"" +
                         selector_ + "\" (0 to " + std::to_string(numberOfArguments()) + ")");
}

Object* Invocation::argumentAtIndex(std::int64_t position) const {
  requirePosition(position);
  return position == 0 ? target_.get() : arguments_[static_cast<std::size_t>(position - 1)].get();
}

void Invocation::setArgumentAtIndex(Object* argument, std::int64_t position) {
  requirePosition(position);
  if (position == 0)
    target_ = argument;
  else
    arguments_[static_cast<std::size_t>(position - 1)] = argument;
}

Ref<Object> Invocation::invokeWithArgumentAtIndex(Object* argument, std::int64_t position) const {
  requirePosition(position);
  if (position == 0) return performOn(Ref<Object>(argument), arguments_);
  std::vector<Ref<Object>> arguments = arguments_;
  arguments[static_cast<std::size_t>(position - 1)] = argument;
  return performOn(target_, arguments);
}

Ref<Object> Invocation::performOn(const Ref<Object>& target,
                                  const std::vector<Ref<Object>>& arguments) const {
  if (!target)
    Exception::raise(InvalidArgumentException,
                     "an invocation of \"" + selector_ + "\" without a target");
  return target->perform(selector_, arguments);
}

}  // namespace ns
