#pragma once
// A value of a score: an integer (32 bits), a real number, a text, an
// envelope, a wave table or an object constant. Parameters of notes and
// variables of score files hold one. Texts and the other objects are
// immutable and shared; copying a value copies a reference.
//
// Every value reads as a real (noValue, a NaN, when it holds no number),
// as an integer (a real truncated toward zero and held to 32 bits, 0 when
// it holds no number) and as a text. A text holding a number, between
// blanks at most, reads as that number.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/String.h"

namespace ns {

class MusicValue {
 public:
  enum class Kind : std::uint8_t { Integer, Real, Text, Envelope, WaveTable, Object };

  // The marker of a missing real value.
  static constexpr double noValue = std::numeric_limits<double>::quiet_NaN();
  static bool isNoValue(double v) { return std::isnan(v); }

  MusicValue() = default;
  static MusicValue integer(std::int32_t v) {
    MusicValue value;
    value.number_.integer = v;
    return value;
  }
  static MusicValue real(double v) {
    MusicValue value;
    value.kind_ = Kind::Real;
    value.number_.real = v;
    return value;
  }
  static MusicValue text(Ref<String> text);
  static MusicValue text(std::string_view text) { return MusicValue::text(String::with(text)); }
  // An envelope, wave table or object constant, by its class.
  static MusicValue object(Ref<Object> object);

  Kind kind() const { return kind_; }
  bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Real; }
  // The integer of an integer value, the real of a real value.
  std::int32_t integerValue() const { return static_cast<std::int32_t>(number_.integer); }
  double realValue() const { return number_.real; }
  // The text, envelope, wave table or object; null for numbers.
  Object* object() const { return object_.get(); }

  double asReal() const;
  std::int32_t asInt() const;
  Ref<String> asText() const;

  // A real held to 32 bits, truncated toward zero (0 for a NaN).
  static std::int32_t clampToInt(double v);
  // Numbers as score files write them: "%d" for integers, "%.15g" for reals.
  static std::string textOfReal(double v);

 private:
  Kind kind_ = Kind::Integer;
  union {
    std::int64_t integer = 0;
    double real;
  } number_;
  Ref<Object> object_;
};

}  // namespace ns
