#include "Platform/Foundation/ScriptBlock.h"

#include "Platform/Foundation/Number.h"

NS_REGISTER_ABSTRACT_CLASS(ScriptBlock, ns::Object, 0, NS_NO_SETUP)

ns::Ref<ns::Object> ScriptBlock::number(double v) { return ns::Number::withDouble(v); }

std::optional<double> ScriptBlock::doubleValueOf(ns::Object* result) {
  if (!result) return std::nullopt;
  if (auto* n = ns::as<ns::Number>(result)) return n->doubleValue();
  if (!result->respondsTo("doubleValue")) return std::nullopt;
  if (auto n = ns::as<ns::Number>(result->perform("doubleValue"))) return n->doubleValue();
  return std::nullopt;
}
