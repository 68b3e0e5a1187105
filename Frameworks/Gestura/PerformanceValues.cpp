/*
 * Converts plain performance values to objects and back. The box overloads nest: a frame boxes its
 * intervals one by one, and unboxing a frame calls the interval's unboxing in the same way. Array
 * shapes are checked by arrayOf and elements by numberOf; both end in refuse, which raises, so a
 * malformed array yields no partly filled result.
 */
#include "Frameworks/Gestura/PerformanceValues.h"

#include <algorithm>
#include <string>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Value.h"

using ns::Ref;

namespace {

[[noreturn]] void refuse(const ns::Object* o, const char* wanted) {
  ns::Exception::raise(ns::InvalidArgumentException,
                       std::string(wanted) + " was expected, not " + (o ? o->className() : "nil"));
}

double numberOf(ns::Object* o) {
  auto* n = ns::as<ns::Number>(o);
  if (!n) refuse(o, "a number");
  return n->doubleValue();
}

// The elements of an array of exactly (or, with upTo, at most) count elements.
const ns::Array& arrayOf(ns::Object* o, std::size_t count, bool upTo, const char* wanted) {
  auto* a = ns::as<ns::Array>(o);
  // The null test comes first because both counts read a. A mismatch reports the class of o, or
  // "nil" when there is no object.
  if (!a || (upTo ? a->count() > count : a->count() != count)) refuse(o, wanted);
  return *a;
}

}  // namespace

PerformanceField PerformanceField::ones(std::int32_t n) {
  PerformanceField f;
  // n = 9 gives count 6 and n = -2 gives count 0, so the fill stays within the six slots; slots
  // past count keep 0.0.
  f.count = std::clamp(n, 0, 6);
  std::fill_n(f.values.begin(), f.count, 1.0);
  return f;
}

Ref<ns::Object> box(const FrameInterval& interval) { return ns::Value::of("{dd}", interval); }

Ref<ns::Object> box(const FrameInterval* interval) {
  return interval ? box(*interval) : Ref<ns::Object>();
}

Ref<ns::Object> box(const Frame& frame) {
  auto a = ns::Array::mutableArray(frame.size());
  for (const FrameInterval& f : frame) a->addObject(box(f));
  return a;
}

Ref<ns::Object> box(const Hierarchy& flags) {
  auto a = ns::Array::mutableArray(flags.size());
  for (std::int8_t f : flags) a->addObject(ns::Number::withChar(f));
  return a;
}

Ref<ns::Object> box(const PerformanceField& field) {
  auto a = ns::Array::mutableArray(static_cast<std::size_t>(field.count));
  for (std::int32_t k = 0; k < field.count; ++k) a->addObject(ns::Number::withDouble(field[k]));
  return a;
}

Ref<ns::Object> ns::box(Class* cls) {
  return cls ? Ref<Object>(String::with(cls->name())) : nullptr;
}

FrameInterval ns::detail::Unbox<FrameInterval>::from(ns::Object* o) {
  FrameInterval f;
  // getValue copies raw bytes into f, so the type string must match first. Another kind of object
  // falls through to the array form, which raises unless it has two elements.
  if (auto* v = ns::as<ns::Value>(o); v && v->objCType() == "{dd}") {
    v->getValue(&f, sizeof f);
    return f;
  }
  const ns::Array& a = arrayOf(o, 2, false, "an interval");
  return {numberOf(a.objectAtIndex(0)), numberOf(a.objectAtIndex(1))};
}

Frame ns::detail::Unbox<Frame>::from(ns::Object* o) {
  const ns::Array& a = arrayOf(o, 6, false, "a frame of six intervals");
  Frame frame;
  for (std::size_t i = 0; i < frame.size(); ++i)
    frame[i] = Unbox<FrameInterval>::from(a.objectAtIndex(i));
  return frame;
}

Hierarchy ns::detail::Unbox<Hierarchy>::from(ns::Object* o) {
  const ns::Array& a = arrayOf(o, 64, false, "64 hierarchy flags");
  Hierarchy flags;
  // Any number other than 0 becomes 1, so 2 and -1 both read back as 1.
  for (std::size_t i = 0; i < flags.size(); ++i)
    flags[i] = numberOf(a.objectAtIndex(i)) != 0 ? 1 : 0;
  return flags;
}

PerformanceField ns::detail::Unbox<PerformanceField>::from(ns::Object* o) {
  // The limit of six keeps field[k] inside the fixed array; an empty array gives a field of count
  // 0.
  const ns::Array& a = arrayOf(o, 6, true, "a field of at most six numbers");
  PerformanceField field;
  field.count = static_cast<std::int32_t>(a.count());
  for (std::size_t k = 0; k < a.count(); ++k) field[k] = numberOf(a.objectAtIndex(k));
  return field;
}

ns::Class* ns::detail::Unbox<ns::Class*>::from(ns::Object* o) {
  if (!o) return nullptr;
  auto* name = ns::as<ns::String>(o);
  if (!name) refuse(o, "a class name");
  return ns::Class::named(name->str());
}
