#include <gtest/gtest.h>

#include "Frameworks/TQFoundation/TQKeyValueArchiver.h"
#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {

// A node with one attribute, one to-one and one to-many relationship.
class Node : public Object {
  NS_CLASS(Node)
 public:
  std::string title;
  Weak<Object> nextNode;  // weak, so that test cycles free themselves
  Ref<Array> children = Array::mutableArray();
  std::string entity;

  std::string name() const { return title; }
  Object* next() const { return nextNode.get(); }
  Array* parts() const { return children.get(); }
  Ref<Object> entityName() const {
    return entity.empty() ? nullptr : Ref<Object>(String::with(entity));
  }
  static Ref<Node> named(const char* t) {
    auto n = make<Node>();
    n->title = t;
    return n;
  }
};

}  // namespace

NS_REGISTER_CLASS_WITH(Node, Object, 0, [](Class& c) {
  NS_OPERATION(c, "name", &Node::name);
  NS_OPERATION(c, "next", &Node::next);
  NS_OPERATION(c, "parts", &Node::parts);
  NS_OPERATION(c, "entityName", &Node::entityName);
  c.addOperation("attributeKeys",
                 [](Object&, Args) -> Ref<Object> { return Array::with({String::with("name")}); });
  c.addOperation("toOneRelationshipKeys",
                 [](Object&, Args) -> Ref<Object> { return Array::with({String::with("next")}); });
  c.addOperation("toManyRelationshipKeys",
                 [](Object&, Args) -> Ref<Object> { return Array::with({String::with("parts")}); });
})

namespace {

Dictionary* dict(Object* o) { return as<Dictionary>(o); }
std::string text(Object* o) { return o ? o->description() : "(nil)"; }

// A chain n1 -> n2 -> ... as children, one per level.
std::vector<Ref<Node>> chain(int length) {
  std::vector<Ref<Node>> nodes;
  for (int i = 0; i < length; ++i) {
    nodes.push_back(Node::named(("n" + std::to_string(i + 1)).c_str()));
    if (i) nodes[i - 1]->children->addObject(nodes[i].get());
  }
  return nodes;
}

}  // namespace

TEST(TQKeyValueArchiver, DescribesObjectsAndEndsCyclesInNames) {
  auto a = Node::named("A");
  auto b = Node::named("B");
  b->entity = "Bee";
  a->nextNode = b.get();
  b->nextNode = a.get();
  auto archiver = make<TQKeyValueArchiver>();
  archiver->addObjectDuplicates(a.get(), false);
  ASSERT_EQ(archiver->topObjects()->count(), 1u);
  Dictionary* da = dict(archiver->topObjects()->objectAtIndex(0));
  EXPECT_EQ(text(da->objectForKey("class")), "Node");
  EXPECT_EQ(text(da->objectForKey("name")), "A");
  Dictionary* db = dict(da->objectForKey("next"));
  ASSERT_TRUE(db);
  EXPECT_EQ(text(db->objectForKey("class")), "Bee");  // the entity name
  EXPECT_EQ(text(db->objectForKey("next")), "0x1d");  // A, met again
  EXPECT_EQ(as<Array>(da->objectForKey("parts"))->count(), 0u);
  archiver->addNamesForReferencedObjects();
  EXPECT_EQ(text(da->objectForKey("id")), "0x1d");
  EXPECT_EQ(db->objectForKey("id"), nullptr);
}

TEST(TQKeyValueArchiver, DuplicatesAndRoots) {
  auto a = Node::named("A");
  auto b = Node::named("B");
  {
    auto archiver = make<TQKeyValueArchiver>();
    archiver->addObjectDuplicates(a.get(), false);
    archiver->addObjectDuplicates(a.get(), false);
    EXPECT_EQ(archiver->topObjects()->count(), 1u);
    archiver->addObjectDuplicates(a.get(), true);
    archiver->addObjectDuplicates(b.get(), true);
    archiver->addObjectDuplicates(b.get(), true);
    ASSERT_EQ(archiver->topObjects()->count(), 4u);
    // Names come from running numbers: never shared between objects.
    EXPECT_EQ(text(archiver->topObjects()->objectAtIndex(1)), "0x1d");
    EXPECT_EQ(text(archiver->topObjects()->objectAtIndex(3)), "0x2d");
  }
  a->nextNode = b.get();
  b->nextNode = a.get();
  auto archiver = make<TQKeyValueArchiver>();
  auto roots = Array::with({a, b});
  archiver->declareRootObjects(*roots);
  archiver->addRootObjects(*roots);
  ASSERT_EQ(archiver->topObjects()->count(), 2u);
  Dictionary* da = dict(archiver->topObjects()->objectAtIndex(0));
  Dictionary* db = dict(archiver->topObjects()->objectAtIndex(1));
  EXPECT_EQ(text(da->objectForKey("next")), "0x1d");
  EXPECT_EQ(text(db->objectForKey("next")), "0x2d");
  EXPECT_EQ(text(db->objectForKey("name")), "B");
  EXPECT_EQ(archiver->archivedObjects()->objectForKey(archiver->idForObject(b.get()).get()), db);
}

