/*
 * Checks arrays that keep numbers or structures as packed bytes in a data object. A prototype,
 * given as a value or as a text naming a type, fixes the type and size of the elements; reading
 * boxes the bytes into a Number or Value again, and writing converts the given value to the
 * element type unless casting is turned off. The tests go from type names and encodings through
 * immutable and mutable arrays to browsing by keys and script numbers. Refusals are compared by
 * the text of their reason, which the helper failure returns.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Frameworks/TQFoundation/TQMutableValueArray.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Scripting/ScriptNumber.h"

using namespace ns;

namespace {

// Runs f and answers the reason of the exception it raises.
template <class F>
std::string failure(F&& f) {
  // A call that raises nothing yields a marker text, so a missing exception shows up as an
  // ordinary mismatch of strings. Exceptions of other types are not caught here.
  try {
    f();
  } catch (const Exception& e) {
    return e.reason();
  }
  return "(no failure)";
}

// The condition is part of the expected message and must match it character for character,
// brackets included.
std::string assertion(const char* condition) {
  return std::string("Invalid parameter not satisfying: ") + condition;
}

Ref<Object> text(const char* s) { return String::with(s); }

// Goes through double, which is exact for integers up to 2^53, so the 64-bit extremes are compared
// by longLongValue or description instead.
std::vector<double> values(const TQValueArray& a) {
  std::vector<double> out;
  for (std::uint32_t i = 0; i < a.count(); ++i)
    out.push_back(as<Number>(a.objectAtIndex(i).get())->doubleValue());
  return out;
}

}  // namespace

TEST(TQValueArray, ElementTypesAndPrototypes) {
  // The prototype of an integer type holds the largest value of that type, so a wrong width or
  // sign shows in its description. Both long types take 8 bytes.
  const struct {
    const char* name;
    char code;
    std::size_t size;
    const char* prototype;
  } cases[] = {
      {"char", 'c', 1, "127"},
      {"unsigned char", 'C', 1, "255"},
      {"short", 's', 2, "32767"},
      {"unsigned short", 'S', 2, "65535"},
      {"int", 'i', 4, "2147483647"},
      {"unsigned int", 'I', 4, "4294967295"},
      {"long", 'l', 8, "9223372036854775807"},
      {"unsigned long", 'L', 8, "18446744073709551615"},
      {"long long", 'q', 8, "9223372036854775807"},
      {"unsigned long long", 'Q', 8, "18446744073709551615"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code(1, c.code);
    // The full name and the one-letter code must lead to the same prototype.
    for (const std::string& t : {std::string(c.name), code}) {
      Ref<Number> n = TQValueArray::numberWithElementType(t);
      EXPECT_EQ(n->objCType(), c.code);
      EXPECT_EQ(n->description(), c.prototype);
    }
    EXPECT_EQ(TQValueArray::sizeForElementType(code), c.size);
    EXPECT_EQ(TQValueArray::sizeForPrototype(text(c.name).get()), c.size);
  }
  // Comparing the bits demands the exact value: a difference in the last place, which a rounded
  // decimal text could hide, fails.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(TQValueArray::numberWithObjCType("f")->floatValue()),
            0x40490FDBu);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(TQValueArray::numberWithObjCType("d")->doubleValue()),
            0x47F1999988000000u);
  EXPECT_EQ(failure([] { TQValueArray::numberWithElementType("word"); }),
            "TQNumberArray error: not a correct type \"word\"");
  EXPECT_EQ(failure([] { TQValueArray::numberWithObjCType("x"); }),
            "TQNumberArray error: not a number type. Unmatched char x");
}

TEST(TQValueArray, SizesOfTypeEncodings) {
  // Sizes include alignment. In "{?=cid}" the char is at 0, the int at 4 and the double at 8,
  // which makes 16. In "{a=c[2{b=sd}]}" the inner structure takes 16, two of them 32, and they
  // start at 8 after the char, giving 40. A union is as large as its largest member, a pointer
  // takes 8 whatever it points to, and the qualifier r adds nothing.
  const struct {
    const char* type;
    std::size_t size;
  } cases[] = {{"{?=ccc}", 3}, {"{?=cid}", 16}, {"[3s]", 6},          {"{a=c[2{b=sd}]}", 40},
               {"(u=cd)", 8},  {"^{x=ii}", 8},  {"@\"NSString\"", 8}, {"rI", 4},
               {"{name}", 0},  {"B", 1}};
  for (const auto& c : cases) EXPECT_EQ(TQValueArray::sizeForObjCType(c.type), c.size) << c.type;
  // One call measures one complete type, so a second type following the first is refused instead
  // of being added.
  EXPECT_EQ(failure([] { TQValueArray::sizeForObjCType("ii"); }),
            assertion("next==NULL || *next==0"));
  // Besides broken syntax, this covers counts that are too large. The nested array would need
  // 4000000000 * 4000000000 = 1.6e19 bytes, above the signed 64-bit maximum of about 9.2e18.
  for (const char* bad : {"{ii", "[99999999999i]", "[i]", "", "%", "[4000000000[4000000000c]]"})
    EXPECT_NE(failure([&] { TQValueArray::sizeForObjCType(bad); }).find("malformed"),
              std::string::npos)
        << bad;
  // A type without size is no prototype: every element would be the same empty place.
  EXPECT_EQ(failure([] {
              // rfind with position 0 can match only at the start, so the beginning of the message
              // is fixed and its end left open.
              TQValueArray::sizeForPrototype(Value::of("{empty}", 0).get());
            }).rfind("TQValueArray erro: wrong prototype", 0),
            0u);
  auto data = Data::with("0123456789");
  // The void type has no elements to store. The wording is left open here; it matters just that
  // some exception is raised.
  EXPECT_NE(failure([&] {
              make<TQValueArray>()->initWithDataDataOffsetCountObjCTypeReturnType(data.get(), 0, 3,
                                                                                  "v", 0);
            }),
            "(no failure)");
}

TEST(TQValueArray, ImmutableArraysOverData) {
  // The length is passed because the literal contains zero bytes, at which a C string would end.
  // Ten bytes at four per int give two whole elements.
  auto data = Data::with("\x01\0\0\0\x02\0\0\0zz", 10);
  auto a = TQValueArray::arrayWithDataPrototype(data.get(), text("i").get());
  EXPECT_EQ(a->count(), 2u);  // the last two bytes are ignored
  EXPECT_EQ(values(*a), (std::vector<double>{1, 2}));
  EXPECT_EQ(as<Number>(a->objectAtIndex(1).get())->objCType(), 'i');
  EXPECT_EQ(failure([&] { a->objectAtIndex(2); }), assertion("[self count]>idx"));
  // Cut to 32 bits this index would be 0, which exists, so the check has to be made on the full
  // 64-bit value.
  EXPECT_EQ(failure([&] { a->objectAtIndex(std::uint64_t{1} << 32); }),
            assertion("[self count]>idx"));
  // Offset and count that wrap around 32 bits are caught in 64 bits.
  EXPECT_EQ(failure([&] {
              // 0x40000000 elements of 4 bytes are 2^32 bytes, a product that 32 bits would cut to
              // 0. In 64 bits the range ends at 0x1FFFFFFF0, far beyond the ten bytes there are.
              make<TQValueArray>()->initWithDataDataOffsetCountPrototype(
                  data.get(), 0xFFFFFFF0u, 0x40000000u, text("i").get());
            }),
            assertion("[newData length]>=dataOffset+count*size"));
  EXPECT_EQ(failure([&] {
              // An array is neither a value nor the name of a type, so it fails as the wrong kind
              // of object. The next case is a proper value and fails for its size of zero, with a
              // different message.
              make<TQValueArray>()->initWithDataDataOffsetCountPrototype(data.get(), 0, 1,
                                                                         Array::with({}).get());
            }),
            "TQValueArray error: Wrong Prototype instance");
  EXPECT_EQ(failure([&] {
              make<TQValueArray>()->initWithDataDataOffsetCountPrototype(
                  data.get(), 0, 1, Value::of("{empty}", 0).get());
            }).rfind("TQValueArray erro: wrong prototype", 0),
            0u);

  auto fromArray =
      TQValueArray::arrayWithArray(*Array::with({Number::withDouble(1.5), Number::withInt(2)}));
  // The 1.5 keeps its fraction next to an integer, so the shared element type has to be a real
  // one.
  EXPECT_EQ(values(*fromArray), (std::vector<double>{1.5, 2}));
  EXPECT_EQ(failure([] {
              // A text may name a type when it is the prototype, but it is not accepted as an
              // element.
              TQValueArray::arrayWithArray(*Array::with({Number::withInt(2), text("no value")}));
            }),
            assertion("[value isKindOfClass:[NSValue class]]"));
  // An empty array has no element from which a type could be taken.
  EXPECT_EQ(failure([] { TQValueArray::arrayWithArray(Array()); }), assertion("[array count]>0"));
}

TEST(TQValueArray, WideLongsAndStructures) {
  // An array made with a length starts filled with the prototype's value. For the bare name "long"
  // that is the largest long, as the second element shows.
  auto longs = TQMutableValueArray::arrayWithLengthPrototype(2, text("long").get());
  EXPECT_EQ(longs->elementSize(), 8u);
  EXPECT_EQ(as<Number>(longs->objectAtIndex(1).get())->longLongValue(),
            std::numeric_limits<std::int64_t>::max());
  // All 64 bits are kept and read back as signed, so the largest unsigned value returns as -1.
  longs->replaceObjectAtIndexWithObject(0, Number::withUnsignedLongLong(~0ull).get());
  EXPECT_EQ(as<Number>(longs->objectAtIndex(0).get())->longLongValue(), -1);

  // Three chars have no padding, so the structure takes exactly the 3 bytes that its encoding
  // "{Three=ccc}" stands for.
  struct Three {
    char a, b, c;
  };
  auto prototype = Value::of("{Three=ccc}", Three{'x', 'y', 'z'});
  auto structs = TQMutableValueArray::arrayWithLengthPrototype(2, prototype.get());
  Ref<Object> second = structs->objectAtIndex(1);
  ASSERT_TRUE(as<Value>(second.get()));
  EXPECT_EQ(as<Value>(second.get())->objCType(), "{Three=ccc}");
  EXPECT_TRUE(second->isEqual(prototype.get()));
  // The short merely supplies the two bytes of the structure. The condition in the message wants a
  // type code of a single character, which a structure's encoding is not.
  EXPECT_EQ(failure([&] { structs->addObject(Value::of("{Two=cc}", short{0}).get()); }),
            assertion("typ[1]==0"));
}

TEST(TQValueArray, MutableArraysChange) {
  // A capacity makes room but no elements: the array starts empty, unlike one made with a length.
  auto a = TQMutableValueArray::arrayWithCapacityPrototype(4, text("i").get());
  a->addObject(Number::withInt(5).get());
  a->insertObjectAtIndex(Number::withDouble(7.9).get(), 0);  // converted to int
  EXPECT_EQ(values(*a), (std::vector<double>{7, 5}));
  // Inserting at an index equal to the count appends; here the count is 2.
  a->insertObjectAtIndex(Number::withInt(9).get(), 2);
  a->removeObjectAtIndex(0);
  EXPECT_EQ(values(*a), (std::vector<double>{5, 9}));
  a->removeLastObject();
  EXPECT_EQ(values(*a), (std::vector<double>{5}));
  // One element is left, so insertion allows the indexes 0 and 1, while removing and replacing
  // allow 0 alone.
  EXPECT_EQ(failure([&] { a->insertObjectAtIndex(Number::withInt(1).get(), 2); }),
            assertion("idx<=count"));
  EXPECT_EQ(failure([&] { a->removeObjectAtIndex(1); }), assertion("idx<count"));
  EXPECT_EQ(failure([&] { a->replaceObjectAtIndexWithObject(1, Number::withInt(1).get()); }),
            assertion("idx<count"));
  a->removeLastObject();
  EXPECT_EQ(failure([&] { a->removeLastObject(); }), assertion("count>0"));
  // The text is not parsed as a number, although its characters are a digit.
  EXPECT_EQ(failure([&] { a->addObject(text("5").get()); }),
            assertion("[value isKindOfClass:[NSValue class]]"));

  auto doubles = TQMutableValueArray::arrayWithLengthPrototype(3, Number::withDouble(2.0).get());
  EXPECT_EQ(values(*doubles), (std::vector<double>{2, 2, 2}));
  // Values are overwritten from the front; the third element lies beyond the shorter list and
  // keeps its 2.
  doubles->setValuesWithArray(*Array::with({Number::withInt(1), Number::withInt(3)}));
  EXPECT_EQ(values(*doubles), (std::vector<double>{1, 3, 2}));
}

TEST(TQValueArray, WithoutCastingValuesMustMatchTheType) {
  auto a = TQMutableValueArray::arrayWithCapacityPrototype(1, text("i").get());
  // Without casting, the type of a value must equal the element type. The short 1 would fit an int
  // without loss and is refused all the same.
  a->setCastValue(false);
  EXPECT_EQ(failure([&] { a->addObject(Value::of("s", std::int16_t{1}).get()); }),
            assertion("CASTEDCONDITION"));
  a->addObject(Value::of("i", std::int32_t{4}).get());
  EXPECT_EQ(values(*a), (std::vector<double>{4}));
  // The permission answers follow the same rule as the writes: a double is refused for its type,
  // and key "1" because the array holds one element.
  EXPECT_FALSE(a->kvbAllowsToTakeValueForKey(Number::withDouble(1).get(), text("0").get()));
  EXPECT_TRUE(a->kvbAllowsToTakeValueForKey(Number::withInt(1).get(), text("0").get()));
  EXPECT_FALSE(a->kvbAllowsToTakeValueForKey(Number::withInt(1).get(), text("1").get()));
  // A mutable array over immutable data refuses to change it.
  auto fixed = make<TQMutableValueArray>();
  // Making the array over immutable data succeeds; the refusal comes with the first attempt to
  // change it.
  fixed->initWithDataDataOffsetCountPrototype(Data::with("abcd").get(), 0, 1, text("i").get());
  EXPECT_EQ(failure([&] { fixed->addObject(Number::withInt(1).get()); }),
            assertion("[data isKindOfClass:[NSMutableData class]]"));
}

TEST(TQValueArray, BrowsedLikeArrays) {
  auto a = TQMutableValueArray::arrayWithLengthPrototype(2, text("S").get());
  auto keys = kvbUnclassifiedRelationshipKeys(*a);
  ASSERT_EQ(keys->count(), 2u);
  EXPECT_EQ(keys->objectAtIndex(1)->description(), "      1");
  EXPECT_EQ(kvbValueForKey(*a, keys->objectAtIndex(1))->description(), "65535");
  EXPECT_FALSE(kvbIsValidKey(*a, text("2").get()));
  EXPECT_TRUE(kvbAllowsToTakeValueForKey(*a, Number::withInt(3).get(), text("1").get()));
  kvbTakeValueForKey(*a, Number::withInt(3).get(), text("1").get());
  EXPECT_EQ(values(*a), (std::vector<double>{65535, 3}));
  auto immutable = TQValueArray::arrayWithDataPrototype(a->data(), text("S").get());
  // Index 0 exists in this array, so the refusal comes from its being immutable and not from the
  // range.
  EXPECT_FALSE(kvbAllowsToTakeValueForKey(*immutable, text("0").get()));
}

TEST(TQValueArray, AnswersTheArrayOperationsOfAnArray) {
  auto a = TQMutableValueArray::arrayWithCapacityPrototype(3, text("i").get());
  for (int v : {4, 9, 16}) a->addObject(Number::withInt(v).get());
  EXPECT_EQ(
      a->description(),
      Array::with({Number::withInt(4), Number::withInt(9), Number::withInt(16)})->description());
  // respondsTo and perform have to agree: a name it denies raises when it is performed.
  EXPECT_TRUE(a->respondsTo("indexOfObject:"));
  EXPECT_FALSE(a->respondsTo("noSuchOperation"));
  EXPECT_EQ(a->perform("lastObject")->description(), "16");
  // The elements are packed ints and not objects, so the search has to match by value: a new
  // Number with 9 finds index 1.
  EXPECT_EQ(as<Number>(a->perform("indexOfObject:", {Number::withInt(9)}).get())->longLongValue(),
            1);
  EXPECT_THROW(a->perform("noSuchOperation"), Exception);
}

TEST(TQValueArray, RealsBecomeUnsignedElementsAsTheirIntegersDo) {
  // The fraction is dropped first, then the integer is cut to eight bits: -3.7 becomes -3 and then
  // 253, and 300.9 becomes 300 and then 44. C++ leaves a direct conversion of a real outside the
  // range of an unsigned type undefined, so the integer step matters.
  const struct {
    double real;
    long long integer;
  } cases[] = {{-3.7, -3}, {-1.0, -1}, {300.9, 300}, {7.5, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.real);
    auto a = TQMutableValueArray::arrayWithCapacityPrototype(2, text("C").get());
    a->addObject(Number::withDouble(c.real).get());
    a->addObject(Number::withLongLong(c.integer).get());
    EXPECT_EQ(values(*a)[0], values(*a)[1]);
  }
}

TEST(TQValueArray, TheInterpretersNumbersServeAsPrototypeAndValues) {
  // A script number is told apart from a plain Number, yet it serves as prototype and as value.
  // The elements are 8-byte reals, and reading them gives plain Numbers, since the bytes keep
  // nothing of the class they came from.
  auto prototype = script::ScriptNumber::numberWithDouble(1.5);
  EXPECT_TRUE(TQValueArray::isScriptNumber(prototype.get()));
  EXPECT_FALSE(TQValueArray::isScriptNumber(Number::withDouble(1.5).get()));
  auto a = TQMutableValueArray::arrayWithLengthPrototype(2, prototype.get());
  EXPECT_EQ(a->elementSize(), 8u);
  a->replaceObjectAtIndexWithObject(1, script::ScriptNumber::numberWithDouble(-4).get());
  for (std::uint32_t i = 0; i < 2; ++i) EXPECT_EQ(a->objectAtIndex(i)->className(), "Number");
  EXPECT_EQ(a->objectAtIndex(0)->description(), "1.5");
  EXPECT_EQ(a->objectAtIndex(1)->description(), "-4");
}
