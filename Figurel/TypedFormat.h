#pragma once
// Formats a caller's format text over typed arguments, never through printf:
// %d (32-bit, wider values saturate), %ld, %lu, %f (six decimals), %@ (an
// object's text), %% and %*, which consumes one argument and writes nothing
// (also when none is left). A conversion that fits no argument, or that is
// not one of these, raises NSInvalidArgumentException.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace figurel {

struct FormatArgument {
  enum class Kind { Integer, Real, Text };
  static FormatArgument integer(std::int64_t v) { return {Kind::Integer, v, 0.0, {}}; }
  static FormatArgument real(double v) { return {Kind::Real, 0, v, {}}; }
  static FormatArgument text(std::string v) { return {Kind::Text, 0, 0.0, std::move(v)}; }

  Kind kind;
  std::int64_t integerValue;
  double realValue;
  std::string textValue;
};

std::string formatTyped(std::string_view format, std::span<const FormatArgument> arguments);

// The text of a real as %f writes it.
std::string fixedSix(double v);

}  // namespace figurel
