#include <gtest/gtest.h>

#include "Frameworks/TQFoundation/TQAddressDictionary.h"
#include "Frameworks/TQFoundation/TQDictionaryKeyValueWrapper.h"
#include "Frameworks/TQFoundation/TQMutableKeyValueWrapper.h"
#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {
std::string text(const String* s) { return s ? s->str() : "(none)"; }
}  // namespace

TEST(AddressDictionary, NumbersAndNamesAddresses) {
  int a = 0, b = 0, c = 0, d = 0;
  auto dict = make<TQAddressDictionary>();
  dict->insertAddressWithName(&a, String::with("twin"));
  dict->insertAddressWithName(&a, String::with("other"));  // kept as first entered
  dict->insertAddressWithName(&b, String::with("twin"));
  dict->insertAddressWithName(&c, nullptr);
  dict->insertAddressWithName(&d, String::with("solo"));

  const struct {
    const void* address;
    std::string number, name, unique;
  } cases[] = {
      {&a, "0", "twin", "0"},
      {&b, "1", "twin", "1"},
      {&c, "2", "(none)", "2"},
      {&d, "3", "solo", "solo"},
      {&cases, "(none)", "(none)", "(none)"},
  };
  for (const auto& e : cases) {
    EXPECT_EQ(text(dict->getNumberStringForAddress(e.address)), e.number);
    EXPECT_EQ(text(dict->getNameForAddress(e.address)), e.name);
    EXPECT_EQ(text(dict->getUniqueNameForAddress(e.address)), e.unique);
  }
  EXPECT_TRUE(dict->containsAddress(&c));
  EXPECT_FALSE(dict->containsAddress(&cases));

  const auto& info = dict->setInfoForAddress(&d);
  ASSERT_TRUE(info.val);
  EXPECT_EQ(info.val->getNumber(), 3);
  EXPECT_EQ(text(info.name), "solo");
  EXPECT_TRUE(info.unique);
  EXPECT_FALSE(dict->setInfoForAddress(&a).unique);
  EXPECT_FALSE(dict->setInfoForAddress(&cases).val);
}

TEST(AddressDictionary, UniquenessMarks) {
  auto names = make<UniqueNessDictionary>();
  auto n = String::with("n");
  EXPECT_TRUE(names->isUnique(n));  // never entered
  names->insertKey(n);
  EXPECT_TRUE(names->isUnique(n));
  names->insertKey(String::mutableWith("n"));
  EXPECT_FALSE(names->isUnique(n));
  names->insertKey(n);
  EXPECT_FALSE(names->isUnique(n));
}

TEST(KeyValueWrapper, WalksDictionaryTreesOneWrapperPerObject) {
  auto leaf = Dictionary::with({{String::with("name"), String::with("leaf")}});
  auto root = Dictionary::with({{String::with("title"), String::with("root")},
                                {String::with("child"), leaf},
                                {String::with("items"), Array::with({leaf})}});
  auto pool = make<TQProxyPool>();
  auto w = make<TQDictionaryKeyValueWrapper>();
  w->initWithObjectProxyPool(root, pool);
  EXPECT_EQ(pool->objectForPointer(root.get()), w.get());
  EXPECT_EQ(pool->lastObjectForPointer(), w.get());

  EXPECT_TRUE(w->valueForKey(String::with("title"))->isEqual(String::with("root")));
  Ref<Object> child = w->valueForKey(String::with("child"));
  EXPECT_EQ(child->className(), "TQDictionaryKeyValueWrapper");
  EXPECT_EQ(w->valueForKey(String::with("child")).get(), child.get());  // the same wrapper
  EXPECT_TRUE(
      w->delegateValueForWrapperKey(String::with("child.name"))->isEqual(String::with("leaf")));
  EXPECT_FALSE(w->delegateValueForWrapperKey(String::with("missing.name")));
  auto items = as<Array>(w->valueForKey(String::with("items")));
  ASSERT_TRUE(items && items->count() == 1);
  EXPECT_EQ(as<TQKeyValueWrapper>(items->objectAtIndex(0))->delegate(), leaf.get());

  EXPECT_TRUE(w->attributeKeys()->isEqual(Array::with({String::with("title")})));
  EXPECT_TRUE(w->toOneRelationshipKeys()->isEqual(Array::with({String::with("child")})));
  EXPECT_TRUE(w->toManyRelationshipKeys()->isEqual(Array::with({String::with("items")})));
  EXPECT_TRUE(w->respondsTo("attributeKeys"));
}

TEST(KeyValueWrapper, DictionaryWrappersRefuseOtherObjectsAndValues) {
  auto pool = make<TQProxyPool>();
  auto w = make<TQDictionaryKeyValueWrapper>();
  EXPECT_THROW(w->initWithObjectProxyPool(String::with("x"), pool), Exception);
  auto odd = Dictionary::with({{String::with("n"), Number::withInt(1)}});
  w->initWithObjectProxyPool(odd, pool);
  try {
    w->scanKeys();
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(e.reason().find("Key n of Object "), std::string::npos) << e.reason();
    EXPECT_NE(e.reason().find("not of expected type."), std::string::npos);
  }
}

TEST(KeyValueWrapper, MutableWrappersSetAlongTheKeyPath) {
  auto inner = Dictionary::mutableDictionary();
  auto outer = Dictionary::mutableDictionary();
  outer->setObjectForKey(inner, "inner");
  auto pool = make<TQProxyPool>();
  auto w = make<TQMutableKeyValueWrapper>();
  w->initWithObjectProxyPool(outer, pool);
  w->takeValueForKey(String::with("v"), String::with("inner.k"));
  EXPECT_TRUE(inner->objectForKey("k")->isEqual(String::with("v")));
  w->takeValueForKey(String::with("v"), String::with("absent.k"));  // nothing to set on
  EXPECT_EQ(outer->count(), 1u);
}
