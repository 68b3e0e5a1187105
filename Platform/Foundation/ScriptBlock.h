#pragma once
// A block of the scripting interpreter as the analysis calls it: evaluated
// with one to three arguments (value:, value:value:, value:value:value:),
// numbers passed as ns::Number. The interpreter supplies the concrete
// blocks; without one none are installed and the built-in formulas apply.

#include <initializer_list>
#include <optional>

#include "Platform/Foundation/Class.h"

class ScriptBlock : public ns::Object {
  NS_CLASS(ScriptBlock)
 public:
  // The number of arguments the block declares.
  virtual int numArgs() const = 0;
  // Evaluates the block; may answer null.
  virtual ns::Ref<ns::Object> evaluate(ns::Args args) = 0;

  // value:, value:value: and value:value:value: in one.
  ns::Ref<ns::Object> value(std::initializer_list<ns::Ref<ns::Object>> args) {
    return evaluate({args.begin(), args.size()});
  }
  // A number of the interpreter.
  static ns::Ref<ns::Object> number(double v);

  // The double value a block's result answers: a number's, or that of an
  // object that answers doubleValue; none for anything else.
  static std::optional<double> doubleValueOf(ns::Object* result);
};
