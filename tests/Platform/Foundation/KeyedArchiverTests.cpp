#include <gtest/gtest.h>

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/KeyedUnarchiver.h"
#include "Platform/Foundation/PropertyList.h"

using namespace ns;

namespace {

// A class that codes itself in sequence, as the model classes do.
class Coded : public Object {
  NS_CLASS(Coded)
 public:
  struct Pair {
    std::int32_t i;
    double d;
  };
  std::int32_t count = 0;
  Pair pair{};
  CString label;
  Ref<Object> link;

  void encodeWithCoder(Coder& c) const override {
    c.encodeValue("i", count);
    c.encodeValue("{Pair=id}", pair);
    c.encodeValue("*", label);
    c.encodeObject(link.get());
  }
  Ref<Object> initWithCoder(Coder& c) override {
    c.decodeValueOfObjCType("i", &count);
    c.decodeValueOfObjCType("{Pair=id}", &pair);
    c.decodeValueOfObjCType("*", &label);
    link = c.decodeObject();
    return Ref<Object>(this);
  }
};

}  // namespace

NS_REGISTER_CLASS(Coded, Object, 1)

namespace {

Ref<Object> roundTrip(const Object* o) {
  Ref<Data> data = KeyedArchiver::archivedDataWithRootObject(o);
  return KeyedUnarchiver::unarchiveObjectWithData(*data);
}

Ref<Data> archiveText(const std::string& objects, const std::string& top =
                                                      "<key>root</key>"
                                                      "<dict><key>CF$UID</key>"
                                                      "<integer>1</integer></dict>") {
  return Data::with(
      "<plist><dict><key>$archiver</key><string>NSKeyedArchiver</string>"
      "<key>$top</key><dict>" +
      top +
      "</dict><key>$objects</key><array>"
      "<string>$null</string>" +
      objects + "</array></dict></plist>");
}

void expectInconsistent(const Ref<Data>& archive, const std::string& fragment) {
  try {
    KeyedUnarchiver::unarchiveObjectWithData(*archive);
    ADD_FAILURE() << "no error, expected " << fragment;
  } catch (const Exception& e) {
    EXPECT_EQ(e.name(), ArchiverArchiveInconsistency);
    EXPECT_NE(e.reason().find(fragment), std::string::npos) << e.reason();
  }
}

}  // namespace

TEST(KeyedArchiver, WritesThePlatformsXmlLayout) {
  auto root = Array::with({String::with("a"), Number::withInt(2)});
  Ref<Dictionary> plist = KeyedArchiver::archivedPropertyListWithRootObject(root.get());
  EXPECT_EQ(as<String>(plist->objectForKey("$archiver"))->str(), "NSKeyedArchiver");
  EXPECT_EQ(as<Number>(plist->objectForKey("$version"))->intValue(), 100000);
  auto* top = as<Dictionary>(plist->objectForKey("$top"));
  EXPECT_EQ(KeyedArchiver::uidValue(top->objectForKey("root")), 1);
  auto* objects = as<Array>(plist->objectForKey("$objects"));
  EXPECT_EQ(objects->objectAtIndex(0)->description(), "$null");
  auto* array = as<Dictionary>(objects->objectAtIndex(1));
  ASSERT_TRUE(array);
  EXPECT_EQ(as<Array>(array->objectForKey("NS.objects"))->count(), 2u);
  auto* cls = as<Dictionary>(
      objects->objectAtIndex(*KeyedArchiver::uidValue(array->objectForKey("$class"))));
  EXPECT_EQ(cls->objectForKey("$classname")->description(), "NSArray");
  EXPECT_EQ(cls->objectForKey("$classes")->description(), "(NSArray, NSObject)");
  const std::string xml(KeyedArchiver::archivedDataWithRootObject(root.get())->view());
  EXPECT_NE(xml.find("<key>CF$UID</key>\n\t\t\t<integer>1</integer>"), std::string::npos) << xml;
}

