// The container applicator: one call per element of a list or dictionary,
// the element at the chosen position, answers collected by place or key.
#include <gtest/gtest.h>

#include "Figurel/PMA.h"
#include "Figurel/TQContainerApplicator.h"
#include "tests/Figurel/MotifTestSupport.h"

using motiftest::parse;
using motiftest::reasonOf;
using ns::Ref;

namespace {

Ref<ns::Array> melodies() { return ns::Array::with({parse("1,60 2,62"), parse("5,70")}); }

Ref<TQContainerApplicator> applicator(ns::Object* source, ns::Invocation* call, int position,
                                      ns::String* destClass = nullptr) {
  auto a = ns::make<TQContainerApplicator>();
  a->initWithSourceContainerDestClass(source, destClass);
  a->setInvocation(call);
  a->setIndexInInvocation(position);
  return a;
}

}  // namespace

TEST(TQContainerApplicator, AppliesTheCallToEveryElement) {
  // The element as the argument of the receiver's operation.
  auto pma = ns::make<PMA>();
  auto asArgument = ns::make<ns::Invocation>(pma.get(), "ehToArrayForMotif:");
  auto a = applicator(melodies(), asArgument, 1);
  a->invoke();
  EXPECT_EQ(a->destinationContainer()->description(), "(((1, 60), (2, 62)), ((5, 70)))");
  EXPECT_EQ(asArgument->argumentAtIndex(1), nullptr);

  // The element as the receiver; a dictionary's answers stay under their keys.
  auto byName = ns::Dictionary::with(
      {{ns::String::with("two"), parse("1,60 2,62")}, {ns::String::with("one"), parse("5,70")}});
  auto asReceiver = ns::make<ns::Invocation>(nullptr, "count");
  auto d = applicator(byName, asReceiver, 0);
  d->invoke();
  EXPECT_EQ(d->destinationContainer()->description(), "{two = 2; one = 1; }");

  // Answers of none are left out; a class named by text makes the destination.
  auto tones = ns::Array::with({EHTon::tonWithEH(1, 2), EHTon::tonWithEH(3, 4)});
  auto silent = ns::make<ns::Invocation>(nullptr, "setOtherInfo:");
  auto s = applicator(tones, silent, 0, ns::String::with("NSMutableArray"));
  s->invoke();
  EXPECT_EQ(ns::as<ns::Array>(s->destinationContainer())->count(), 0u);

  // Without a source there is nothing to walk.
  auto none = applicator(nullptr, asReceiver, 0);
  none->invoke();
  EXPECT_EQ(ns::as<ns::Array>(none->destinationContainer())->count(), 0u);
}

TEST(TQContainerApplicator, Refusals) {
  auto count = ns::make<ns::Invocation>(nullptr, "count");
  auto empty = ns::make<TQContainerApplicator>();
  EXPECT_EQ(empty->destinationContainer(), nullptr);
  EXPECT_EQ(reasonOf([&] { empty->invoke(); }),
            "NSInternalInconsistencyException: a container applicator without an invocation");
  EXPECT_EQ(reasonOf([&] { applicator(ns::String::with("x"), count, 0); }),
            "NSInvalidArgumentException: a container applicator walks a list or a dictionary, "
            "not NSString");
  EXPECT_EQ(reasonOf([&] { applicator(melodies(), count, 0, ns::String::with("NoSuchClass")); }),
            "NSInvalidArgumentException: no class is named \"NoSuchClass\"");
  auto intoDictionary = applicator(melodies(), count, 0, ns::String::with("NSMutableDictionary"));
  EXPECT_EQ(reasonOf([&] { intoDictionary->invoke(); }),
            "NSInvalidArgumentException: the destination NSMutableDictionary is no mutable list");
  auto pastTheEnd = applicator(melodies(), count, 1);
  EXPECT_NE(reasonOf([&] { pastTheEnd->invoke(); }), "");

  // By name, as a script reaches it.
  auto byName = ns::Class::named("TQContainerApplicator")->instantiate();
  byName->perform("initWithSourceContainer:destClass:", {melodies(), nullptr});
  byName->perform("setInvocation:", {count});
  byName->perform("invoke");
  EXPECT_EQ(byName->perform("destinationContainer")->description(), "(2, 1)");
}
