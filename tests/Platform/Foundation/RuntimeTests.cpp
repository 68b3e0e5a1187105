/*
 * Exercises the object runtime from outside: counted and weak references, class lookup by name,
 * selector calls, forwarding, casts and assertions. The probe classes are registered at namespace
 * scope, which ties selector strings to C++ functions, and the tests then reach those functions
 * through perform, with boxed arguments and results. Probe::alive is shared by the tests and some
 * expect it to be exactly zero, so a probe that outlives its test makes later ones fail.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {

// An interface that probes implement and forwarders do not.
struct Sized {
  // Sized has no link to Object, so an Object pointer gets here through a dynamic cast across
  // Probe's two bases.
  virtual ~Sized() = default;
  virtual int size() const = 0;
};

class Probe : public Object, public Sized {
  NS_CLASS(Probe)
 public:
  int size() const override { return 3; }
  // The -1 for null differs from size()'s 3, so a caller can tell a nil argument from a real one.
  int measure(const Sized* s) const { return s ? s->size() : -1; }
  // A reference cannot hold nil, so a nil argument has to be refused before this body runs.
  int need(const Probe& other) const { return other.size(); }
  static std::string nameOf(Class& receiver) { return receiver.name(); }
  // Counts live probes, PlainProbe included, since its constructor and destructor run Probe's.
  static inline int alive = 0;
  Probe() { ++alive; }
  ~Probe() override { --alive; }
  int twice(int v) const { return 2 * v; }
  // Returns its argument untouched, so the answer shows what the argument conversion did and
  // nothing else.
  std::int32_t same(std::int32_t v) const { return v; }
  std::uint32_t sameUnsigned(std::uint32_t v) const { return v; }
  std::string greet(const std::string& who) { return "hello " + who; }
  // Assigning to the Ref takes a count, so the object outlives the caller's own reference.
  void store(Object* o) { stored = o; }
  Ref<Object> stored;
};

class Forwarder : public Object {
  NS_CLASS(Forwarder)
 public:
  // Called for a selector that Forwarder does not bind. Selector and arguments go on unchanged,
  // and a selector the target does not know either still raises from the target's perform.
  Ref<Object> forwardInvocation(std::string_view selector, Args args) override {
    return target->perform(selector, args);
  }
  // Each forwarder owns a probe of its own, which adds one to Probe::alive until the forwarder
  // dies.
  Ref<Probe> target = make<Probe>();
};

// A subclass with no class object of its own: casts to it are dynamic.
class PlainProbe : public Probe {};

// Registered under a superclass that is not its C++ base.
class Impostor : public Object {
  NS_CLASS(Impostor)
};

// A group's operation, added to the class from outside it.
int halve(const Probe&, int v) { return v / 2; }

class ReleasesItselfWhenGone : public Object {
 public:
  // The last Ref has already taken the count to zero when this runs, so this is one release too
  // many.
  ~ReleasesItselfWhenGone() override { release(); }
};

class RetainsItselfWhenGone : public Object {
 public:
  // A retain cannot revive an object whose destructor has begun; the count is already zero.
  ~RetainsItselfWhenGone() override { retain(); }
};

}  // namespace

// The class tree now calls an Impostor a Probe while a dynamic cast says it is not.
NS_REGISTER_CLASS(Impostor, Probe, 0)

NS_REGISTER_CLASS_WITH(Probe, Object, 7, [](Class& c) {
  c.addProtocol("Probing");
  NS_OPERATION(c, "twice:", &Probe::twice);
  NS_OPERATION(c, "same:", &Probe::same);
  NS_OPERATION(c, "sameUnsigned:", &Probe::sameUnsigned);
  NS_OPERATION(c, "greet:", &Probe::greet);
  NS_OPERATION(c, "store:", &Probe::store);
  NS_OPERATION(c, "measure:", &Probe::measure);
  NS_OPERATION(c, "need:", &Probe::need);
  // A free function whose first parameter takes the receiver, so the selector carries one
  // argument, the int.
  NS_OPERATION(c, "halve:", &halve);
  NS_CLASS_OPERATION(c, "name", &Probe::nameOf);
})
NS_REGISTER_CLASS(Forwarder, Object, 0)

TEST(Runtime, ReferenceCountingFreesAtZero) {
  {
    Ref<Probe> a = make<Probe>();
    EXPECT_EQ(a->retainCount(), 1u);
    Ref<Probe> b = a;
    EXPECT_EQ(a->retainCount(), 2u);
    // Moving hands b's count over to c, even across the change of type, so the total stays at 2: a
    // and c.
    Ref<Object> c = std::move(b);
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_EQ(Probe::alive, 1);
  }
  EXPECT_EQ(Probe::alive, 0);
}

TEST(Runtime, WeakReferencesClearWhenTheirObjectDies) {
  Weak<Probe> w;
  Weak<Probe> copy;
  {
    Ref<Probe> p = make<Probe>();
    w = p.get();
    copy = w;
    EXPECT_EQ(w.get(), p.get());
  }
  EXPECT_EQ(w.get(), nullptr);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_FALSE(w);
}

TEST(Runtime, WeakReferenceOutlivedByObjectLeaksNothing) {
  const int before = Probe::alive;
  {
    Ref<Probe> p = make<Probe>();
    { Weak<Probe> w(p.get()); }
    // Made after another weak reference to the same live object has gone, whose end must not
    // disturb later ones.
    Weak<Probe> again(p.get());
    EXPECT_EQ(again.get(), p.get());
    EXPECT_EQ(Probe::alive, before + 1);
  }
  EXPECT_EQ(Probe::alive, before);  // no weak reference kept it
}

TEST(Runtime, AWeakReferenceNeverReachesAnObjectMadeWhereItsObjectWas) {
  Weak<Probe> w;
  { w = make<Probe>().get(); }
  // Some of these take the address of the object that died.
  std::vector<Ref<Probe>> later;
  // Sixty-four allocations make reuse of the dead probe's address likely, though not certain.
  for (int i = 0; i < 64; ++i) later.push_back(make<Probe>());
  EXPECT_EQ(w.get(), nullptr);
  // A new weak reference must work even at an address whose earlier occupant left a cleared one
  // behind.
  for (const Ref<Probe>& p : later) {
    Weak<Probe> fresh(p.get());
    EXPECT_EQ(fresh.get(), p.get());
  }
  later.clear();
  EXPECT_EQ(Probe::alive, 0);
}

TEST(Runtime, ClassesAreFoundByNameWithSuperclassAndVersion) {
  Class* c = Class::named("Probe");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, &Probe::staticClass());
  EXPECT_EQ(c->version(), 7);
  EXPECT_EQ(c->superclass(), &Object::staticClass());
  EXPECT_EQ(Class::named("NoSuchClassAnywhere"), nullptr);
  Ref<Object> o = c->instantiate();
  ASSERT_TRUE(o);
  EXPECT_EQ(o->className(), "Probe");
  EXPECT_TRUE(o->isKindOfClass(Object::staticClass()));
  EXPECT_TRUE(o->conformsToProtocol("Probing"));
  EXPECT_FALSE(o->conformsToProtocol("Other"));
}

TEST(Runtime, ValueClassesCarryThePlatformNames) {
  EXPECT_EQ(String::with("x")->className(), "NSString");
  EXPECT_EQ(String::mutableWith("x")->className(), "NSMutableString");
  EXPECT_EQ(Array::mutableArray()->className(), "NSMutableArray");
  EXPECT_TRUE(Array::mutableArray()->isKindOfClass(Array::staticClass()));
  EXPECT_EQ(Number::withInt(1)->className(), "NSNumber");
  EXPECT_EQ(Class::named("NSMutableDictionary")->superclass()->name(), "NSDictionary");
}

TEST(Runtime, PerformBySelectorConvertsArgumentsAndResults) {
  Ref<Probe> p = make<Probe>();
  EXPECT_TRUE(p->respondsTo("twice:"));
  EXPECT_FALSE(p->respondsTo("thrice:"));
  Ref<Object> r = p->perform("twice:", {Number::withInt(21)});
  EXPECT_EQ(as<Number>(r.get())->intValue(), 42);
  r = p->perform("greet:", {String::with("you")});
  EXPECT_EQ(as<String>(r.get())->str(), "hello you");
  Ref<Object> arg = String::with("kept");
  // A void method has no result to box, so perform gives null.
  EXPECT_EQ(p->perform("store:", {arg}), nullptr);
  EXPECT_EQ(p->stored.get(), arg.get());
}

// Interfaces arrive by a dynamic cast, a required object refuses nil, a
// group's function gets the receiver, and a class operation the class it
// was sent to.
TEST(Runtime, BindingsTakeInterfacesReceiversAndTheReceivingClass) {
  Ref<Probe> p = make<Probe>();
  // The Ref returned by perform lives until the end of the full expression, so the raw pointer is
  // still valid when intValue reads it.
  auto answer = [&](std::string_view selector, Ref<Object> argument) {
    return as<Number>(p->perform(selector, {argument}).get())->intValue();
  };
  EXPECT_EQ(answer("measure:", p), 3);
  EXPECT_EQ(answer("measure:", nullptr), -1);
  // A forwarder is not Sized. Passing the failed cast on as null would give -1, the same answer as
  // nil, so it has to raise.
  EXPECT_THROW(answer("measure:", make<Forwarder>()), Exception);
  EXPECT_EQ(answer("need:", p), 3);
  EXPECT_THROW(answer("need:", nullptr), Exception);
  EXPECT_EQ(answer("halve:", Number::withInt(8)), 4);
  // The operation is bound on Probe alone. Impostor inherits it through its registered superclass,
  // and the function still receives Impostor's class.
  for (Class* c : {&Probe::staticClass(), &Impostor::staticClass()})
    EXPECT_EQ(c->performClassOperation("name")->description(), c->name());
}

// Reals out of an integer argument's range clamp to it instead of keeping
// the low bits of a 64-bit conversion.
TEST(Runtime, RealArgumentsClampToTheIntegerParameter) {
  Ref<Probe> p = make<Probe>();
  const struct {
    const char* selector;
    double argument;
    // Wide enough for both INT32_MIN and UINT32_MAX.
    std::int64_t answer;
  } cases[] = {
      {"same:", 1e10, INT32_MAX}, {"same:", -1e10, INT32_MIN}, {"same:", 1e300, INT32_MAX},
      {"same:", -2.9, -2},        {"sameUnsigned:", -5.0, 0},  {"sameUnsigned:", 1e10, UINT32_MAX},
      {"sameUnsigned:", 7.5, 7},
  };
  // For example, 1e10 fits in 64 bits but its low 32 bits are 1410065408, where clamping gives
  // INT32_MAX. Values in range drop their fraction toward zero, so -2.9 gives -2.
  for (const auto& c : cases) {
    Ref<Object> r = p->perform(c.selector, {Number::withDouble(c.argument)});
    EXPECT_EQ(as<Number>(r.get())->longLongValue(), c.answer) << c.selector << " " << c.argument;
  }
}

TEST(Runtime, UnknownSelectorRaisesAndForwardingHookRedirects) {
  Ref<Probe> p = make<Probe>();
  EXPECT_THROW(p->perform("thrice:"), Exception);
  Ref<Forwarder> f = make<Forwarder>();
  // Forwarder binds no selectors, so the call goes through forwardInvocation to its target, which
  // doubles 5 to 10.
  Ref<Object> r = f->perform("twice:", {Number::withInt(5)});
  EXPECT_EQ(as<Number>(r.get())->intValue(), 10);
}

TEST(Runtime, ConstObjectsAreRetainedAndLookedUpWithoutARetain) {
  Ref<Probe> p = make<Probe>();
  {
    Ref<const Probe> held = p;
    EXPECT_EQ(p->retainCount(), 2u);
  }
  EXPECT_EQ(p->retainCount(), 1u);
  auto d = Dictionary::mutableDictionary();
  d->setObjectForKey(String::with("value"), p.get());
  const Object* key = p.get();
  // Read after the insertion, so any count the dictionary took on its key is already included and
  // the lookup alone is measured.
  const auto before = p->retainCount();
  EXPECT_NE(d->objectForKey(key), nullptr);
  EXPECT_EQ(p->retainCount(), before);
}

TEST(Runtime, CastsFollowTheClassTreeForRegisteredClasses) {
  Ref<Probe> probe = make<Probe>();
  Ref<PlainProbe> plain = make<PlainProbe>();
  Ref<Forwarder> forwarder = make<Forwarder>();
  EXPECT_EQ(as<Probe>(probe.get()), probe.get());
  EXPECT_EQ(as<Probe>(plain.get()), plain.get());
  EXPECT_EQ(as<Probe>(forwarder.get()), nullptr);
  EXPECT_EQ(as<Probe>(static_cast<Object*>(nullptr)), nullptr);
  // PlainProbe shares Probe's class object: only a dynamic cast tells them apart.
  EXPECT_EQ(as<PlainProbe>(probe.get()), nullptr);
  EXPECT_EQ(as<PlainProbe>(plain.get()), plain.get());
  const Object* constant = probe.get();
  EXPECT_EQ(as<Probe>(constant), probe.get());
  EXPECT_EQ(as<Object>(as<Probe>(Ref<Object>(probe))).get(), probe.get());
}

#ifdef NS_CHECKED_RUNTIME
TEST(RuntimeDeathTest, CheckedBuildsStopAtBrokenCountsAndClassTrees) {
  // EXPECT_DEATH runs its statement in a child process, so the parent's objects and counts are
  // unaffected.
  EXPECT_DEATH(make<ReleasesItselfWhenGone>(), "release of .* whose count is already zero");
  EXPECT_DEATH(make<RetainsItselfWhenGone>(), "retain of .* whose count is already zero");
  // Locals die in reverse order, so local is destroyed while held still counts it. Of its two
  // counts one is the creator's, which leaves the 1 in the message.
  EXPECT_DEATH(
      {
        Ref<Object> held;
        Probe local;
        held = &local;
      },
      "an object destroyed while 1 other references hold it");
  // Its creator's count alone may remain, as on the stack.
  { Probe local; }
  Ref<Impostor> impostor = make<Impostor>();
  EXPECT_DEATH(as<Probe>(impostor.get()), "disagrees with its C\\+\\+ classes about Probe");
}
#endif

TEST(Runtime, TooFewArgumentsRaise) {
  Ref<Probe> p = make<Probe>();
  EXPECT_THROW(p->perform("twice:"), Exception);
}

TEST(Runtime, LaterRegistrationReplacesTheEarlierForLookups) {
  // Registers by hand, with a factory that instantiate calls. The two factories make different
  // types, so the object shows which registration was used.
  Class& first = Class::registerClass("ReplaceableThing", &Object::staticClass(), 1,
                                      [] { return make<Object>(); });
  Class& second = Class::registerClass("ReplaceableThing", &Object::staticClass(), 2,
                                       [] { return Ref<Object>(make<Probe>()); });
  EXPECT_EQ(Class::named("ReplaceableThing"), &second);
  EXPECT_EQ(first.version(), 1);  // the first stays valid for what points at it
  // The name comes from the object the second factory made, not from the name it was looked up
  // under.
  EXPECT_EQ(Class::named("ReplaceableThing")->instantiate()->className(), "Probe");
}

TEST(Runtime, ClassesOfALoadedLibraryAreFoundByName) {
  // Holds only while nothing in the process has loaded the library yet.
  EXPECT_EQ(Class::named("FixtureThing"), nullptr);
  // Loading runs the library's static initialisers, so its class is registered by the time dlopen
  // returns. RTLD_NOW resolves symbols at once, so a missing function shows here as a null handle.
  void* handle = dlopen(RUNTIME_FIXTURE_PATH, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  Class* c = Class::named("FixtureThing");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->version(), 3);
  Ref<Object> o = c->instantiate();
  ASSERT_TRUE(o);
  EXPECT_EQ(as<Number>(o->perform("answer").get())->intValue(), 42);
  // Loaded code is never unloaded: classes stay registered for the whole run.
}

TEST(Runtime, ParameterAssertionRaisesWithThePlatformText) {
  try {
    // The reason quotes the condition's source text, so changing the expression here means
    // changing the expected string too.
    NS_PARAMETER_ASSERT(1 + 1 == 3);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.name(), "NSInternalInconsistencyException");
    EXPECT_EQ(e.reason(), "Invalid parameter not satisfying: 1 + 1 == 3");
  }
}