TEST(KeyedArchiver, ValuesSharingAndCyclesSurvive) {
  auto shared = String::mutableWith("shared");
  auto d = Dictionary::mutableDictionary();
  d->setObjectForKey(Date::withTimeIntervalSinceReferenceDate(12.5).get(), "date");
  d->setObjectForKey(Data::with("\x01\x02"), "data");
  auto set = Set::mutableSet();
  set->addObject(Number::withDouble(0.5).get());
  d->setObjectForKey(set.get(), "set");
  d->setObjectForKey(Null::null(), "null");
  auto cyclic = Array::mutableArray();
  cyclic->addObject(shared.get());
  cyclic->addObject(cyclic.get());
  auto root = Array::with({shared, shared, d, cyclic, Number::withUnsignedLongLong(~0ull)});

  Ref<Object> back = roundTrip(root.get());
  auto* a = as<Array>(back.get());
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->isMutable());
  EXPECT_EQ(a->objectAtIndex(0), a->objectAtIndex(1));  // decoded once
  EXPECT_TRUE(as<String>(a->objectAtIndex(0))->isMutable());
  EXPECT_TRUE(a->objectAtIndex(2)->isEqual(d.get()));
  auto* c = as<Array>(a->objectAtIndex(3));
  EXPECT_EQ(c->objectAtIndex(1), c);  // the cycle is real again
  EXPECT_EQ(c->objectAtIndex(0), a->objectAtIndex(0));
  EXPECT_EQ(as<Number>(a->objectAtIndex(4))->unsignedLongLongValue(), ~0ull);
  as<Array>(c)->removeAllObjects();
  cyclic->removeAllObjects();
}

TEST(KeyedArchiver, ObjectsCodedInSequence) {
  auto inner = make<Coded>();
  inner->count = -3;
  auto outer = make<Coded>();
  outer->count = 7;
  outer->pair = {42, 2.5};
  outer->label = "label \xC3\xA9";
  outer->link = inner;
  Ref<Object> back = roundTrip(outer.get());
  auto* o = as<Coded>(back.get());
  ASSERT_TRUE(o);
  EXPECT_EQ(o->count, 7);
  EXPECT_EQ(o->pair.i, 42);
  EXPECT_EQ(o->pair.d, 2.5);
  EXPECT_EQ(o->label, "label \xC3\xA9");
  auto* i = as<Coded>(o->link.get());
  ASSERT_TRUE(i);
  EXPECT_EQ(i->count, -3);
  EXPECT_FALSE(i->label.has_value());
  EXPECT_EQ(i->link, nullptr);
}

TEST(KeyedUnarchiver, HostileArchivesFailCleanly) {
  const std::string selfArray =
      "<dict><key>NS.objects</key><array><dict><key>CF$UID</key><integer>1</integer></dict>"
      "</array><key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict></dict>"
      "<dict><key>$classname</key><string>NSArray</string></dict>";
  Ref<Object> self = KeyedUnarchiver::unarchiveObjectWithData(*archiveText(selfArray));
  ASSERT_TRUE(as<Array>(self.get()));
  EXPECT_EQ(as<Array>(self.get())->objectAtIndex(0), self.get());
  as<Array>(self.get())->removeAllObjects();
  const struct {
    std::string objects;
    std::string fragment;
  } cases[] = {
      {"<dict><key>NS.objects</key><array><dict><key>CF$UID</key><integer>99</integer></dict>"
       "</array><key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict></dict>"
       "<dict><key>$classname</key><string>NSArray</string></dict>",
       "reference 99 outside"},
      {"<dict><key>$class</key><dict><key>CF$UID</key><integer>-1</integer></dict></dict>",
       "reference -1 outside"},
      {"<dict><key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict></dict>"
       "<dict><key>$classes</key><array><string>NoSuchClass</string></array></dict>",
       "no class NoSuchClass"},
      {"<dict><key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict></dict>"
       "<dict><key>$classname</key><string>Coded</string></dict>",
       "fewer values"},
      {"<dict><key>NS.keys</key><array/><key>NS.objects</key><array><string>x</string></array>"
       "<key>$class</key><dict><key>CF$UID</key><integer>2</integer></dict></dict>"
       "<dict><key>$classname</key><string>NSDictionary</string></dict>",
       "a reference was expected"},
  };
  for (const auto& c : cases) expectInconsistent(archiveText(c.objects), c.fragment);
  expectInconsistent(Data::with("<plist><array/></plist>"), "no dictionary");

  // Arrays nested beyond the bound: each holds the next one.
  std::string deep;
  const int levels = KeyedUnarchiver::maxDepth + 10;
  for (int i = 0; i < levels; ++i)
    deep += "<dict><key>NS.objects</key><array><dict><key>CF$UID</key><integer>" +
            std::to_string(i + 3 < levels + 2 ? i + 3 : 0) +
            "</integer></dict></array><key>$class</key><dict><key>CF$UID</key><integer>2"
            "</integer></dict></dict>" +
            (i == 0 ? "<dict><key>$classname</key><string>NSArray</string></dict>" : "");
  expectInconsistent(archiveText(deep), "nested too deeply");
}
