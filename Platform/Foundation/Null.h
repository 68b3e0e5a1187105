#pragma once
// The platform's null object (NSNull): one shared instance standing for
// "nothing" inside collections.

#include "Platform/Foundation/Class.h"

namespace ns {

class Null : public Object {
  NS_CLASS(Null)
 public:
  static Null* null();
  std::string description() const override { return "<null>"; }
  Ref<Object> copy() const override { return Ref<Object>(null()); }
  Ref<Object> initWithCoder(Coder&) override { return Ref<Object>(null()); }
};

}  // namespace ns
