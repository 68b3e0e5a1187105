#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Frameworks/TQFoundation/Fract.h"

namespace {

struct ParseCase {
  const char* text;
  double numerator;
  std::uint64_t denominator;
  bool isFraction;
  double value;
};

const ParseCase kParseCases[] = {
    {"3/4", 3, 4, true, 0.75},     {"-3/4", -3, 4, true, -0.75},   {"3/-4", -3, 4, true, -0.75},
    {"1 3/4", 7, 4, true, 1.75},   {"-1 3/4", -7, 4, true, -1.75}, {"1 1/2", 3, 2, true, 1.5},
    {"-1 1/2", -3, 2, true, -1.5}, {"1/-2", -1, 2, true, -0.5},    {"/4", 0, 4, true, 0},
    {"3/", 3, 0, true, 0},         {"3/0", 3, 0, true, 0},         {"2.5", 2.5, 0, false, 2.5},
    {"12abc", 12, 0, false, 12},   {"abc", 0, 0, false, 0},        {"x = 12", 12, 0, false, 12},
    {".5", 5, 0, false, 5},   // the point does not start a number
    {"inf", 0, 0, false, 0},  // only the upper-case I starts one
    {"", 0, 0, false, 0},
};

class FractParse : public testing::TestWithParam<ParseCase> {};

TEST_P(FractParse, ReadsTheRecordAndItsValue) {
  const ParseCase& c = GetParam();
  const _Fract f = parseFract(c.text);
  EXPECT_DOUBLE_EQ(f.numerator, c.numerator) << c.text;
  EXPECT_EQ(f.denominator, c.denominator) << c.text;
  EXPECT_EQ(f.isFraction, c.isFraction) << c.text;
  EXPECT_DOUBLE_EQ(fractDoubleValue(f), c.value) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Examples, FractParse, testing::ValuesIn(kParseCases));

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
