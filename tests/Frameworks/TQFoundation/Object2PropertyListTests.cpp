#include <gtest/gtest.h>

#include "Frameworks/TQFoundation/NSKeyedArchiverObject2PropertyList.h"
#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {

// Cyclic results hold themselves; emptying every archived object frees them.
void breakCycles(Object* plist) {
  auto* top = as<Dictionary>(plist);
  auto* objects = top ? as<Array>(top->objectForKey("$objects")) : nullptr;
  if (!objects) return;
  for (const auto& o : *objects)
    if (auto* d = as<Dictionary>(o.get()); d && d->isMutable()) d->removeAllObjects();
  top->removeAllObjects();
}

Dictionary* rootOf(Object* plist) {
  auto* top = as<Dictionary>(as<Dictionary>(plist)->objectForKey("$top"));
  return as<Dictionary>(top->objectForKey("root"));
}

}  // namespace

TEST(Object2PropertyList, ReferencesBecomeOrdinaryDictionaries) {
  auto root = Array::with({String::with("a"), Number::withInt(1)});
  const std::string xml(nscfTypeFreeDataForObject(root.get())->view());
  EXPECT_NE(xml.find("<key>TQ$UID</key>"), std::string::npos);
  EXPECT_EQ(xml.find("CF$UID"), std::string::npos);

  Ref<Object> plist = noncyclicPlistForObject(root.get());
  auto* objects = as<Array>(as<Dictionary>(plist.get())->objectForKey("$objects"));
  ASSERT_TRUE(objects && objects->isMutable());
  Dictionary* reference = rootOf(plist.get());
  EXPECT_EQ(reference->description(), "{TQ$UID = 1; }");
  EXPECT_EQ(getReferedObjectWithObjects(reference, *objects), objects->objectAtIndex(1));

  Ref<Object> platform = noncyclicPlistWithNSCFTypeForObject(root.get());
  EXPECT_EQ(rootOf(platform.get())->description(), "{CF$UID = 1; }");
}

TEST(Object2PropertyList, CyclicFormMakesSharingReal) {
  auto shared = String::mutableWith("Note");
  auto cyclic = Array::mutableArray();
  cyclic->addObject(shared.get());
  cyclic->addObject(shared.get());
  cyclic->addObject(cyclic.get());
  Ref<Object> plist = cyclicPlistForObject(cyclic.get());
  Dictionary* root = rootOf(plist.get());
  ASSERT_TRUE(root);
  auto* elements = as<Array>(root->objectForKey("NS.objects"));
  ASSERT_EQ(elements->count(), 3u);
  EXPECT_EQ(elements->objectAtIndex(0), elements->objectAtIndex(1));
  EXPECT_EQ(elements->objectAtIndex(2), root);
  EXPECT_EQ(as<Dictionary>(elements->objectAtIndex(0))->objectForKey("NS.string")->description(),
            "Note");
  EXPECT_NE(lispStringForObject(shared.get()).find("\"Note\""), std::string::npos);
  breakCycles(plist.get());
  cyclic->removeAllObjects();
}

TEST(Object2PropertyList, ReferencesOutsideTheObjectsStayAndAreLogged) {
  auto objects = Array::with({String::with("$null"), String::with("one")});
  auto bad = Dictionary::with({{String::with("TQ$UID"), Number::withInt(5)}});
  auto negative = Dictionary::with({{String::with("TQ$UID"), Number::withInt(-1)}});
  auto good = Dictionary::with({{String::with("TQ$UID"), Number::withInt(1)}});
  EXPECT_EQ(getReferedObjectWithObjects(bad.get(), *objects), nullptr);
  EXPECT_EQ(getReferedObjectWithObjects(negative.get(), *objects), nullptr);
  EXPECT_EQ(getReferedObjectWithObjects(String::with("x").get(), *objects), nullptr);
  auto container = Array::with({bad, good}, true);
  std::vector<std::string> logged;
  {
    log::ScopedSink sink([&](log::Level, std::string_view m) { logged.emplace_back(m); });
    replaceRecursiveWithObjects(container.get(), *objects);
  }
  EXPECT_EQ(container->objectAtIndex(0), bad.get());
  EXPECT_EQ(container->objectAtIndex(1)->description(), "one");
  EXPECT_EQ(logged.size(), 1u);
}
