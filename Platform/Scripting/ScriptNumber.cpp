/*
 * Registers a boxed double under the name "Number" and gives it equality, hash and text by value
 * alone.
 */
#include "Platform/Scripting/ScriptNumber.h"

#include <functional>

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"

namespace ns::script {

NS_REGISTER_CLASS_FULL(ScriptNumber, "Number", Object, 0, NS_FACTORY(ScriptNumber), [](Class& c) {
  NS_CLASS_OPERATION(c, "numberWithDouble:", &ScriptNumber::numberWithDouble);
  NS_OPERATION(c, "doubleValue", &ScriptNumber::doubleValue);
})

bool ScriptNumber::isEqual(const Object* other) const {
  const auto* n = dynamic_cast<const ScriptNumber*>(other);
  return n && n->value_ == value_;
}

// -0.0 equals 0.0 in isEqual, so both hash as 0.0: equal numbers must share a hash.
std::size_t ScriptNumber::hash() const { return std::hash<double>{}(value_ == 0 ? 0.0 : value_); }

std::string ScriptNumber::description() const { return format("%.15g", value_); }

}  // namespace ns::script
