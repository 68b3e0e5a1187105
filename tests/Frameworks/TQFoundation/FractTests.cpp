#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Frameworks/TQFoundation/Fract.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "tests/Frameworks/TQFoundation/FractCases.h"

namespace {

class FractParse : public testing::TestWithParam<FractCase> {};

TEST_P(FractParse, ReadsTheRecordAndItsValue) {
  const FractCase& c = GetParam();
  auto converter = ns::make<StringConverter>();
  converter->setCStringValue(c.text);
  for (const _Fract& f : {parseFract(c.text), converter->fractValue()}) {
    EXPECT_DOUBLE_EQ(f.numerator, c.numerator) << c.text;
    EXPECT_EQ(f.denominator, c.denominator) << c.text;
    EXPECT_EQ(f.isFraction, c.isFraction) << c.text;
    EXPECT_DOUBLE_EQ(fractDoubleValue(f), c.value) << c.text;
  }
  EXPECT_DOUBLE_EQ(converter->doubleValue(), c.value) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Examples, FractParse, testing::ValuesIn(fractCases));

TEST(Fract, ANullTextIsZero) {
  const _Fract f = parseFract(nullptr);
  EXPECT_EQ(f.numerator, 0);
  EXPECT_FALSE(f.isFraction);
}

TEST(Fract, InfStartsAnInfiniteNumber) {
  EXPECT_TRUE(std::isinf(parseFract("Inf").numerator));
  EXPECT_GT(parseFract("Inf").numerator, 0);
}

TEST(Fract, DenominatorsOutsideThe32BitRangeClampInsteadOfOverflowing) {
  EXPECT_EQ(parseFract("1/1e300").denominator, 0x7FFFFFFFu);
  EXPECT_EQ(parseFract("1/4294967297").denominator, 0x7FFFFFFFu);
  EXPECT_EQ(parseFract("1/Inf").denominator, 0x7FFFFFFFu);
  EXPECT_EQ(parseFract("1/-nan").denominator, 0u);
}

TEST(Fract, WritesFractionsAndRealsWithFifteenDigits) {
  EXPECT_EQ(fractString({3, 4, true}), "3/4");
  EXPECT_EQ(fractString({3, 0, true}), "3/0");
  EXPECT_EQ(fractString({0.1, 3, true}), "0.1/3");
  EXPECT_EQ(fractString({1.0 / 3.0, 7, false}), "0.333333333333333");
  EXPECT_EQ(fractString({1e20, 0, false}), "1e+20");
}

}  // namespace
