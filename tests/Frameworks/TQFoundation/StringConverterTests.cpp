/*
 * Checks a text value that can be set and read as a number, fraction, boolean or string: its
 * number formatting, storage ownership, editing, comparison, take operations and archiving. Most
 * tests make a value with value(), act on it and then look at its UTF8String(). Probe has just two
 * getters, so comparisons and take operations given a Probe must fall back or do nothing.
 * RecordingCoder queues what is encoded and hands it back first in, first out, so values have to
 * be read in the order they were written.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <string>

#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Unarchiver.h"

namespace {

// Goes through setCStringValue, so the result owns its text and can be edited. A text lent with
// setStringValueNoCopy would ignore concat and insertAt.
ns::Ref<StringConverter> value(const char* text) {
  auto v = ns::make<StringConverter>();
  v->setCStringValue(text);
  return v;
}

// Copies into a std::string, so EXPECT_EQ compares contents rather than pointers and the result
// stays valid when the value replaces its storage.
std::string textOf(const StringConverter& v) { return v.UTF8String(); }

// Answers only the getters it is given, so comparisons and take operations
// can be driven through each fall-through step.
class Probe : public ns::Object {
  NS_CLASS(Probe)
 public:
  // 7 differs from the 1 that true would convert to, so a result shows which of the two getters
  // was asked.
  std::int32_t intValue() const { return 7; }
  bool boolValue() const { return true; }
};

}  // namespace

// Operations are found by these strings, so a getter added to Probe needs a line here too before
// it can be reached by name.
NS_REGISTER_CLASS_WITH(Probe, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "intValue", &Probe::intValue);
  NS_OPERATION(c, "boolValue", &Probe::boolValue);
})

namespace {

TEST(StringConverterText, ANewValueHoldsTheEmptyTextOfItsOwn) {
  StringConverter v;
  EXPECT_STREQ(v.UTF8String(), "");
  EXPECT_TRUE(v.ownsText());
  EXPECT_FALSE(v.borrowsText());
  // A null C string sets the empty text and still returns the value itself for chaining. It does
  // not produce the state without text that setStringValueNoCopy(nullptr) gives.
  EXPECT_EQ(v.setCStringValue(nullptr), &v);
  EXPECT_STREQ(v.UTF8String(), "");
}

// The limit is fifteen significant digits. 0.1f is widened to double first, so the float's
// rounding error shows up as 0.100000001490116.
TEST(StringConverterText, NumbersAndBooleansAreWrittenWithFifteenDigits) {
  StringConverter v;
  // The setters share one value and run in order, so each case also shows that setting replaces
  // the previous text instead of adding to it.
  const struct {
    std::function<void()> set;
    const char* text;
  } cases[] = {
      {[&] { v.setIntValue(42); }, "42"},
      {[&] { v.setIntValue(-7); }, "-7"},
      {[&] { v.setDoubleValue(1.0 / 3.0); }, "0.333333333333333"},
      {[&] { v.setDoubleValue(1e20); }, "1e+20"},
      {[&] { v.setFloatValue(0.1f); }, "0.100000001490116"},
      {[&] { v.setBoolValue(true); }, "TRUE"},
      {[&] { v.setBoolValue(false); }, "FALSE"},
      {[&] {
         // The third member chooses the form: true writes "3/4", while false writes the first
         // number alone and leaves the 4 out.
         v.setFractValue({3, 4, true});
       },
       "3/4"},
      {[&] {
         v.setFractValue({2.5, 4, false});
       },
       "2.5"},
      {[&] { v.setStringValue(ns::String::with("grün")); }, "grün"},
      {[&] { v.setStringValue(nullptr); }, ""},
  };
  for (const auto& c : cases) {
    c.set();
    EXPECT_EQ(textOf(v), c.text);
  }
}

// Integers are the real value cut toward zero, so "3/4" reads 0.75 and then 0, and "-2.9" gives
// -2. Reading stops at the first character that does not fit, as in "12abc". The boolean looks at
// the text and not the number: just the empty text and the exact text "FALSE" are false here, so
// "0", "false" and "FALSE " with a trailing space are true.
TEST(StringConverterText, ReadsNumbersFractionsAndBooleans) {
  const struct {
    const char* text;
    std::int32_t intValue;
    double doubleValue;
    bool boolValue;
  } cases[] = {
      {"2.9", 2, 2.9, true},
      {"-2.9", -2, -2.9, true},
      {"3/4", 0, 0.75, true},
      {"1 3/4", 1, 1.75, true},
      {"12abc", 12, 12, true},
      {"abc", 0, 0, true},
      {"  -4.5", -4, -4.5, true},
      {"", 0, 0, false},
      {"FALSE", 0, 0, false},
      {"FALSE ", 0, 0, true},
      {"false", 0, 0, true},
      {"0", 0, 0, true},
      {"NO", 0, 0, true},
      // Out-of-range reals clamp instead of overflowing.
      {"1e300", std::numeric_limits<std::int32_t>::max(), 1e300, true},
      {"-1e300", std::numeric_limits<std::int32_t>::min(), -1e300, true},
  };
  for (const auto& c : cases) {
    auto v = value(c.text);
    EXPECT_EQ(v->intValue(), c.intValue) << c.text;
    EXPECT_DOUBLE_EQ(v->doubleValue(), c.doubleValue) << c.text;
    EXPECT_EQ(v->boolValue(), c.boolValue) << c.text;
  }
  EXPECT_FLOAT_EQ(value("0.1")->floatValue(), 0.1f);
  // Length counts bytes, not letters: the ü takes two bytes in UTF-8, so four letters give 5.
  EXPECT_EQ(value("grün")->length(), 5u);
}

// Sets a comma-decimal locale for the process while it lives.
class CommaLocale {
 public:
  // A null locale only asks for the current name. The returned text may be overwritten by the next
  // setlocale call, so it is copied into previous_ before the constructor body switches.
  CommaLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
    // setlocale returns null and leaves the locale as it was when the name is not installed;
    // active_ then tells the test to skip.
    active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  }
  // Restoring in the destructor also covers the early return of GTEST_SKIP, so later tests in the
  // process don't inherit the comma.
  ~CommaLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  bool active() const { return active_; }

 private:
  std::string previous_;
  bool active_ = false;
};

// Under this locale printf would write "2,5" and strtod would stop at the point and read "2.5" as
// 2. Both directions, and the fraction parser, must keep using the point.
TEST(StringConverterText, NumberTextsIgnoreTheProcessLocale) {
  CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  StringConverter v;
  v.setDoubleValue(2.5);
  EXPECT_STREQ(v.UTF8String(), "2.5");
  // Appending joins texts and does no arithmetic: "2.5" followed by "0.5" is "2.50.5".
  v.concatFloat(0.5f);
  EXPECT_STREQ(v.UTF8String(), "2.50.5");
  EXPECT_DOUBLE_EQ(value("2.5")->doubleValue(), 2.5);
  EXPECT_DOUBLE_EQ(value("1 1/2")->doubleValue(), 1.5);
}

// Having no text is a state apart from the empty text. The text getters substitute "NIL", but
// length, boolean and comparison behave as for an empty text; a real text "NIL" would have length
// 3 and read as true.
TEST(StringConverterText, AValueWithoutTextReadsNil) {
  StringConverter v;
  v.setStringValueNoCopy(nullptr);
  EXPECT_STREQ(v.UTF8String(), "NIL");
  EXPECT_EQ(v.stringValue()->str(), "NIL");
  EXPECT_EQ(v.length(), 0u);
  EXPECT_FALSE(v.boolValue());
  EXPECT_EQ(v.compareToString(""), 0);
  v.setCStringValue("back");
  EXPECT_STREQ(v.UTF8String(), "back");
}

TEST(StringConverterStorage, ABorrowedTextIsReadOnlyAndIsNotCopied) {
  // Static storage, because the value keeps the pointer and the characters have to outlive it.
  static const char borrowed[] = "fixed";
  StringConverter v;
  v.setStringValueNoCopy(borrowed);
  // Both sides are character pointers, so this compares addresses and proves that nothing was
  // copied.
  EXPECT_EQ(v.UTF8String(), borrowed);
  EXPECT_TRUE(v.borrowsText());
  EXPECT_FALSE(v.ownsText());
  // Edits to a borrowed text are silently ignored; there is no error to test for, just the
  // unchanged text afterwards.
  v.concat("more");
  v.concatInt(1);
  v.concatBool(true);
  v.insertAt("XY", 1);
  EXPECT_STREQ(v.UTF8String(), "fixed");
  auto copied = ns::as<StringConverter>(v.copy());
  ASSERT_TRUE(copied);
  // Copying a borrowed value yields an empty text and not a second pointer to the lent characters.
  // A value that owns its text is copied with its contents.
  EXPECT_STREQ(copied->UTF8String(), "");
  // Setting a text of its own ends the borrowing.
  v.setCStringValue("own");
  v.concat("ed");
  EXPECT_STREQ(v.UTF8String(), "owned");
}

TEST(StringConverterStorage, HandedOverStorageIsReleasedWithTheValue) {
  // The sanitizer build reports a leak if the value does not free it.
  auto* storage = static_cast<char*>(std::malloc(6));
  std::memcpy(storage, "taken", 6);
  {
    StringConverter v;
    v.setStringValueNoCopyShouldFree(storage, true);
    EXPECT_TRUE(v.ownsText());
    // The same storage again changes only the ownership flag, and only down.
    v.setStringValueNoCopyShouldFree(storage, true);
    EXPECT_TRUE(v.ownsText());
    // Owning and borrowing are independent flags: this text is read-only for the value, yet still
    // released by it.
    EXPECT_TRUE(v.borrowsText());
    EXPECT_STREQ(v.UTF8String(), "taken");
  }
  auto* kept = static_cast<char*>(std::malloc(5));
  std::memcpy(kept, "kept", 5);
  {
    StringConverter v;
    v.setStringValueNoCopyShouldFree(kept, true);
    // Passing false for the same pointer gives ownership back to the caller. If the value kept it,
    // the check after this block would read freed memory and the final free would release it
    // twice.
    v.setStringValueNoCopyShouldFree(kept, false);
    EXPECT_FALSE(v.ownsText());
  }
  EXPECT_STREQ(kept, "kept");  // still the caller's
  std::free(kept);
}

TEST(StringConverterStorage, ACopyHasStorageOfItsOwn) {
  auto v = value("abc");
  auto copied = ns::as<StringConverter>(v->copy());
  ASSERT_TRUE(copied);
  EXPECT_NE(copied.get(), v.get());
  // Compares addresses: the texts are equal, but they must lie in different storage, or appending
  // to the original below could disturb the copy.
  EXPECT_NE(copied->UTF8String(), v->UTF8String());
  v->concat("d");
  EXPECT_STREQ(copied->UTF8String(), "abc");
  EXPECT_TRUE(copied->ownsText());
}

TEST(StringConverterAppend, ConcatenationAppendsTextsNumbersAndObjects) {
  auto v = value("a");
  // Null and empty texts append nothing, so the first visible addition is "b". The expected text
  // is then "ab", "-3", "0.5", "1e+20", "FALSE" and "|x" in call order.
  v->concat(nullptr);
  v->concat("");
  v->concat("b");
  v->concatInt(-3);
  v->concatFloat(0.5f);
  v->concatDouble(1e20);
  v->concatBool(false);
  v->concatWith(value("|x").get());
  v->concatWith(ns::make<ns::Object>().get());  // has no stringValue
  v->concatWith(nullptr);
  EXPECT_EQ(textOf(*v), "ab-30.51e+20FALSE|x");
  // Appending the value to itself reads the old text before releasing it.
  v->setCStringValue("echo");
  v->concat(v->UTF8String());
  EXPECT_EQ(textOf(*v), "echoecho");
}

// Position 0 puts the text in front and position 4, the length of "abcd", puts it at the end.
// Anything larger, such as 10, is treated as the end too.
TEST(StringConverterAppend, InsertionPlacesTheTextAtAPositionClampedToTheEnd) {
  const struct {
    std::uint64_t position;
    const char* text;
  } cases[] = {
      {0, "XYabcd"},
      {2, "abXYcd"},
      {4, "abcdXY"},
      {10, "abcdXY"},
      // A wide position is not cut to 32 bits (which would give 1).
      {(1ull << 32) + 1, "abcdXY"},
  };
  for (const auto& c : cases) {
    auto v = value("abcd");
    v->insertAt("XY", c.position);
    EXPECT_EQ(textOf(*v), c.text) << c.position;
  }
  auto v = value("abcd");
  // A null text inserts nothing, even at a valid position.
  v->insertAt(nullptr, 1);
  EXPECT_EQ(textOf(*v), "abcd");
}

TEST(StringConverterAppend, AppendsItselfToAMutableText) {
  auto target = ns::String::mutableWith("x=");
  auto v = value("3/4");
  EXPECT_EQ(v->appendToString(target), v.get());
  // A null target is accepted and ignored, and the value is still returned for chaining.
  EXPECT_EQ(v->appendToString(nullptr), v.get());
  EXPECT_EQ(target->str(), "x=3/4");
  StringConverter none;
  // A value without text appends nothing here, although its UTF8String() would read "NIL".
  none.setStringValueNoCopy(nullptr);
  none.appendToString(target);
  EXPECT_EQ(target->str(), "x=3/4");
}

TEST(StringConverterAppend, NumbersAreWrittenIntoTheCallersBufferWithinItsSize) {
  StringConverter v;
  char wide[80];
  EXPECT_EQ(v.doubleToString(-1.0 / 3.0, wide), &v);
  EXPECT_STREQ(wide, "-0.333333333333333");
  // Filled with '#' so that no zero byte is there by chance: the terminator has to come from the
  // call. Five bytes leave room for four digits, so 123456 is cut to "1234".
  char narrow[5] = {'#', '#', '#', '#', '#'};
  v.doubleToString(123456.0, narrow);
  EXPECT_STREQ(narrow, "1234");
}

// Neighbouring, leading and trailing delimiters produce no empty tokens, so "a,,b," gives just "a"
// and "b". A text made up of delimiters alone still gives one empty token, and an empty delimiter
// set gives the whole text back.
TEST(StringConverterSplit, TokensAreTheRunsBetweenDelimiters) {
  const struct {
    const char* text;
    const char* delimiters;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a,,b,", ",", {"a", "b"}},         {",a", ",", {"a"}},   {",,,", ",", {""}},
      {"a b\tc", " \t", {"a", "b", "c"}}, {"abc", "", {"abc"}},
  };
  for (const auto& c : cases) {
    auto v = value(c.text);
    auto tokens = v->tokenizeToStringsWith(c.delimiters);
    ASSERT_TRUE(tokens) << c.text;
    EXPECT_TRUE(tokens->isMutable());
    std::vector<std::string> got;
    // The tokens are themselves StringConverter objects, so they are cast back before their text
    // is read.
    for (const auto& t : *tokens) got.push_back(textOf(*ns::as<StringConverter>(t.get())));
    EXPECT_EQ(got, c.tokens) << c.text;
    // Splitting must work on a copy: a strtok run over the value's own text would leave zero bytes
    // in place of the delimiters.
    EXPECT_EQ(textOf(*v), c.text);
  }
  // Empty text or null delimiters give a null reference, not an empty array, so callers have to
  // check before iterating.
  EXPECT_FALSE(value("")->tokenizeToStringsWith(","));
  EXPECT_FALSE(value("a,b")->tokenizeToStringsWith(nullptr));
}

TEST(StringConverterCompare, ScalarComparisonsAnswerSigns) {
  auto v = value("b");
  // Null gets the separate result Incomparable, so it can't be mistaken for an equal text.
  EXPECT_EQ(v->compareToString(nullptr), StringConverter::Incomparable);
  EXPECT_FALSE(v->isEqualTo(nullptr));
  EXPECT_TRUE(v->isEqualTo("b"));
  EXPECT_GT(v->compareToString("a"), 0);
  EXPECT_LT(v->compareToString("c"), 0);
  // The first byte of é is 0xC3, 195 unsigned and above 'z' at 122. Compared as signed char it
  // would be -61 and sort before 'z'.
  EXPECT_GT(value("\xC3\xA9")->compareToString("z"), 0);  // bytes compare unsigned

  auto half = value("1/2");
  EXPECT_EQ(half->compareToDouble(0.25), 1);
  EXPECT_EQ(half->compareToDouble(0.5), 0);
  EXPECT_EQ(half->compareToDouble(0.75), -1);
  // NaN is neither smaller nor larger than 0.5, so both tests fail and the answer is 0. A zero
  // here therefore doesn't prove equality.
  EXPECT_EQ(half->compareToDouble(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(half->compareToFloat(0.5f), 0);
  EXPECT_EQ(value("TRUE")->compareToBool(false), 1);
  EXPECT_EQ(value("")->compareToBool(true), -1);

  // The difference itself; where 32 bits would wrap it is clamped, keeping its sign.
  EXPECT_EQ(value("12")->compareToInt(5), 7);
  EXPECT_EQ(value("-3")->compareToInt(4), -7);
  // 2147483647 - (-2) is 2147483649, which would wrap to a negative number in 32 bits and reverse
  // the order.
  EXPECT_EQ(value("2147483647")->compareToInt(-2), INT32_MAX);
  EXPECT_EQ(value("-2147483648")->compareToInt(1), INT32_MIN);
  EXPECT_EQ(value("5")->compareToInt(5), 0);
}

TEST(StringConverterCompare, ObjectComparisonsFallThroughTheKinds) {
  auto threeQuarters = value("3/4");
  auto real = value("0.75");
  // The second argument picks how the two are compared: 1 compares them as reals, 5 as texts. The
  // default, used by compareToObject, tells these two apart just as the text comparison does.
  EXPECT_EQ(threeQuarters->compareToObjectAs(real, 1), 0);  // both read 0.75
  EXPECT_NE(threeQuarters->compareToObjectAs(real, 5), 0);  // different texts
  EXPECT_NE(threeQuarters->compareToObject(real), 0);
  EXPECT_TRUE(threeQuarters->isEqualToObjectAs(real, 2));
  EXPECT_FALSE(threeQuarters->isEqualToObject(real));
  EXPECT_NE(threeQuarters->compareToObjectAs(real, 9), 0);  // other kinds compare texts

  // The probe answers intValue (7) and boolValue only: kinds 1 to 3 reach
  // intValue, kind 4 boolValue, kind 5 finds no text.
  auto probe = ns::make<Probe>();
  auto seven = value("7");
  EXPECT_EQ(seven->compareToObjectAs(probe, 1), 0);
  EXPECT_EQ(value("8")->compareToObjectAs(probe, 3), 1);
  // 10 - 7 is 3: the integer step returns the difference and not just a sign, which the case of 8
  // against 7 could not show.
  EXPECT_EQ(value("10")->compareToObjectAs(probe, 3), 3);
  // The empty text reads false and the probe answers true, so the result is -1.
  EXPECT_EQ(value("")->compareToObjectAs(probe, 4), -1);
  EXPECT_EQ(seven->compareToObjectAs(probe, 5), StringConverter::Incomparable);

  auto plain = ns::make<ns::Object>();
  EXPECT_EQ(seven->compareToObject(plain), StringConverter::Incomparable);
  EXPECT_FALSE(seven->isEqualToObject(plain));
  EXPECT_EQ(seven->compareToObjectAs(nullptr, 1), StringConverter::Incomparable);
}

TEST(StringConverterOrdering, OrdersByTextElseByIdentityOrClassName) {
  auto a = value("a");
  auto b = value("b");
  EXPECT_EQ(a->compareTo(b), -1);
  EXPECT_EQ(b->compareTo(a), 1);
  // Two separate objects with the same text compare as 0, so identity matters only when the other
  // object is not ordered by text.
  EXPECT_EQ(a->compareTo(value("a")), 0);
  EXPECT_TRUE(a->isEqual(value("a")));
  EXPECT_TRUE(a->equalTo(value("a")));
  // Equal values must have equal hashes, or hashed collections would fail to find an equal key.
  EXPECT_EQ(a->hash(), value("a")->hash());
  EXPECT_TRUE(a->smallerThan(b));
  EXPECT_TRUE(b->largerThan(a));
  EXPECT_TRUE(a->smallerEqualThan(value("a")));
  EXPECT_TRUE(a->largerEqualThan(value("a")));
  EXPECT_FALSE(a->largerEqualThan(b));

  auto plain = ns::make<ns::Object>();
  // A plain object has no text to compare, but the ordering still has to answer 1 or -1. A 0 would
  // claim equality and contradict isEqual.
  EXPECT_NE(a->compareTo(plain), 0);
  EXPECT_EQ(std::abs(a->compareTo(plain)), 1);
  EXPECT_FALSE(a->isEqual(plain));
  EXPECT_TRUE(a->isEqual(a));
  // "StringConverter" orders after "NSObject".
  EXPECT_TRUE(a->largerThan(plain));
  EXPECT_FALSE(a->smallerThan(plain));
  EXPECT_TRUE(a->conformsToProtocol("Ordering"));
  EXPECT_NE(orderingOf(a.get()), nullptr);
}

TEST(StringConverterTake, TakesWhatTheSenderAnswers) {
  auto sender = value("3/4");
  StringConverter v;
  // The sender's typed getter is asked and its answer written anew, so "3/4" arrives as "0.75",
  // "0" or "TRUE". Taking the string value is what keeps the original spelling.
  v.takeDoubleValueFrom(sender);
  EXPECT_STREQ(v.UTF8String(), "0.75");
  v.takeFloatValueFrom(sender);
  EXPECT_STREQ(v.UTF8String(), "0.75");
  v.takeIntValueFrom(sender);
  EXPECT_STREQ(v.UTF8String(), "0");
  v.takeBoolValueFrom(sender);
  EXPECT_STREQ(v.UTF8String(), "TRUE");
  v.takeStringValueFrom(sender);
  EXPECT_STREQ(v.UTF8String(), "3/4");

  auto probe = ns::make<Probe>();
  v.takeDoubleValueFrom(probe);  // no doubleValue: nothing happens
  v.takeStringValueFrom(nullptr);
  EXPECT_STREQ(v.UTF8String(), "3/4");
  // The probe does answer intValue, so the unchanged text above comes from the missing doubleValue
  // and not from the kind of sender.
  v.takeIntValueFrom(probe);
  EXPECT_STREQ(v.UTF8String(), "7");
}

TEST(StringConverterTake, TakesAndComparesPlatformNumbers) {
  StringConverter v;
  v.takeDoubleValueFrom(ns::Number::withDouble(2.5));
  EXPECT_STREQ(v.UTF8String(), "2.5");
  // 1e300 doesn't fit 32 bits and arrives clamped to the largest value, as it does when read from
  // a text.
  v.takeIntValueFrom(ns::Number::withDouble(1e300));
  EXPECT_STREQ(v.UTF8String(), "2147483647");
  v.takeBoolValueFrom(ns::Number::withBool(false));
  EXPECT_STREQ(v.UTF8String(), "FALSE");
  v.takeStringValueFrom(ns::Number::withInt(12));
  EXPECT_STREQ(v.UTF8String(), "12");
  EXPECT_EQ(value("3/4")->compareToObjectAs(ns::Number::withDouble(0.75), 1), 0);
  EXPECT_EQ(value("3")->compareToObjectAs(ns::Number::withInt(4), 3), -1);
  EXPECT_TRUE(value("12")->isEqualToObject(ns::Number::withInt(12)));
}

TEST(StringConverterTake, AnswersItsOperationsByName) {
  auto v = value("1 1/2");
  auto sender = value("2.5");
  EXPECT_TRUE(v->respondsTo("takeDoubleValueFrom:"));
  // The trailing colon is part of the operation's name and stands for its one argument, which is
  // passed as a plain object reference.
  v->perform("takeDoubleValueFrom:", {ns::Ref<ns::Object>(sender)});
  EXPECT_STREQ(v->UTF8String(), "2.5");
  // perform returns objects, so the double comes back boxed in a Number and has to be unwrapped.
  auto d = ns::as<ns::Number>(v->perform("doubleValue"));
  ASSERT_TRUE(d);
  EXPECT_DOUBLE_EQ(d->doubleValue(), 2.5);
  EXPECT_EQ(ns::Class::named("StringConverter"), &StringConverter::staticClass());
}

// Records value groups with their types and plays them back, standing in for
// an archiver and unarchiver.
class RecordingCoder : public ns::Coder {
 public:
  // The first flag records ownership and the second borrowing: an owned text is stored as 1 and 0,
  // a lent one as 0 and 1. The text is optional, so a missing text stays distinct from an empty
  // one.
  struct Group {
    std::string types;
    ns::CString text;
    std::int8_t first = 0;
    std::int8_t second = 0;
  };
  std::deque<Group> groups;
  std::deque<ns::Ref<ns::Object>> objects;

  void encodeValuesOfObjCTypes(const char* types, std::span<const void* const> a) override {
    // "*cc" means a C string followed by two chars. The casts below rely on exactly this layout,
    // so any other type string ends the call before they run.
    ASSERT_STREQ(types, "*cc");
    groups.push_back({types, *static_cast<const ns::CString*>(a[0]),
                      *static_cast<const std::int8_t*>(a[1]),
                      *static_cast<const std::int8_t*>(a[2])});
  }
  void decodeValuesOfObjCTypes(const char* types, std::span<void* const> a) override {
    ASSERT_STREQ(types, "*cc");
    ASSERT_FALSE(groups.empty());
    // Copied before pop_front, which destroys the element; a reference to it would dangle.
    const Group g = groups.front();
    groups.pop_front();
    *static_cast<ns::CString*>(a[0]) = g.text;
    *static_cast<std::int8_t*>(a[1]) = g.first;
    *static_cast<std::int8_t*>(a[2]) = g.second;
  }
  ns::Ref<ns::Object> decodeObject() override {
    // front() needs a non-empty queue, so a test has to queue one object, null included, for each
    // call it makes.
    auto o = objects.front();
    objects.pop_front();
    return o;
  }

  // Any other way of coding fails the test, so a value that passes used the single group call.
  // FAIL() returns without a value and fits only void functions; the others give a fixed answer.
  void encodeValueOfObjCType(const char*, const void*) override { FAIL(); }
  void encodeArrayOfObjCType(const char*, std::size_t, const void*) override { FAIL(); }
  void encodeObject(const ns::Object*) override { FAIL(); }
  void encodeBytes(const void*, std::size_t) override { FAIL(); }
  void decodeValueOfObjCType(const char*, void*) override { FAIL(); }
  void decodeArrayOfObjCType(const char*, std::size_t, void*) override { FAIL(); }
  std::vector<unsigned char> decodeBytes() override { return {}; }
  std::int64_t versionForClassName(std::string_view) const override { return 0; }
  unsigned systemVersion() const override { return 0; }
  bool isDecoding() const override { return true; }
};

TEST(StringConverterArchive, WritesOneGroupOfTextAndFlagsAndReadsItBack) {
  RecordingCoder coder;
  value("1 3/4")->encodeWithCoder(coder);
  StringConverter borrowed;
  borrowed.setStringValueNoCopy("lent");
  borrowed.encodeWithCoder(coder);
  StringConverter none;
  none.setStringValueNoCopy(nullptr);
  none.encodeWithCoder(coder);
  ASSERT_EQ(coder.groups.size(), 3u);
  EXPECT_EQ(coder.groups[0].text, "1 3/4");
  EXPECT_EQ(coder.groups[0].first, 1);
  EXPECT_EQ(coder.groups[0].second, 0);
  EXPECT_EQ(coder.groups[1].first, 0);
  EXPECT_EQ(coder.groups[1].second, 1);
  // A missing text is recorded as missing, not as the "NIL" shown by UTF8String(), so reading it
  // back restores the same state.
  EXPECT_FALSE(coder.groups[2].text.has_value());
  EXPECT_EQ(StringConverter::staticClass().version(), 0);

  // The reads below follow the order of the writes above: owned, lent, none.
  auto read = ns::make<StringConverter>();
  EXPECT_EQ(read->initWithCoder(coder).get(), read.get());
  EXPECT_STREQ(read->UTF8String(), "1 3/4");
  EXPECT_FALSE(read->borrowsText());
  // A read text is held in the value's own storage, though it stays read-only.
  auto readBorrowed = ns::make<StringConverter>();
  readBorrowed->initWithCoder(coder);
  EXPECT_STREQ(readBorrowed->UTF8String(), "lent");
  EXPECT_TRUE(readBorrowed->borrowsText());
  // Ownership is set although the archive holds 0 for it, since the text read back is the value's
  // own copy. The borrowed flag is restored as stored and still blocks edits.
  EXPECT_TRUE(readBorrowed->ownsText());
  readBorrowed->concat("x");
  EXPECT_STREQ(readBorrowed->UTF8String(), "lent");
  auto readNone = ns::make<StringConverter>();
  readNone->initWithCoder(coder);
  EXPECT_STREQ(readNone->UTF8String(), "NIL");
}

// Takes a reference so that stack values can be archived as well. The cast gives null if something
// other than a StringConverter comes back, which callers check first.
ns::Ref<StringConverter> roundTrip(const StringConverter& v) {
  auto data = ns::Archiver::archivedDataWithRootObject(&v);
  return ns::as<StringConverter>(ns::Unarchiver::unarchiveObjectWithData(*data));
}

TEST(StringConverterArchive, SurvivesTheArchiver) {
  auto read = roundTrip(*value("1 3/4 grün"));
  ASSERT_TRUE(read);
  EXPECT_STREQ(read->UTF8String(), "1 3/4 grün");
  EXPECT_FALSE(read->borrowsText());

  StringConverter borrowed;
  borrowed.setStringValueNoCopy("lent");
  read = roundTrip(borrowed);
  ASSERT_TRUE(read);
  EXPECT_STREQ(read->UTF8String(), "lent");
  // The read-only state is part of the archive and survives, even though the original lent pointer
  // can't.
  EXPECT_TRUE(read->borrowsText());

  StringConverter none;
  none.setStringValueNoCopy(nullptr);
  read = roundTrip(none);
  ASSERT_TRUE(read);
  EXPECT_STREQ(read->UTF8String(), "NIL");
}

TEST(StringConverterArchive, ReadsAStoredValueAsAText) {
  RecordingCoder coder;
  auto other = ns::Number::withInt(3);
  // Queued in the order of the three reads below: a converter, which is turned into a string,
  // another object, which is passed through as the same instance, and null, which stays null.
  coder.objects = {ns::Ref<ns::Object>(value("old text")), ns::Ref<ns::Object>(other), nullptr};
  auto text = ns::as<ns::String>(StringConverter::readNSStringWithCoder(coder));
  ASSERT_TRUE(text);
  EXPECT_EQ(text->str(), "old text");
  EXPECT_EQ(StringConverter::readNSStringWithCoder(coder).get(), other.get());
  EXPECT_FALSE(StringConverter::readNSStringWithCoder(coder));
}

}  // namespace
