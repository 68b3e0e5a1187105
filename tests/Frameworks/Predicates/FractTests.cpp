#include <gtest/gtest.h>

#include <utility>

#include "Frameworks/Predicates/TqFract.h"
#include "Frameworks/Predicates/ValueExtensions.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Binding.h"
#include "tests/Frameworks/TQFoundation/FractCases.h"

TEST(TqFract, TextAndValueOfRecords) {
  struct Case {
    _Fract fract;
    const char* text;
    double value;
    std::int32_t intValue;
    bool boolValue;
  };
  for (const Case& c : {
           Case{{3, 0, true}, "3/0", 0, 0, false},
           Case{{0.1, 3, true}, "0.1/3", 0.1 / 3, 0, false},
           Case{{-3, 2, true}, "-3/2", -1.5, -1, true},
           Case{{2.5, 7, false}, "2.5", 2.5, 2, true},
           Case{{256, 0, false}, "256", 256, 256, false},
           Case{{1e300, 0, false}, "1e+300", 1e300, 2147483647, false},
       }) {
    SCOPED_TRACE(c.text);
    auto f = TqFract::withFract(c.fract);
    EXPECT_EQ(f->stringValue()->str(), c.text);
    EXPECT_DOUBLE_EQ(f->doubleValue(), c.value);
    EXPECT_EQ(f->intValue(), c.intValue);
    EXPECT_EQ(f->boolValue(), c.boolValue);
  }
  auto f = ns::make<TqFract>();
  EXPECT_FALSE(f->fract().isFraction);
  EXPECT_STREQ(f->type(), "FRACTION");
  auto copy = ns::as<TqFract>(TqFract::withFract({1, 2, true})->copy());
  EXPECT_EQ(copy->stringValue()->str(), "1/2");
}

TEST(ValueExtensions, TextsParseIntoFractionRecords) {
  for (const FractCase& c : fractCases) {
    SCOPED_TRACE(c.text);
    const _Fract f = ValueExtensions::fractValue(*ns::String::with(c.text));
    EXPECT_DOUBLE_EQ(f.numerator, c.numerator);
    EXPECT_EQ(f.denominator, c.denominator);
    EXPECT_EQ(f.isFraction, c.isFraction);
  }
  // Written back as the fraction value writes itself.
  for (const auto& [text, record] :
       {std::pair{"1 1/2", "3/2"}, {"1/-2", "-1/2"}, {"/4", "0/4"}, {"3/", "3/0"}, {"Inf", "inf"}})
    EXPECT_EQ(TqFract::withFract(ValueExtensions::fractValue(*ns::String::with(text)))
                  ->stringValue()
                  ->str(),
              record);
}

TEST(ValueExtensions, TextsReadAsBooleansByTheirLeadingNumber) {
  struct Case {
    const char* text;
    bool value;
  };
  for (const Case& c :
       {Case{"1", true}, Case{"-3", true}, Case{"1.9", true}, Case{"0", false}, Case{"0.9", false},
        Case{"256", false}, Case{"YES", false}, Case{"true", false}, Case{"", false},
        Case{"FALSE", false}, Case{"TRUE", true}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ValueExtensions::boolValue(*ns::String::with(c.text)), c.value);
    auto answer = ns::String::with(c.text)->perform("boolValue");
    EXPECT_EQ(ns::as<ns::Number>(answer)->boolValue(), c.value);
  }
}

TEST(ValueExtensions, NumbersNameTheirKind) {
  EXPECT_STREQ(ValueExtensions::type(*ns::Number::withBool(true)), "BOOLEAN");
  EXPECT_STREQ(ValueExtensions::type(*ns::Number::withInt(1)), "INTEGER");
  EXPECT_STREQ(ValueExtensions::type(*ns::Number::withSigned('s', 1)), "INTEGER");
  EXPECT_STREQ(ValueExtensions::type(*ns::Number::withUnsignedInt(1)), "INTEGER");
  EXPECT_STREQ(ValueExtensions::type(*ns::Number::withDouble(1)), "FLOATING");
  EXPECT_STREQ(ValueExtensions::type(*ns::Number::withFloat(1)), "FLOATING");
  EXPECT_STREQ(ValueExtensions::type(*ns::Number::withLongLong(1)), "error");
  const _Fract f = ValueExtensions::fractValue(*ns::Number::withInt(7));
  EXPECT_EQ(f.numerator, 7);
  EXPECT_FALSE(f.isFraction);
  auto byName = ns::as<ns::String>(ns::Number::withDouble(2)->perform("type"));
  EXPECT_EQ(byName->str(), "FLOATING");
}

TEST(ValueExtensions, AnyValueReadsThroughOneInterface) {
  const ns::Ref<ns::Object> values[] = {ns::String::with("3/4"), ns::Number::withDouble(0.75),
                                        TqFract::withFract({3, 4, true})};
  for (const auto& v : values)
    EXPECT_DOUBLE_EQ(fractDoubleValue(ValueExtensions::fractValue(v.get())), 0.75);
  EXPECT_EQ(ValueExtensions::stringValue(values[1].get())->str(), "0.75");
  EXPECT_EQ(ValueExtensions::stringValue(values[2].get())->str(), "3/4");
  EXPECT_EQ(ValueExtensions::intValue(values[0].get()), 3);  // the leading number
  EXPECT_EQ(ValueExtensions::stringValue(ns::Array::mutableArray().get()), nullptr);
  EXPECT_EQ(ValueExtensions::doubleValue(nullptr), 0);
}
