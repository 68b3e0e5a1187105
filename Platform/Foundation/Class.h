#pragma once
// Class objects: registered by name with a superclass, a class version, a
// factory for an empty instance, the protocols the class declares and a table
// of named operations (selectors such as "doCalculate:").
//
// Registration happens when the library that defines a class is loaded (a
// static registrar per class), so Class::named finds classes of any loaded
// library or bundle. A later registration of a name replaces the earlier one
// for lookups by name; Class objects themselves are never destroyed, since
// instances and loaded code keep pointing at them.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Object.h"

namespace ns {

class Class {
 public:
  using Factory = std::function<Ref<Object>()>;
  // An operation receives the receiver and its arguments as objects (scalars
  // boxed as numbers, texts as strings) and answers an object or null.
  using Operation = std::function<Ref<Object>(Object& self, Args args)>;
  using ClassOperation = std::function<Ref<Object>(Class& cls, Args args)>;

  // Registers (or replaces) the class of that name.
  static Class& registerClass(std::string name, Class* superclass, int version, Factory factory);
  // The class registered under the name, or null.
  static Class* named(std::string_view name);

  const std::string& name() const { return name_; }
  Class* superclass() const { return superclass_; }
  int version() const { return version_; }
  void setVersion(int v) { version_ = v; }
  // An address inside the code of the library that registered the class, so
  // that the bundle holding a class can be found (dladdr).
  const void* definingAddress() const { return definingAddress_; }

  // A new empty instance; null for abstract classes.
  Ref<Object> instantiate() const;
  bool canInstantiate() const { return static_cast<bool>(factory_); }

  bool isSubclassOf(const Class& other) const;  // reflexive
  bool isSubclassOfName(std::string_view name) const;
  // The class operation isKindOfClassNamed: whether this class is the named
  // class or a subclass of it; false when no class has the name, true for
  // "NSObject" (WasTqObjectCat group).
  bool isKindOfClassNamed(const char* name) const;

  void addProtocol(std::string protocol);
  bool conformsToProtocol(std::string_view protocol) const;

  // Every class ever registered, replaced ones included, in registration order.
  static void forEach(const std::function<void(Class&)>& visit);

  // Operations take exactly as many arguments as their selector has colons;
  // any other count is refused before the operation runs.
  void addOperation(std::string selector, Operation op);
  // The operation of this class or the nearest superclass that has one.
  const Operation* findOperation(std::string_view selector) const;

  // The operations this class itself declares (not its superclasses').
  void forEachOperation(
      const std::function<void(const std::string&, const Operation&)>& visit) const;

  void addClassOperation(std::string selector, ClassOperation op);
  const ClassOperation* findClassOperation(std::string_view selector) const;
  bool respondsToClassOperation(std::string_view selector) const {
    return findClassOperation(selector) != nullptr;
  }
  void forEachClassOperation(
      const std::function<void(const std::string&, const ClassOperation&)>& visit) const;
  Ref<Object> performClassOperation(std::string_view selector, Args args = {});

 private:
  Class(std::string name, Class* superclass, int version, Factory factory);
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  template <class V>
  using Table = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

  std::string name_;
  Class* superclass_;
  int version_;
  Factory factory_;
  std::vector<std::string> protocols_;
  Table<Operation> operations_;
  Table<ClassOperation> classOperations_;
  const void* definingAddress_ = nullptr;
};

// Runs a class's registration when its library is loaded.
struct ClassRegistrar {
  explicit ClassRegistrar(Class& (*get)()) { get(); }
};

}  // namespace ns

// In a class body: declares the class object accessors.
#define NS_CLASS(Type)               \
 public:                             \
  using NsRegisteredType = Type;     \
  static ::ns::Class& staticClass(); \
  ::ns::Class& classObject() const override;

// In the class's source file: registers the class under a name with its
// superclass and version. Setup is a callable taking ns::Class& that adds
// protocols and operations (NS_REGISTER_CLASS has none).
#define NS_REGISTER_CLASS_FULL(Type, Name, Super, Version, Factory, Setup)                        \
  ::ns::Class& Type::staticClass() {                                                              \
    static ::ns::Class& c = []() -> ::ns::Class& {                                                \
      ::ns::Class& k = ::ns::Class::registerClass(Name, &Super::staticClass(), Version, Factory); \
      Setup(k);                                                                                   \
      return k;                                                                                   \
    }();                                                                                          \
    return c;                                                                                     \
  }                                                                                               \
  ::ns::Class& Type::classObject() const { return staticClass(); }                                \
  static const ::ns::ClassRegistrar nsRegistrar_##Type{&Type::staticClass};

#define NS_FACTORY(Type) [] { return ::ns::Ref<::ns::Object>(::ns::make<Type>()); }
#define NS_NO_SETUP [](::ns::Class&) {}

#define NS_REGISTER_CLASS(Type, Super, Version) \
  NS_REGISTER_CLASS_FULL(Type, #Type, Super, Version, NS_FACTORY(Type), NS_NO_SETUP)
// The setup callable comes last so that commas inside it need no parentheses.
#define NS_REGISTER_CLASS_WITH(Type, Super, Version, ...) \
  NS_REGISTER_CLASS_FULL(Type, #Type, Super, Version, NS_FACTORY(Type), (__VA_ARGS__))
#define NS_REGISTER_ABSTRACT_CLASS(Type, Super, Version, ...) \
  NS_REGISTER_CLASS_FULL(Type, #Type, Super, Version, nullptr, (__VA_ARGS__))