TEST(TQKeyValueArchiver, DepthLimits) {
  auto nodes = chain(8);
  auto cut = make<TQKeyValueArchiver>();
  cut->setMaxArchivationDepth(2);
  cut->addObjectDuplicates(nodes[0].get(), false);
  Dictionary* top = dict(cut->topObjects()->objectAtIndex(0));
  Dictionary* second = dict(as<Array>(top->objectForKey("parts"))->objectAtIndex(0));
  EXPECT_EQ(second->count(), 0u);  // depth 2 is left empty
  EXPECT_EQ(cut->maxArchivedDepth(), 2);

  auto split = make<TQKeyValueArchiver>();
  split->setMaxRepresentationDepth(2);
  split->addObjectDuplicates(nodes[0].get(), false);
  // n3, n5 and n7 (depths 3, 5, 7) are moved to the top, deepest first, and named in
  // their parents.
  std::vector<std::string> names;
  for (const auto& o : *split->topObjects())
    names.push_back(text(dict(o.get())->objectForKey("name")));
  EXPECT_EQ(names, (std::vector<std::string>{"n7", "n5", "n3", "n1"}));
  Dictionary* n2 =
      dict(as<Array>(dict(split->topObjects()->objectAtIndex(3))->objectForKey("parts"))
               ->objectAtIndex(0));
  EXPECT_TRUE(as<String>(as<Array>(n2->objectForKey("parts"))->objectAtIndex(0)));
}

TEST(TQKeyValueArchiver, SeparateKeysAndSettings) {
  auto a = Node::named("A");
  auto shared = Node::named("S");
  a->children->addObject(shared.get());
  a->children->addObject(shared.get());

  auto separate = make<TQKeyValueArchiver>();
  separate->setSeparateKeys(true);
  separate->addObjectDuplicates(shared.get(), false);
  Dictionary* d = dict(separate->topObjects()->objectAtIndex(0));
  EXPECT_EQ(text(dict(d->objectForKey("attributes"))->objectForKey("name")), "S");
  EXPECT_EQ(dict(d->objectForKey("toOneRelationships"))->count(), 0u);
  EXPECT_EQ(as<Array>(dict(d->objectForKey("toManyRelationships"))->objectForKey("parts"))->count(),
            0u);

  auto noReferences = make<TQKeyValueArchiver>();
  noReferences->setReturnReferences(false);
  noReferences->addObjectDuplicates(a.get(), false);
  auto* parts =
      as<Array>(dict(noReferences->topObjects()->objectAtIndex(0))->objectForKey("parts"));
  EXPECT_EQ(parts->objectAtIndex(0), parts->objectAtIndex(1));
  EXPECT_TRUE(dict(parts->objectAtIndex(0)));

  auto walkOnly = make<TQKeyValueArchiver>();
  walkOnly->setReallyCreateRepresentation(false);
  walkOnly->addObjectDuplicates(a.get(), false);
  EXPECT_TRUE(walkOnly->containsObject(shared.get()));  // walked though nothing was written
  EXPECT_EQ(dict(walkOnly->topObjects()->objectAtIndex(0))->count(), 0u);

  auto base = make<TQPropertyArchiver>();
  base->addObjectDuplicates(a.get(), false);
  EXPECT_EQ(text(dict(base->topObjects()->objectAtIndex(0))->objectForKey("Error")),
            "Error: TQPropertyArchiver -addToDictionary:representationForObject: not implemented "
            "by subclass!");
  auto ids = make<TQKeyValueArchiver>();
  ids->setAddressAsString(false);
  EXPECT_EQ(TQPropertyArchiver::objectForId(ids->nameForObject(a.get()).get()), a.get());
}

TEST(TQKeyValueArchiver, RefusesGraphsNestedDeeperThanItsBoundAndGoesOn) {
  const int bound = TQPropertyArchiver::maxNestingDepth();
  for (int length : {bound, bound + 1, 30000}) {
    SCOPED_TRACE(length);
    std::vector<Ref<Node>> nodes = chain(length);
    auto archiver = make<TQKeyValueArchiver>();
    if (length <= bound) {
      archiver->addObjectDuplicates(nodes[0].get(), false);
      EXPECT_EQ(archiver->archivedObjects()->count(), std::size_t(length));
    } else {
      EXPECT_THROW(archiver->addObjectDuplicates(nodes[0].get(), false), Exception);
      // The next object starts again at the top.
      archiver->addObjectDuplicates(Node::named("after").get(), false);
      EXPECT_EQ(text(dict(archiver->topObjects()->lastObject())->objectForKey("name")), "after");
    }
  }
}
