/*
 * Exercises the kvb functions on arrays, dictionaries and a small registered class, Browsed. One
 * set of calls is put to all of these receivers, and the tests fix how the answers differ: arrays
 * take index keys, dictionaries their own keys, and Browsed is reached through the operations
 * registered for it by name. The helpers key and texts turn C strings into key objects and key
 * lists back into strings that can be compared.
 */
#include <gtest/gtest.h>

#include "Frameworks/TQFoundation/TQKVCoding.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/KeyValueCoding.h"

using namespace ns;

namespace {

// An object that declares its keys the way model classes do.
class Browsed : public Object {
  NS_CLASS(Browsed)
 public:
  std::string name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  bool isDone() const { return true; }
  Ref<Array> attributeKeys() const { return Array::with({String::with("name")}); }
  Ref<Array> toManyRelationshipKeys() const { return Array::with({String::with("parts")}); }
  std::string name_ = "first";
};

}  // namespace

// Lookups by string find the names registered here. The key "name" is read through name and
// written through setName:, and "done" is answered by isDone.
NS_REGISTER_CLASS_WITH(Browsed, Object, 0, [](Class& c) {
  NS_OPERATION(c, "name", &Browsed::name);
  NS_OPERATION(c, "setName:", &Browsed::setName);
  NS_OPERATION(c, "isDone", &Browsed::isDone);
  NS_OPERATION(c, "attributeKeys", &Browsed::attributeKeys);
  NS_OPERATION(c, "toManyRelationshipKeys", &Browsed::toManyRelationshipKeys);
})

namespace {

Ref<Object> key(const char* k) { return String::with(k); }
// A null array gives an empty vector, so null and empty look alike here. Tests that must tell them
// apart compare the pointer itself with nullptr.
std::vector<std::string> texts(const Array* a) {
  std::vector<std::string> out;
  if (a)
    for (const auto& o : *a) out.push_back(o->description());
  return out;
}

}  // namespace

