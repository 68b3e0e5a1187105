#pragma once
// Binding C++ member functions as named operations of a class, so that
// dynamic sends ("doCalculate:"), key-value access and scripts reach them.
// Arguments arrive boxed: numbers as Number, texts as String, objects as
// themselves; results are boxed the same way (void answers null).
//
//   NS_OPERATION(cls, "setName:", &Thing::setName);
//   NS_CLASS_OPERATION(cls, "thingNamed:", &Thing::thingNamed);
//
// The selector is checked against the member when the binding compiles.

#include <algorithm>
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
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Ref<Object> box(T v) {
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
requires std::is_base_of_v<Object, T> Ref<Object> box(T* v) { return Ref<Object>(v); }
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
      if constexpr (std::is_same_v<T, bool>)
        return n->boolValue();
      else if constexpr (std::is_floating_point_v<T>)
        return static_cast<T>(n->doubleValue());
      // A real out of the integer's range clamps, whatever its width.
      else if (n->isReal())
        return clampToInt<T>(n->doubleValue());
      else if constexpr (std::is_signed_v<T>)
        return static_cast<T>(n->longLongValue());
      else
        return static_cast<T>(n->unsignedLongLongValue());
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
requires std::is_base_of_v<Object, T>
struct Unbox<const T*> {
  static const T* from(Object* o) { return Unbox<T*>::from(o); }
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

template <class T, class R, class... P, class Fn, std::size_t... I>
Class::Operation makeOperation(Fn fn, std::index_sequence<I...>) {
  return [fn](Object& self, Args args) -> Ref<Object> {
    auto& target = dynamic_cast<T&>(self);
    return boxResult<R>([&] { return (target.*fn)(Unbox<Plain<P>>::from(args[I].get())...); });
  };
}

template <class F>
struct Arity;
template <class T, class R, class... P>
struct Arity<R (T::*)(P...)> : std::integral_constant<std::size_t, sizeof...(P)> {};
template <class T, class R, class... P>
struct Arity<R (T::*)(P...) const> : std::integral_constant<std::size_t, sizeof...(P)> {};
template <class R, class... P>
struct Arity<R (*)(P...)> : std::integral_constant<std::size_t, sizeof...(P)> {};

constexpr bool isIdentifierChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_';
}

// The last identifier of a spelled function pointer: "&Thing::setName" and
// "static_cast<...>(&Thing::setName)" both name setName. A lambda names none.
consteval std::string_view memberName(std::string_view spelling) {
  if (spelling.find('{') != std::string_view::npos) return {};
  auto end = spelling.size();
  while (end > 0 && !isIdentifierChar(spelling[end - 1])) --end;
  auto start = end;
  while (start > 0 && isIdentifierChar(spelling[start - 1])) --start;
  return spelling.substr(start, end - start);
}

// Whether the member's name joins the selector's keyword parts, each later
// part capitalised and the colons dropped ("setValueOf:to:" -> setValueOfTo).
consteval bool joinsSelector(std::string_view selector, std::string_view member) {
  std::size_t m = 0;
  bool capitalise = false;
  for (char ch : selector) {
    if (ch == ':') {
      capitalise = true;
      continue;
    }
    if (capitalise && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    capitalise = false;
    if (m == member.size() || member[m] != ch) return false;
    ++m;
  }
  return m == member.size();
}

struct NamingException {
  std::string_view selector;
  std::string_view member;
};

// Bindings whose member cannot carry the selector's own name.
inline constexpr NamingException namingExceptions[] = {
    // Keys that name an instance variable, read through its accessor.
    {"mySpace", "space"},
    {"myBDWeight", "boilDownWeight"},
    {"myValue", "value"},
    // A C++ keyword.
    {"new", "newLine"},
    // An alias of another operation.
    {"stringValue", "description"},
    // Class operations whose instance twin holds the plain name.
    {"setViterbiStartoverDelta:", "setDefaultViterbiStartoverDelta"},
    {"setViterbiMinimumDelta:", "setDefaultViterbiMinimumDelta"},
    {"setViterbiStartoverProduct:", "setDefaultViterbiStartoverProduct"},
    {"setViterbiMinimumProduct:", "setDefaultViterbiMinimumProduct"},
    {"testViterbi", "classTestViterbi"},
    {"pasteboard:provideDataForType:", "classPasteboardProvideDataForType"},
    {"macroStringForArrays:", "macroStringForArraysOf"},
    {"stringFromPropertyList:", "stringFromPropertyListOf"},
    {"plistForLispString:", "sharedPlistForLispString"},
    // A C function that keeps its published name.
    {"tqLoadNibNamed:owner:", "tqLoadNibNamedFu"},
};

consteval bool followsNamingRule(std::string_view selector, std::string_view member) {
  if (joinsSelector(selector, member)) return true;
  for (const auto& e : namingExceptions)
    if (e.selector == selector && e.member == member) return true;
  return false;
}

// Never defined: reaching one in a constant evaluation stops the build with its name.
void selectorColonsDifferFromTheMembersArity();
void memberNameDoesNotJoinTheSelectorsParts();

}  // namespace detail

// A selector checked at compile time against the member bound to it: as many
// colons as the member takes arguments, and the member named by the selector.
template <std::size_t Arity>
class CheckedSelector {
 public:
  consteval CheckedSelector(const char* selector, std::string_view memberSpelling)
      : text_(selector) {
    if (std::ranges::count(text_, ':') != static_cast<std::ptrdiff_t>(Arity))
      detail::selectorColonsDifferFromTheMembersArity();
    if (!detail::followsNamingRule(text_, detail::memberName(memberSpelling)))
      detail::memberNameDoesNotJoinTheSelectorsParts();
  }
  std::string text() const { return std::string(text_); }

 private:
  std::string_view text_;
};

namespace detail {

template <class T, class R, class... P>
void bindMember(Class& cls, CheckedSelector<sizeof...(P)> selector, R (T::*fn)(P...)) {
  cls.addOperation(selector.text(), makeOperation<T, R, P...>(fn, std::index_sequence_for<P...>{}));
}

template <class T, class R, class... P>
void bindMember(Class& cls, CheckedSelector<sizeof...(P)> selector, R (T::*fn)(P...) const) {
  cls.addOperation(selector.text(), makeOperation<T, R, P...>(fn, std::index_sequence_for<P...>{}));
}

template <class R, class... P>
void bindStatic(Class& cls, CheckedSelector<sizeof...(P)> selector, R (*fn)(P...)) {
  cls.addClassOperation(selector.text(), [fn](Class&, Args args) -> Ref<Object> {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return boxResult<R>([&] { return fn(Unbox<Plain<P>>::from(args[I].get())...); });
    }
    (std::index_sequence_for<P...>{});
  });
}

}  // namespace detail

}  // namespace ns

// Binds a member function (NS_OPERATION) or a static member (NS_CLASS_OPERATION).
#define NS_OPERATION(cls, selector, ...)                                                      \
  ::ns::detail::bindMember(                                                                   \
      cls,                                                                                    \
      ::ns::CheckedSelector<::ns::detail::Arity<decltype(__VA_ARGS__)>::value>(selector,      \
                                                                               #__VA_ARGS__), \
      __VA_ARGS__)
#define NS_CLASS_OPERATION(cls, selector, ...)                                                \
  ::ns::detail::bindStatic(                                                                   \
      cls,                                                                                    \
      ::ns::CheckedSelector<::ns::detail::Arity<decltype(__VA_ARGS__)>::value>(selector,      \
                                                                               #__VA_ARGS__), \
      __VA_ARGS__)
