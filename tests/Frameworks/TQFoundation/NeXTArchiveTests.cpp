#include <gtest/gtest.h>

#include "Frameworks/TQFoundation/HashTableReader.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Frameworks/TQFoundation/TqRefCountObject.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Platform/Foundation/ArchiveTestSupport.h"

using namespace ns;
using archivetest::MacHeader;
using archivetest::NeXTHeader;
using archivetest::streamData;

namespace {

Ref<Object> readOld(const std::string& spec) {
  return TQNXCompatibleUnarchiver::unarchiveObjectWithData(*streamData(spec));
}

std::string textOf(const Object* o) {
  if (auto* s = as<StringConverter>(o)) return s->UTF8String();
  if (auto* s = as<String>(o)) return s->str();
  return "?";
}

}  // namespace

TEST(NeXTArchive, SubstitutionsAreInstalledOnEveryUnarchiver) {
  auto u = as<TQNXCompatibleUnarchiver>(Class::named("TQNXCompatibleUnarchiver")->instantiate());
  ASSERT_TRUE(u);
  EXPECT_EQ(u->initForReadingWithData(*streamData("00 01 02")), nullptr);
  ASSERT_EQ(u->initForReadingWithData(*streamData(std::string(NeXTHeader))), u.get());
  const char* const table[][2] = {
      {"Object", "NSObject"},
      {"List", "ListReader"},
      {"HashTable", "HashTableReader"},
      {"NXStringTable", "HashTableReader"},
      {"String", "StringConverter"},
      {"RefCountList", "ListReader"},
      {"RefCountObjectList", "ListReader"},
      {"RefCountObject", "TqRefCountObject"},
  };
  for (const auto& [old, now] : table) {
    EXPECT_EQ(u->classNameDecodedForArchiveClassName(old), now);
    EXPECT_NE(Class::named(now), nullptr) << now;
  }
  EXPECT_EQ(u->classNameDecodedForArchiveClassName("OrderedList"), "OrderedList");
}

