#include "Platform/Foundation/Object.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/ScopeExit.h"

namespace ns {

namespace {

// The control records of the objects that have been weakly referenced (main
// thread only, like the counts).
std::unordered_map<const Object*, WeakControl*>& weakControls() {
  static auto* controls = new std::unordered_map<const Object*, WeakControl*>();
  return *controls;
}

}  // namespace

void Object::forgetWeakReferences() noexcept {
  const auto found = weakControls().find(this);
  WeakControl* control = found->second;
  weakControls().erase(found);
  control->target = nullptr;
  if (control->count == 0) delete control;
}

// The sink may be gone or replaced; these must reach the person debugging.
void Object::countedAtZero(const char* what) const {
  std::fprintf(stderr, "%s of a %s whose count is already zero\n", what, className().c_str());
  std::abort();
}

void Object::destroyedWhileReferenced() const {
  // Its class is no longer known here: the subclasses are gone.
  std::fprintf(stderr, "an object destroyed while %u other references hold it\n",
               static_cast<unsigned>(refCount_ - 1));
  std::abort();
}

void detail::classTreeDiffers(const Object* o, const Class& expected) {
  std::fprintf(stderr, "the class tree of %s disagrees with its C++ classes about %s\n",
               o->className().c_str(), expected.name().c_str());
  std::abort();
}

void dropWeakControl(WeakControl* control) {
  if (--control->count == 0 && !control->target) delete control;
}

Class& Object::staticClass() {
  static Class& c = Class::registerClass("NSObject", nullptr, 0, [] { return make<Object>(); });
  return c;
}
static const ClassRegistrar objectRegistrar{&Object::staticClass};

Class& Object::classObject() const { return staticClass(); }

const std::string& Object::className() const { return classObject().name(); }

bool Object::isKindOfClass(const Class& c) const { return classObject().isSubclassOf(c); }

bool Object::isMemberOfClass(const Class& c) const { return &classObject() == &c; }

bool Object::conformsToProtocol(std::string_view protocol) const {
  return classObject().conformsToProtocol(protocol);
}

std::size_t Object::hash() const { return std::hash<const void*>{}(this); }

std::string Object::description() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, ": %p>", static_cast<const void*>(this));
  return "<" + className() + buf;
}

Ref<Object> Object::copy() const {
  Exception::raise(InvalidArgumentException, className() + " does not copy");
}

void Object::encodeWithCoder(Coder&) const {}

Ref<Object> Object::initWithCoder(Coder&) { return Ref<Object>(this); }

bool Object::respondsTo(std::string_view selector) const {
  return classObject().findOperation(selector) != nullptr;
}

Ref<Object> Object::perform(std::string_view selector, Args args) {
  if (const auto* op = classObject().findOperation(selector)) return (*op)(*this, args);
  return forwardInvocation(selector, args);
}

Ref<Object> Object::perform(std::string_view selector, std::initializer_list<Ref<Object>> args) {
  return perform(selector, Args(args.begin(), args.size()));
}

Ref<Object> Object::forwardInvocation(std::string_view selector, Args) {
  Exception::raise(InvalidArgumentException, "-[" + className() + " " + std::string(selector) +
                                                 "]: unrecognized selector sent to instance");
}

WeakControl* Object::weakControl() {
  WeakControl*& control = weakControls()[this];
  if (!control) control = new WeakControl{this, 0};
  weaklyReferenced_ = true;
  endTag_ = 0;
  return control;
}

namespace {

constexpr int maxEqualityDepth = 512;
int equalityDepth = 0;

// The objects queued for release; the outermost queue drains it.
std::vector<Object*> releases;
bool releasing = false;

}  // namespace

bool isEqual(const Object* a, const Object* b) {
  if (a == b) return true;
  if (!a || !b || equalityDepth >= maxEqualityDepth) return false;
  ++equalityDepth;
  const auto back = scopeExit([] { --equalityDepth; });
  return a->isEqual(b);
}

ReleaseQueue::ReleaseQueue() : outermost_(!releasing) { releasing = true; }

ReleaseQueue::~ReleaseQueue() {
  if (!outermost_) return;
  while (!releases.empty()) {
    const Object* next = releases.back();
    releases.pop_back();
    next->release();
  }
  releasing = false;
}

void ReleaseQueue::add(Ref<Object>& element) {
  Object* o = element.leak();
  if (!o) return;
  // One still held elsewhere only loses a count: no destructor runs, so it
  // needs no place in the queue (a melody's tones, a list's shared values).
  if (o->retainCount() > 1)
    o->release();
  else
    releases.push_back(o);
}

void ReleaseQueue::addAll(std::vector<Ref<Object>>& elements) {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) add(*it);
}

}  // namespace ns
