#pragma once
// Binding C++ functions as named operations of a class, so that dynamic
// sends ("doCalculate:"), key-value access and scripts reach them.
// Arguments arrive boxed: numbers as Number, texts as String, objects
// (and the interfaces they implement) as themselves; results are boxed the
// same way (void answers null, a class its name).
//
//   NS_OPERATION(cls, "setName:", &Thing::setName);
//   NS_OPERATION(cls, "printView:", &printView);  // void printView(View& self, Object* sender)
//   NS_CLASS_OPERATION(cls, "thingNamed:", &Thing::thingNamed);
//   NS_CLASS_OPERATION(cls, "space", &Thing::spaceOf);  // static int spaceOf(Class& receiver)
//
// A free function whose first parameter is a reference to an object class
// binds as an instance operation of a class it adds to (a group); a static
// member whose first parameter is ns::Class& receives the class the
// operation was sent to. The selector is checked against the function when
// the binding compiles.
//
// What is bound without these macros, and why: operations whose selectors
// are made at run time from a list, which no function is named after (the
// outlet setters of Distributor, "set<Outlet>:" for each outlet name, and
// the key lists of key-value browsing, ns::bindKeyLists, whose answers are
// data); and the arity check in Class that wraps every operation.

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
// A class is no object here: it answers as its name.
inline Ref<Object> box(const Class* c) {
  return c ? Ref<Object>(String::with(c->name())) : nullptr;
}
template <class T>
Ref<Object> box(const Ref<T>& v) {
  return Ref<Object>(v.get());
}

