#pragma once
// The interpreter's number class, found by the name "Number": a real number
// of the scripting side, not a platform number, so callers that look the
// class up (typed value arrays, the harmonic analysis) can tell the two
// apart. In Lua it is a handle that takes part in arithmetic and
// comparisons by its value.

#include "Platform/Foundation/Class.h"

namespace ns::script {

class ScriptNumber : public Object {
  NS_CLASS(ScriptNumber)
 public:
  ScriptNumber() = default;
  explicit ScriptNumber(double v) : value_(v) {}
  static Ref<ScriptNumber> numberWithDouble(double v) { return make<ScriptNumber>(v); }
  double doubleValue() const { return value_; }

  bool isEqual(const Object* other) const override;
  std::size_t hash() const override;
  std::string description() const override;

 private:
  double value_ = 0;
};

}  // namespace ns::script
