#pragma once
// The plain values that performance scores hand around: a frame interval
// (half-open: origin included, end excluded), a frame of six of them in the
// dimension order E H L D G C, the 64 hierarchy flags (flag i: the space of
// mask i), and a performance field (one factor per active dimension of an
// event, in position order, at most six).
//
// By name they travel boxed: an interval as the value "{dd}" (an array of
// two numbers is taken too), a frame as an array of six intervals, the flags
// and a field as arrays of numbers, and a class as its name.

#include <array>
#include <cstdint>

#include "Platform/Foundation/Binding.h"

struct FrameInterval {
  double origin = 0;
  double end = 0;
  bool operator==(const FrameInterval&) const = default;
};

struct Frame : std::array<FrameInterval, 6> {};

struct Hierarchy : std::array<std::int8_t, 64> {};

struct PerformanceField {
  std::array<double, 6> values{};
  std::int32_t count = 0;

  // n factors of 1.0 (n is cut to 0..6).
  static PerformanceField ones(std::int32_t n);
  double& operator[](std::size_t k) { return values[k]; }
  double operator[](std::size_t k) const { return values[k]; }
};

ns::Ref<ns::Object> box(const FrameInterval& interval);
ns::Ref<ns::Object> box(const FrameInterval* interval);
ns::Ref<ns::Object> box(const Frame& frame);
ns::Ref<ns::Object> box(const Hierarchy& flags);
ns::Ref<ns::Object> box(const PerformanceField& field);

namespace ns {
// A class goes by its name (scripts cannot hold class objects).
Ref<Object> box(Class* cls);
}  // namespace ns

// Unboxing raises NSInvalidArgumentException for an object of another shape.
template <>
struct ns::detail::Unbox<FrameInterval> {
  static FrameInterval from(ns::Object* o);
};
template <>
struct ns::detail::Unbox<Frame> {
  static Frame from(ns::Object* o);
};
template <>
struct ns::detail::Unbox<Hierarchy> {
  static Hierarchy from(ns::Object* o);
};
template <>
struct ns::detail::Unbox<PerformanceField> {
  static PerformanceField from(ns::Object* o);
};
// A class by its name; none for an unknown name.
template <>
struct ns::detail::Unbox<ns::Class*> {
  static ns::Class* from(ns::Object* o);
};