TEST(TQKVCoding, ArraysAreBrowsedByIndexKeys) {
  auto a = Array::with({key("x"), key("y"), key("z")});
  auto keys = kvbUnclassifiedRelationshipKeys(*a);
  // An index key is padded with spaces to seven characters, and the padded key can be handed
  // straight back to kvbValueForKey.
  EXPECT_EQ(texts(keys.get()), (std::vector<std::string>{"      0", "      1", "      2"}));
  EXPECT_EQ(kvbValueForKey(*a, keys->objectAtIndex(2))->description(), "z");
  // With three elements, "3" is the first index past the end. Leading spaces are accepted, and so
  // is "abc", which has no digits at all.
  const struct {
    const char* key;
    bool valid;
  } cases[] = {{"-1", false}, {"3", false}, {"0", true}, {"  2", true}, {"abc", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(kvbIsValidKey(*a, key(c.key).get()), c.valid) << c.key;
    EXPECT_EQ(kvbAllowsToGetValueForKey(*a, key(c.key).get()), c.valid) << c.key;
  }
  // A bad index raises on reading, whereas a missing dictionary key, tested further down, gives
  // null.
  EXPECT_THROW(kvbValueForKey(*a, key("3").get()), Exception);
  EXPECT_THROW(kvbValueForKey(*a, key("-1").get()), Exception);
}

TEST(TQKVCoding, WritePermissionsFollowMutability) {
  auto array = Array::with({key("x")});
  auto mutableArray = Array::with({key("x")}, true);
  auto dict = Dictionary::with({{key("k"), key("v")}});
  auto mutableDict = Dictionary::mutableDictionary();
  auto object = make<Browsed>();
  Ref<Object> value = key("v");
  // The three flags are the answers for the key alone, for the key with a value, and for the key
  // with null. The mutable array holds one element, so "1" is refused: a key can replace an
  // element but not append one. Null is accepted just by the plain object.
  const struct {
    Object* receiver;
    const char* key;
    bool forKey, withValue, withNil;
  } cases[] = {
      {array.get(), "0", false, false, false},        {mutableArray.get(), "0", true, true, false},
      {mutableArray.get(), "1", false, false, false}, {dict.get(), "k", false, false, false},
      {mutableDict.get(), "any", true, true, false},  {object.get(), "name", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.receiver->className() + " " + c.key);
    EXPECT_EQ(kvbAllowsToTakeValueForKey(*c.receiver, key(c.key).get()), c.forKey);
    EXPECT_EQ(kvbAllowsToTakeValueForKey(*c.receiver, value.get(), key(c.key).get()), c.withValue);
    EXPECT_EQ(kvbAllowsToTakeValueForKey(*c.receiver, nullptr, key(c.key).get()), c.withNil);
  }
  kvbTakeValueForKey(*mutableArray, key("new").get(), key("0").get());
  EXPECT_EQ(mutableArray->objectAtIndex(0)->description(), "new");
  kvbTakeValueForKey(*mutableDict, key("stored").get(), key("slot").get());
  EXPECT_EQ(kvbValueForKey(*mutableDict, key("slot").get())->description(), "stored");
  EXPECT_EQ(kvbValueForKey(*dict, key("absent").get()), nullptr);
}

TEST(TQKVCoding, OtherObjectsGoThroughKeyValueCoding) {
  auto o = make<Browsed>();
  EXPECT_EQ(kvbWrapper(*o).get(), o.get());
  EXPECT_EQ(kvbValueForKey(*o, key("name").get())->description(), "first");
  EXPECT_TRUE(as<Number>(valueForKey(*o, "done").get())->boolValue());  // isDone
  kvbTakeValueForKey(*o, key("second").get(), key("name").get());
  EXPECT_EQ(o->name_, "second");
  // A valid key is no promise that reading works: for an ordinary object this says yes to a name
  // it lacks, and the read below raises.
  EXPECT_TRUE(kvbIsValidKey(*o, key("anything").get()));
  // Written out instead of EXPECT_THROW because the exception's name is checked too. ADD_FAILURE
  // catches the case where nothing is raised.
  try {
    kvbValueForKey(*o, key("colour").get());
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.name(), UnknownKeyException);
  }
  EXPECT_EQ(kvbUnclassifiedRelationshipKeys(*o), nullptr);
  EXPECT_EQ(toOneRelationshipKeys(*o), nullptr);  // the platform's default: none
}

TEST(TQKVCoding, KeyListsByBitsAndByNames) {
  auto o = make<Browsed>();
  // Bit 1 selects the attribute keys, 4 the to-many keys and 8 the unclassified ones, which are
  // where a dictionary's keys appear. With several bits set the lists are joined, attributes
  // first.
  EXPECT_EQ(texts(kvbKeysWithFilterBits(*o, 1 | 2 | 4 | 8).get()),
            (std::vector<std::string>{"name", "parts"}));
  EXPECT_EQ(texts(kvbKeysWithFilterBits(*o, 4).get()), (std::vector<std::string>{"parts"}));
  auto d = Dictionary::with({{key("a"), key("1")}, {key("b"), key("2")}});
  EXPECT_EQ(texts(kvbKeysWithFilterBits(*d, 8).get()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(kvbKeysWithFilterBits(*d, 0)->count(), 0u);

  // The result follows the order of these names, so "parts" comes before "name". Running release
  // or setName: would change the object, so the filter must pass over them.
  auto names = Array::with({key("toManyRelationshipKeys"), key("attributeKeys"), key("name"),
                            key("release"), key("setName:")});
  EXPECT_EQ(texts(kvbKeysWithFilterArray(*o, *names).get()),
            (std::vector<std::string>{"parts", "name"}));
  EXPECT_EQ(o->name_, "first");  // "setName:" was not run
  // The dynamic sends a script makes.
  auto viaSend = o->perform("kvbKeysWithFilterBits:", {Number::withInt(1)});
  EXPECT_EQ(texts(as<Array>(viaSend.get())), (std::vector<std::string>{"name"}));
}
