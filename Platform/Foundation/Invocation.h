#pragma once
// A call held as an object (NSInvocation): a target, a selector and one boxed
// argument per colon of the selector, performed through the target's table
// of named operations. Positions count from the target: 0 is the target,
// i >= 1 the i-th argument; a position past the last argument is refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Class.h"

namespace ns {

class Invocation : public Object {
  NS_CLASS(Invocation)
 public:
  Invocation() = default;
  Invocation(Object* target, std::string_view selector) : target_(target) { setSelector(selector); }

  Object* target() const { return target_.get(); }
  void setTarget(Object* target) { target_ = target; }
  const std::string& selector() const { return selector_; }
  // Keeps the arguments already set that the new selector still takes.
  void setSelector(std::string_view selector);
  std::int64_t numberOfArguments() const { return static_cast<std::int64_t>(arguments_.size()); }

  Object* argumentAtIndex(std::int64_t position) const;
  void setArgumentAtIndex(Object* argument, std::int64_t position);

  // Performs the call and answers its result; raises without a target.
  Ref<Object> invoke() const { return performOn(target_, arguments_); }
  // The same call with one position taken by the argument, the invocation
  // itself left as it is set.
  Ref<Object> invokeWithArgumentAtIndex(Object* argument, std::int64_t position) const;

 private:
  void requirePosition(std::int64_t position) const;
  Ref<Object> performOn(const Ref<Object>& target, const std::vector<Ref<Object>>& arguments) const;

  Ref<Object> target_;
  std::string selector_;
  std::vector<Ref<Object>> arguments_;
};

}  // namespace ns
