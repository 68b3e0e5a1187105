#pragma once
// Binding C++ member functions as named operations of a class, so that
// dynamic sends ("doCalculate:"), key-value access and scripts reach them.
// Arguments arrive boxed: numbers as Number, texts as String, objects as
// themselves; results are boxed the same way (void answers null).
//
//   ns::bindOperation(cls, "setName:", &Thing::setName);
//   ns::bindOperation(cls, "count", &Thing::count);

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/String.h"

namespace ns {

// Boxing of results.
inline Ref<Object> box(bool v) { return Number::withBool(v); }
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
Ref<Object> box(T v) {
  if constexpr (std::is_signed_v<T>) {
    return sizeof(T) <= 4 ? Ref<Object>(Number::withInt(static_cast<std::int32_t>(v)))
                          : Ref<Object>(Number::withLongLong(v));
  } else {
    return sizeof(T) <= 4 ? Ref<Object>(Number::withUnsignedInt(static_cast<std::uint32_t>(v)))
                          : Ref<Object>(Number::withUnsignedLongLong(v));
  }
}
inline Ref<Object> box(float v) { return Number::withFloat(v); }
inline Ref<Object> box(double v) { return Number::withDouble(v); }
inline Ref<Object> box(const std::string& v) { return String::with(v); }
inline Ref<Object> box(std::string_view v) { return String::with(v); }
inline Ref<Object> box(const char* v) { return v ? Ref<Object>(String::with(v)) : nullptr; }
template <class T>
  requires std::is_base_of_v<Object, T>
Ref<Object> box(T* v) {
  return Ref<Object>(v);
}
template <class T>
Ref<Object> box(const Ref<T>& v) {
  return Ref<Object>(v.get());
}

namespace detail {

template <class T>
struct Unbox;

template <class T>
  requires std::is_arithmetic_v<T>
struct Unbox<T> {
  static T from(Object* o) {
    if (auto* n = as<Number>(o)) {
      if constexpr (std::is_same_v<T, bool>) return n->boolValue();
      else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(n->doubleValue());
      // A real out of the integer's range clamps, whatever its width.
      else if (n->isReal()) return clampToInt<T>(n->doubleValue());
      else if constexpr (std::is_signed_v<T>) return static_cast<T>(n->longLongValue());
      else return static_cast<T>(n->unsignedLongLongValue());
    }
    if (!o) return T{};
    Exception::raise(InvalidArgumentException, "a number was expected, not " + o->className());
  }
};

template <class T>
  requires std::is_base_of_v<Object, T>
struct Unbox<T*> {
  static T* from(Object* o) {
    if (!o) return nullptr;
    if (auto* t = as<T>(o)) return t;
    Exception::raise(InvalidArgumentException, "unexpected argument of class " + o->className());
  }
};

template <class T>
struct Unbox<Ref<T>> {
  static Ref<T> from(Object* o) { return Ref<T>(Unbox<T*>::from(o)); }
};

template <>
struct Unbox<std::string> {
  static std::string from(Object* o) {
    if (!o) return {};
    if (auto* s = as<String>(o)) return s->str();
    Exception::raise(InvalidArgumentException, "a text was expected, not " + o->className());
  }
};

template <>
struct Unbox<std::string_view> {
  static std::string_view from(Object* o) {
    if (!o) return {};
    if (auto* s = as<String>(o)) return s->str();
    Exception::raise(InvalidArgumentException, "a text was expected, not " + o->className());
  }
};

template <>
struct Unbox<const char*> {
  static const char* from(Object* o) {
    if (!o) return nullptr;
    if (auto* s = as<String>(o)) return s->UTF8String();
    Exception::raise(InvalidArgumentException, "a text was expected, not " + o->className());
  }
};

template <class T>
using Plain = std::remove_cvref_t<T>;

template <class R, class Call>
Ref<Object> boxResult(Call&& call) {
  if constexpr (std::is_void_v<R>) {
    call();
    return nullptr;
  } else {
    return box(call());
  }
}

inline void requireArgs(std::string_view selector, Args args, std::size_t n) {
  if (args.size() < n)
    Exception::raise(InvalidArgumentException,
                     std::string(selector) + " takes " + std::to_string(n) + " arguments");
}

template <class T, class R, class... P, class Fn, std::size_t... I>
Class::Operation makeOperation(std::string selector, Fn fn, std::index_sequence<I...>) {
  return [selector, fn](Object& self, Args args) -> Ref<Object> {
    requireArgs(selector, args, sizeof...(P));
    auto& target = dynamic_cast<T&>(self);
    return boxResult<R>([&] { return (target.*fn)(Unbox<Plain<P>>::from(args[I].get())...); });
  };
}

}  // namespace detail

template <class T, class R, class... P>
void bindOperation(Class& cls, std::string selector, R (T::*fn)(P...)) {
  cls.addOperation(selector, detail::makeOperation<T, R, P...>(selector, fn,
                                                               std::index_sequence_for<P...>{}));
}

template <class T, class R, class... P>
void bindOperation(Class& cls, std::string selector, R (T::*fn)(P...) const) {
  cls.addOperation(selector, detail::makeOperation<T, R, P...>(selector, fn,
                                                               std::index_sequence_for<P...>{}));
}

// Binds a static member or free function as a class operation.
template <class R, class... P>
void bindClassOperation(Class& cls, std::string selector, R (*fn)(P...)) {
  cls.addClassOperation(selector, [selector, fn](Class&, Args args) -> Ref<Object> {
    detail::requireArgs(selector, args, sizeof...(P));
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return detail::boxResult<R>(
          [&] { return fn(detail::Unbox<detail::Plain<P>>::from(args[I].get())...); });
    }(std::index_sequence_for<P...>{});
  });
}

}  // namespace ns
