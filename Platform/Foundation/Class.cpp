#include "Platform/Foundation/Class.h"

#include <algorithm>

#include "Platform/Foundation/Exception.h"

namespace ns {
namespace {

struct Registry {
  std::unordered_map<std::string, Class*> byName;
  std::vector<std::unique_ptr<Class>> all;  // every class ever registered
};

Registry& registry() {
  static Registry* r = new Registry;  // lives for the whole run, past static destruction
  return *r;
}

// Wraps an operation so that a wrong number of arguments is refused by name.
template <class Op>
Op checkingArity(std::string selector, Op op) {
  const auto arity = static_cast<std::size_t>(std::ranges::count(selector, ':'));
  return [selector = std::move(selector), arity, op = std::move(op)](auto& receiver, Args args) {
    if (args.size() != arity)
      Exception::raise(InvalidArgumentException,
                       selector + " takes " + std::to_string(arity) +
                           (arity == 1 ? " argument, not " : " arguments, not ") +
                           std::to_string(args.size()));
    return op(receiver, args);
  };
}

}  // namespace

Class::Class(std::string name, Class* superclass, int version, Factory factory)
    : name_(std::move(name)),
      superclass_(superclass),
      version_(version),
      factory_(std::move(factory)) {}

Class& Class::registerClass(std::string name, Class* superclass, int version, Factory factory) {
  auto& r = registry();
  auto* c = new Class(name, superclass, version, std::move(factory));
  // The caller is the registering library's own code (see NS_REGISTER_CLASS_FULL).
  c->definingAddress_ = __builtin_return_address(0);
  r.all.emplace_back(c);
  r.byName[std::move(name)] = c;
  return *c;
}

Class* Class::named(std::string_view name) {
  auto& r = registry();
  auto it = r.byName.find(std::string(name));
  return it == r.byName.end() ? nullptr : it->second;
}

Ref<Object> Class::instantiate() const { return factory_ ? factory_() : nullptr; }

bool Class::isSubclassOf(const Class& other) const {
  for (const Class* c = this; c; c = c->superclass_)
    if (c == &other) return true;
  return false;
}

bool Class::isSubclassOfName(std::string_view name) const {
  for (const Class* c = this; c; c = c->superclass_)
    if (c->name_ == name) return true;
  return false;
}

void Class::addProtocol(std::string protocol) { protocols_.push_back(std::move(protocol)); }

bool Class::conformsToProtocol(std::string_view protocol) const {
  for (const Class* c = this; c; c = c->superclass_)
    if (std::find(c->protocols_.begin(), c->protocols_.end(), protocol) != c->protocols_.end())
      return true;
  return false;
}

void Class::forEach(const std::function<void(Class&)>& visit) {
  // A visit may register classes (a factory loading a library): walk a snapshot.
  std::vector<Class*> all;
  for (const auto& c : registry().all) all.push_back(c.get());
  for (Class* c : all) visit(*c);
}

void Class::addOperation(std::string selector, Operation op) {
  operations_[selector] = checkingArity(selector, std::move(op));
}

void Class::forEachOperation(
    const std::function<void(const std::string&, const Operation&)>& visit) const {
  for (const auto& [selector, op] : operations_) visit(selector, op);
}

void Class::forEachClassOperation(
    const std::function<void(const std::string&, const ClassOperation&)>& visit) const {
  for (const auto& [selector, op] : classOperations_) visit(selector, op);
}

const Class::Operation* Class::findOperation(std::string_view selector) const {
  for (const Class* c = this; c; c = c->superclass_) {
    auto it = c->operations_.find(selector);
    if (it != c->operations_.end()) return &it->second;
  }
  return nullptr;
}

void Class::addClassOperation(std::string selector, ClassOperation op) {
  classOperations_[selector] = checkingArity(selector, std::move(op));
}

const Class::ClassOperation* Class::findClassOperation(std::string_view selector) const {
  for (const Class* c = this; c; c = c->superclass_) {
    auto it = c->classOperations_.find(selector);
    if (it != c->classOperations_.end()) return &it->second;
  }
  return nullptr;
}

Ref<Object> Class::performClassOperation(std::string_view selector, Args args) {
  if (const auto* op = findClassOperation(selector)) return (*op)(*this, args);
  Exception::raise(InvalidArgumentException, "+[" + name_ + " " + std::string(selector) +
                                                 "]: unrecognized selector sent to class");
}

}  // namespace ns
