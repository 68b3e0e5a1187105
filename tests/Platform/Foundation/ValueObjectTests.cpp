#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/Foundation/Foundation.h"

using namespace ns;

TEST(ValueObjects, TextsCompareAndHashByValue) {
  Ref<String> a = String::with("abc");
  Ref<String> b = String::mutableWith("abc");
  EXPECT_TRUE(a->isEqual(b.get()));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(a->isEqual(String::with("abd").get()));
  EXPECT_THROW(a->append("x"), Exception);
  b->append("d");
  EXPECT_EQ(b->str(), "abcd");
  EXPECT_EQ(a->copy().get(), a.get());          // immutable copies are shared
  EXPECT_NE(b->copy().get(), b.get());
  EXPECT_FALSE(as<String>(b->copy().get())->isMutable());
}

TEST(ValueObjects, TextLengthCountsUtf16Units) {
  EXPECT_EQ(String::with("a\xC3\xA9")->length(), 2u);          // a, e-acute
  EXPECT_EQ(String::with("\xF0\x9D\x84\x9E")->length(), 2u);   // a G clef needs a pair
}

TEST(ValueObjects, CStringFactory) {
  EXPECT_EQ(String::tqStringWithCString(nullptr).get(), String::empty());
  EXPECT_EQ(String::tqStringWithCString("x\xC3\xA9")->str(), "x\xC3\xA9");
  EXPECT_EQ(String::tqStringWithCString("\xC3\x28"), nullptr);  // not UTF-8
  EXPECT_EQ(String::tqStringWithCString("\xC0\x80"), nullptr);  // overlong
}

TEST(ValueObjects, NumbersKeepTheirTypeAndCompareByValue) {
  EXPECT_EQ(Number::withInt(3)->objCType(), 'i');
  EXPECT_EQ(Number::withDouble(3)->objCType(), 'd');
  EXPECT_EQ(Number::withBool(true)->objCType(), 'c');
  EXPECT_TRUE(Number::withInt(3)->isEqual(Number::withDouble(3.0).get()));
  EXPECT_EQ(Number::withInt(3)->hash(), Number::withDouble(3.0)->hash());
  EXPECT_TRUE(Number::withDouble(0.0)->isEqual(Number::withDouble(-0.0).get()));
  EXPECT_EQ(Number::withDouble(0.0)->hash(), Number::withDouble(-0.0)->hash());
  EXPECT_EQ(Number::withLongLong(-1)->compare(*Number::withUnsignedLongLong(~0ull)), -1);
  EXPECT_EQ(Number::withUnsignedLongLong(~0ull)->compare(*Number::withLongLong(-1)), 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(Number::withDouble(nan)->isEqual(Number::withDouble(nan).get()));
}

TEST(ValueObjects, RealsConvertToIntegersByClamping) {
  EXPECT_EQ(Number::withDouble(1e300)->longLongValue(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(Number::withDouble(-1e300)->intValue(), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(Number::withDouble(-2.9)->longLongValue(), -2);
  EXPECT_EQ(Number::withDouble(-5)->unsignedLongLongValue(), 0u);
  EXPECT_EQ(clampToInt<std::int32_t>(1e10), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(clampToInt<std::int32_t>(std::nan("")), 0);
}

TEST(ValueObjects, ContainersCompareElementwiseAndDescribeAsPropertyListText) {
  Ref<Array> a = Array::with({String::with("a b"), Number::withInt(2)});
  Ref<Array> b = Array::with({String::with("a b"), Number::withDouble(2)});
  EXPECT_TRUE(a->isEqual(b.get()));
  EXPECT_EQ(a->description(), "(\"a b\", 2)");

  Ref<Dictionary> d = Dictionary::mutableDictionary();
  d->setObjectForKey(String::with("v").get(), "k");
  d->setObjectForKey(Number::withInt(1).get(), "n");
  d->setObjectForKey(String::with("w").get(), "k");  // replaces, keeps position
  EXPECT_EQ(d->count(), 2u);
  EXPECT_EQ(d->description(), "{k = w; n = 1; }");
  d->removeObjectForKey(String::with("k").get());
  EXPECT_EQ(d->objectForKey("k"), nullptr);
  EXPECT_EQ(as<Number>(d->objectForKey("n"))->intValue(), 1);
  EXPECT_THROW(d->setObjectForKey(nullptr, "x"), Exception);
}

TEST(ValueObjects, DictionaryCopiesMutableTextKeys) {
  Ref<Dictionary> d = Dictionary::mutableDictionary();
  Ref<String> key = String::mutableWith("k");
  d->setObjectForKey(Number::withInt(1).get(), key.get());
  key->append("2");
  EXPECT_NE(d->objectForKey("k"), nullptr);
  EXPECT_EQ(d->objectForKey("k2"), nullptr);
}

TEST(ValueObjects, SetsHoldEachValueOnce) {
  Ref<Set> s = Set::mutableSet();
  s->addObject(Number::withInt(1).get());
  s->addObject(Number::withDouble(1.0).get());
  s->addObject(String::with("1").get());
  EXPECT_EQ(s->count(), 2u);
  s->removeObject(Number::withInt(1).get());
  EXPECT_FALSE(s->containsObject(Number::withInt(1).get()));
  EXPECT_TRUE(s->containsObject(String::with("1").get()));
  s->addObject(String::with("a b").get());
  EXPECT_EQ(s->description(), "{(1, \"a b\")}");  // texts as in arrays
}

TEST(ValueObjects, DataAndValuesCompareByBytes) {
  EXPECT_TRUE(Data::with("ab")->isEqual(Data::with("ab").get()));
  EXPECT_EQ(Data::with("\x0f\xbd\x77\x77\x1c")->description(), "<0fbd7777 1c>");
  struct P { double x, y; } p{1, 2};
  EXPECT_TRUE(Value::of("{dd}", p)->isEqual(Value::of("{dd}", p).get()));
  EXPECT_FALSE(Value::of("{dd}", p)->isEqual(Value::of("{ff}", p).get()));
  EXPECT_EQ(Null::null()->copy().get(), Null::null());
}

TEST(ValueObjects, NumberTextsIgnoreTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no comma-decimal locale installed";
  EXPECT_EQ(format("%.15g", 2.5), "2.5");
  EXPECT_DOUBLE_EQ(strtodC("2.5", nullptr), 2.5);
  std::setlocale(LC_NUMERIC, saved.c_str());
}
