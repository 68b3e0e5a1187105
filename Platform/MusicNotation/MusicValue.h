#pragma once
// A value of a score: an integer (32 bits), a real number, a text, an
// envelope, a wave table or an object constant. Parameters of notes and
// variables of score files hold one. Texts and the other objects are
// immutable and shared; copying a value copies a reference.
//
// Every value reads as a real (noValue, a NaN, when it holds no number),
// as an integer (a real truncated toward zero and held to 32 bits, 0 when
// it holds no number) and as a text. A text holding a number, between
// blanks at most, reads as that number. A value takes 12 bytes, so that a
// note's parameters lie close together.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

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
  MusicValue(const MusicValue& o) : kind_(o.kind_), payload_(o.payload_) {
    if (const Object* held = object()) held->retain();
  }
  MusicValue(MusicValue&& o) noexcept
      : kind_(std::exchange(o.kind_, Kind::Integer)), payload_(std::exchange(o.payload_, {})) {}
  MusicValue& operator=(MusicValue&& o) noexcept {
    if (this != &o) {
      releaseHeld();
      kind_ = std::exchange(o.kind_, Kind::Integer);
      payload_ = std::exchange(o.payload_, {});
    }
    return *this;
  }
  MusicValue& operator=(const MusicValue& o) { return *this = MusicValue(o); }
  ~MusicValue() { releaseHeld(); }

  static MusicValue integer(std::int32_t v) { return MusicValue(Kind::Integer, std::uint64_t(v)); }
  static MusicValue real(double v) {
    return MusicValue(Kind::Real, std::bit_cast<std::uint64_t>(v));
  }
  static MusicValue text(Ref<String> text);
  static MusicValue text(std::string_view text) { return MusicValue::text(String::with(text)); }
  // An envelope, wave table or object constant, by its class.
  static MusicValue object(Ref<Object> object);

  Kind kind() const { return kind_; }
  bool isNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Real; }
  // The integer of an integer value, the real of a real value.
  std::int32_t integerValue() const { return static_cast<std::int32_t>(payload()); }
  double realValue() const { return std::bit_cast<double>(payload()); }
  // The text, envelope, wave table or object; null for numbers.
  Object* object() const {
    return isNumber() ? nullptr : reinterpret_cast<Object*>(static_cast<std::uintptr_t>(payload()));
  }

  double asReal() const {
    return kind_ == Kind::Integer ? integerValue()
           : kind_ == Kind::Real  ? realValue()
                                  : realOfObject();
  }
  std::int32_t asInt() const {
    return kind_ == Kind::Integer ? integerValue() : clampToInt(asReal());
  }
  Ref<String> asText() const;

  // A real held to 32 bits, truncated toward zero (0 for a NaN).
  static std::int32_t clampToInt(double v);
  // Numbers as score files write them: "%d" for integers, "%.15g" for reals.
  static std::string textOfReal(double v);

 private:
  MusicValue(Kind kind, std::uint64_t bits) : kind_(kind), payload_(split(bits)) {}
  // Takes over a share of the object.
  MusicValue(Kind kind, Object* object)
      : MusicValue(kind, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object))) {}

  // The number a text holds; noValue for other objects.
  double realOfObject() const;
  void releaseHeld() {
    if (const Object* held = object()) held->release();
  }
  // The payload in two halves, so that a value is aligned to 4 bytes and a
  // parameter's number fits beside it in 16.
  using Halves = std::array<std::uint32_t, 2>;
  static Halves split(std::uint64_t bits) { return std::bit_cast<Halves>(bits); }
  std::uint64_t payload() const { return std::bit_cast<std::uint64_t>(payload_); }

  Kind kind_ = Kind::Integer;
  // The integer, the real's bits or the object's pointer, which holds a share.
  Halves payload_ = {0, 0};
};

}  // namespace ns