// Old lists read as mutable arrays, in both byte orders; the layout follows
// the version recorded for "List".
TEST(NeXTArchive, ListsReadAsMutableArrays) {
  const std::string oldTexts =
      "84 84 84 06 'String' 00 94 84 03 '*cc' 84 84 01 'a' 01 00 86 "
      "84 96 98 84 84 01 'b' 01 00 86 86";
  const struct {
    std::string bytes;
    std::vector<std::string> texts;
  } cases[] = {
      // version 0: "ii", the first ignored (256 or 1 by byte order), then "[2@]"
      {std::string(NeXTHeader) +
           "84 01 '@' 84 84 84 04 'List' 00 84 84 06 'Object' 00 85 "
           "84 02 'ii' 81 01 00 02 84 04 '[2@]' " +
           oldTexts,
       {"a", "b"}},
      {std::string(MacHeader) +
           "84 01 '@' 84 84 84 04 'List' 00 84 84 06 'Object' 00 85 "
           "84 02 'ii' 81 01 00 02 84 04 '[2@]' " +
           oldTexts,
       {"a", "b"}},
      // another version with count 0 reads no array group
      {std::string(NeXTHeader) + "84 01 '@' 84 84 84 04 'List' 01 84 84 06 'Object' 00 85 "
                                 "84 01 'i' 00 86",
       {}},
      // a reference-counted list read by the version of its "List" superclass
      {std::string(NeXTHeader) + "84 01 '@' 84 84 84 0c 'RefCountList' 00 84 84 04 'List' 01 "
                                 "84 84 06 'Object' 00 85 84 01 'i' 01 84 04 '[1@]' "
                                 "84 84 84 06 'String' 00 95 84 03 '*cc' 84 84 01 'c' 01 00 86 86",
       {"c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    auto a = as<Array>(readOld(c.bytes));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isMutable());
    std::vector<std::string> texts;
    for (const auto& o : a->items()) texts.push_back(textOf(o.get()));
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(NeXTArchive, TablesReadAsMutableDictionaries) {
  // A string table (version 1: atoms) from texts to texts.
  auto strings = as<Dictionary>(readOld(
      std::string(NeXTHeader) +
      "84 01 '@' 84 84 84 0d 'NXStringTable' 00 84 84 09 'HashTable' 01 84 84 06 'Object' 00 85 "
      "84 03 'i%%' 02 84 01 '*' 97 "
      "97 84 84 01 'k' 97 84 84 01 'v' 97 84 84 02 'k2' 97 84 84 02 'v2' 86"));
  ASSERT_TRUE(strings);
  EXPECT_TRUE(strings->isMutable());
  EXPECT_TRUE(strings->isEqual(Dictionary::with(
      {{String::with("k"), String::with("v")}, {String::with("k2"), String::with("v2")}})));

  // A hash table (version 0: C texts) with integer values and a repeated key.
  auto ints = as<Dictionary>(readOld(std::string(NeXTHeader) +
                                     "84 01 '@' 84 84 84 09 'HashTable' 00 84 84 06 'Object' 00 85 "
                                     "84 03 'i**' 02 84 84 01 '*' 84 84 01 'i' "
                                     "96 84 84 01 'a' 97 05 96 84 98 97 82 00 01 00 00 86"));
  ASSERT_TRUE(ints);
  ASSERT_EQ(ints->count(), 1u);
  auto* v = as<Value>(ints->objectForKey("a"));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->objCType(), "i");
  std::int32_t i = 0;
  v->getValue(&i, sizeof i);
  EXPECT_EQ(i, 65536);  // the last pair wins
}

TEST(NeXTArchive, BadTablesFailTheRead) {
  const std::string start =
      std::string(NeXTHeader) + "84 01 '@' 84 84 84 09 'HashTable' 00 84 84 06 'Object' 00 85 ";
  const struct {
    std::string bytes, reason;
  } cases[] = {
      {start + "84 03 'i**' 01 85 84 84 01 'i' 86", "without key type"},
      {start + "84 03 'i**' 01 84 84 01 'i' 85 86", "without value type"},
      {start + "84 03 'i**' 01 84 84 04 '{ii}' 84 84 01 'i' 86", "unsupported key type"},
      {start + "84 03 'i**' 01 84 84 01 '*' 84 84 01 'i' 96 85 97 01 86", "null C text"},
      {start + "84 03 'i**' 01 84 84 01 '@' 84 84 01 'i' 96 85 97 01 86", "nil"},
      {start + "84 03 'i**' 82 7f ff ff ff 84 84 01 'i' 84 84 01 'i' 86", "truncated"},
      {start + "84 03 'i**' ff 84 84 01 'i' 84 84 01 'i' 86", "negative count"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const std::string reason = archivetest::reasonOf([&] { readOld(c.bytes); });
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(NeXTArchive, ObjectFromDecoderMakesObjectsOfValues) {
  auto a = make<Archiver>();
  const CString text("t\xC3\xA9");
  a->encodeValue("%", text);
  a->encodeValue("d", 2.5);
  a->encodeValue("Q", ~std::uint64_t{0});
  a->encodeObject(Number::withInt(4));
  auto u = make<Unarchiver>();
  u->initForReadingWithData(*a->archiverData());
  auto reader = make<HashTableReader>();
  EXPECT_TRUE(reader->objectFromDecoderObjCType(*u, "%")->isEqual(String::with("t\xC3\xA9")));
  EXPECT_TRUE(reader->objectFromDecoderObjCType(*u, "d")->isEqual(Value::of("d", 2.5)));
  EXPECT_TRUE(
      reader->objectFromDecoderObjCType(*u, "Q")->isEqual(Value::of("Q", ~std::uint64_t{0})));
  EXPECT_TRUE(reader->objectFromDecoderObjCType(*u, "@")->isEqual(Number::withInt(4)));
  EXPECT_THROW(reader->objectFromDecoderObjCType(*u, "ii"), Exception);
}

TEST(NeXTArchive, OldTextsAndReferenceCountedObjects) {
  auto text = as<StringConverter>(
      readOld(std::string(NeXTHeader) + "84 01 '@' 84 84 84 06 'String' 00 84 84 06 'Object' 00 85 "
                                        "84 03 '*cc' 84 84 05 'hello' 01 00 86"));
  ASSERT_TRUE(text);
  EXPECT_STREQ(text->UTF8String(), "hello");

  auto counted = readOld(std::string(NeXTHeader) +
                         "84 01 '@' 84 84 84 0e 'RefCountObject' 00 84 84 06 'Object' 00 85 86");
  EXPECT_TRUE(counted && counted->isMemberOfClass(TqRefCountObject::staticClass()));

  // Without the substitutions the old names are unknown.
  const std::string reason = archivetest::reasonOf([] {
    Unarchiver::unarchiveObjectWithData(*streamData(
        std::string(NeXTHeader) + "84 01 '@' 84 84 84 04 'List' 01 84 84 06 'Object' 00 85 "));
  });
  EXPECT_NE(reason.find("class error for 'List'"), std::string::npos) << reason;
}

// The text value's one group "*cc" in the platform's bytes.
TEST(NeXTArchive, TextValueLayout) {
  const std::string bytes = std::string(MacHeader) +
                            "84 01 '@' 84 84 84 0f 'StringConverter' 00 84 84 08 'NSObject' 00 85 "
                            "84 03 '*cc' 84 84 03 'abc' 01 00 86";
  auto value = make<StringConverter>();
  value->setCStringValue("abc");
  EXPECT_EQ(archivetest::hex(*Archiver::archivedDataWithRootObject(value.get())),
            archivetest::hexOf(bytes));
  auto back = as<StringConverter>(Unarchiver::unarchiveObjectWithData(*streamData(bytes)));
  ASSERT_TRUE(back);
  EXPECT_STREQ(back->UTF8String(), "abc");
}
