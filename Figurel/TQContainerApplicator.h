#pragma once
// Applies one call to every element of a list or dictionary and collects the
// answers. For each element (for a dictionary, the value under each key) the
// invocation is performed with the element at position indexInInvocation (0
// the target, i >= 1 the i-th argument; every other position as the
// invocation holds it); an answer other than none is appended to the
// destination, or for a dictionary stored under the element's key. The
// destination is a new mutable list or dictionary matching the source, or a
// new instance of the class given (named by text through the named
// operations).

#include <cstdint>

#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Invocation.h"

class TQContainerApplicator : public ns::Object {
  NS_CLASS(TQContainerApplicator)
 public:
  TQContainerApplicator() = default;

  // The source is a list, a dictionary or none; a class that makes no
  // instance is refused.
  TQContainerApplicator* initWithSourceContainerDestClass(ns::Object* source,
                                                          const ns::Class* destClass);
  TQContainerApplicator* initWithSourceContainerDestClass(ns::Object* source,
                                                          ns::String* destClassName);

  ns::Object* destinationContainer() const { return dest_.get(); }
  ns::Invocation* invocation() const { return invocation_.get(); }
  void setInvocation(ns::Invocation* invocation) { invocation_ = invocation; }
  std::int32_t indexInInvocation() const { return indexInInvocation_; }
  void setIndexInInvocation(std::int32_t index) { indexInInvocation_ = index; }

  // Raises without an invocation, and when the destination is not a mutable
  // container of the source's kind.
  void invoke();

 private:
  bool isDict_ = false;
  ns::Ref<ns::Object> source_;
  ns::Ref<ns::Object> dest_;
  ns::Ref<ns::Invocation> invocation_;
  std::int32_t indexInInvocation_ = 0;
};