namespace detail {

// Arguments of other types cannot arrive boxed.
template <class T>
struct Unbox {
  static_assert(!sizeof(T*), "argumentTypeCannotBeUnboxed");
};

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

// An object class, or an interface that objects implement (asked by a
// dynamic cast).
template <class T>
requires std::is_polymorphic_v<T>
struct Unbox<T*> {
  static T* from(Object* o) {
    if (!o) return nullptr;
    if (auto* t = as<T>(o)) return t;
    Exception::raise(InvalidArgumentException, "unexpected argument of class " + o->className());
  }
};

template <class T>
requires std::is_polymorphic_v<T>
struct Unbox<const T*> {
  static const T* from(Object* o) { return Unbox<T*>::from(o); }
};

// A reference is an object the operation needs: nil raises.
template <class T>
requires std::is_polymorphic_v<T>
struct Unbox<T&> {
  static T& from(Object* o) {
    if (T* t = Unbox<T*>::from(o)) return *t;
    Exception::raise(InvalidArgumentException, "an object was expected, not nil");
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

// What a parameter is unboxed as: its plain value type, or an object
// reference it needs.
template <class T>
struct ParameterOf {
  using type = std::remove_cvref_t<T>;
};
template <class T>
requires std::is_lvalue_reference_v<T> && std::is_polymorphic_v<std::remove_cvref_t<T>>
struct ParameterOf<T> {
  using type = std::remove_cvref_t<T>&;
};
template <class T>
using Plain = typename ParameterOf<T>::type;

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

// A group's function, which takes the receiver first.
template <class T, class R, class... P, std::size_t... I>
Class::Operation makeGroupOperation(R (*fn)(T&, P...), std::index_sequence<I...>) {
  return [fn](Object& self, Args args) -> Ref<Object> {
    auto& target = dynamic_cast<T&>(self);
    return boxResult<R>([&] { return fn(target, Unbox<Plain<P>>::from(args[I].get())...); });
  };
}

enum class Side { Instance, Class };

// The arguments an operation takes: every parameter but a receiver (an
// object first for a group's function, the class first for a class
// operation).
template <Side S, class F>
struct Arity;
template <class T, class R, class... P>
struct Arity<Side::Instance, R (T::*)(P...)> : std::integral_constant<std::size_t, sizeof...(P)> {};
template <class T, class R, class... P>
struct Arity<Side::Instance, R (T::*)(P...) const>
    : std::integral_constant<std::size_t, sizeof...(P)> {};
template <class T, class R, class... P>
requires std::is_base_of_v<Object, std::remove_const_t<T>>
struct Arity<Side::Instance, R (*)(T&, P...)> : std::integral_constant<std::size_t, sizeof...(P)> {
};
template <class R, class... P>
struct Arity<Side::Class, R (*)(P...)> : std::integral_constant<std::size_t, sizeof...(P)> {};
template <class R, class... P>
struct Arity<Side::Class, R (*)(Class&, P...)> : std::integral_constant<std::size_t, sizeof...(P)> {
};

constexpr bool isIdentifierChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
         ch == '_';
}

// The last identifier of a spelled function pointer outside template
// arguments: "&Thing::setName", "static_cast<...>(&Thing::setName)" and
// "&setName<Thing>" all name setName. A lambda names none.
consteval std::string_view memberName(std::string_view spelling) {
  if (spelling.find('{') != std::string_view::npos) return {};
  auto end = spelling.size();
  for (int depth = 0; end > 0 && (depth > 0 || !isIdentifierChar(spelling[end - 1]));) {
    const char ch = spelling[--end];
    if (ch == '>') ++depth;
    if (ch == '<' && depth > 0) --depth;
  }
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

// Whether the member joins the selector after a prefix, with the selector's
// first letter capitalised ("testViterbi" -> classTestViterbi).
consteval bool joinsSelectorAfter(std::string_view prefix, std::string_view selector,
                                  std::string_view member) {
  if (!member.starts_with(prefix) || selector.empty() || member.size() == prefix.size())
    return false;
  const char first = selector[0] >= 'a' && selector[0] <= 'z'
                         ? static_cast<char>(selector[0] - 'a' + 'A')
                         : selector[0];
  return member[prefix.size()] == first &&
         joinsSelector(selector.substr(1), member.substr(prefix.size() + 1));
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
    // Class operations whose instance twin holds the plain name, and which
    // set or use a default rather than the class itself.
    {"setViterbiStartoverDelta:", "setDefaultViterbiStartoverDelta"},
    {"setViterbiMinimumDelta:", "setDefaultViterbiMinimumDelta"},
    {"setViterbiStartoverProduct:", "setDefaultViterbiStartoverProduct"},
    {"setViterbiMinimumProduct:", "setDefaultViterbiMinimumProduct"},
    {"plistForLispString:", "sharedPlistForLispString"},
    // A C function that keeps its published name.
    {"tqLoadNibNamed:owner:", "tqLoadNibNamedFu"},
};

// A class operation whose instance twin holds the plain name may take the
// prefix "class" (classTestViterbi) or, taking the class it is sent to, the
// suffix "Of" (ombretteSpaceOf).
consteval bool followsNamingRule(Side side, std::string_view selector, std::string_view member) {
  if (joinsSelector(selector, member)) return true;
  if (side == Side::Class &&
      (joinsSelectorAfter("class", selector, member) ||
       (member.ends_with("Of") && joinsSelector(selector, member.substr(0, member.size() - 2)))))
    return true;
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
template <std::size_t Arity, detail::Side S = detail::Side::Instance>
class CheckedSelector {
 public:
  consteval CheckedSelector(const char* selector, std::string_view memberSpelling)
      : text_(selector) {
    if (std::ranges::count(text_, ':') != static_cast<std::ptrdiff_t>(Arity))
      detail::selectorColonsDifferFromTheMembersArity();
    if (!detail::followsNamingRule(S, text_, detail::memberName(memberSpelling)))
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

template <class T, class R, class... P>
void bindMember(Class& cls, CheckedSelector<sizeof...(P)> selector, R (*fn)(T&, P...)) {
  cls.addOperation(selector.text(),
                   makeGroupOperation<T, R, P...>(fn, std::index_sequence_for<P...>{}));
}

template <class R, class... P>
using ClassSelector = CheckedSelector<sizeof...(P), Side::Class>;

template <class R, class... P>
void bindStatic(Class& cls, ClassSelector<R, P...> selector, R (*fn)(P...)) {
  cls.addClassOperation(selector.text(), [fn](Class&, Args args) -> Ref<Object> {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return boxResult<R>([&] { return fn(Unbox<Plain<P>>::from(args[I].get())...); });
    }
    (std::index_sequence_for<P...>{});
  });
}

template <class R, class... P>
void bindStatic(Class& cls, ClassSelector<R, P...> selector, R (*fn)(Class&, P...)) {
  cls.addClassOperation(selector.text(), [fn](Class& receiver, Args args) -> Ref<Object> {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      return boxResult<R>([&] { return fn(receiver, Unbox<Plain<P>>::from(args[I].get())...); });
    }
    (std::index_sequence_for<P...>{});
  });
}

}  // namespace detail

}  // namespace ns

// Binds a member function (NS_OPERATION) or a static member (NS_CLASS_OPERATION).
#define NS_OPERATION(cls, selector, ...)                                                    \
  ::ns::detail::bindMember(                                                                 \
      cls,                                                                                  \
      ::ns::CheckedSelector<                                                                \
          ::ns::detail::Arity<::ns::detail::Side::Instance, decltype(__VA_ARGS__)>::value>( \
          selector, #__VA_ARGS__),                                                          \
      __VA_ARGS__)
#define NS_CLASS_OPERATION(cls, selector, ...)                                          \
  ::ns::detail::bindStatic(                                                             \
      cls,                                                                              \
      ::ns::CheckedSelector<                                                            \
          ::ns::detail::Arity<::ns::detail::Side::Class, decltype(__VA_ARGS__)>::value, \
          ::ns::detail::Side::Class>(selector, #__VA_ARGS__),                           \
      __VA_ARGS__)
