#include <gtest/gtest.h>

#include <vector>

#include "Frameworks/TQFoundation/OrderedList.h"
#include "Frameworks/TQFoundation/Ordering.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/Unarchiver.h"
#include "tests/Platform/Foundation/ArchiveTestSupport.h"

using namespace ns;

// An element that orders by its value; the tag tells equal elements apart.
class OrderedTestNumber : public Object, public Ordering {
  NS_CLASS(OrderedTestNumber)
 public:
  int value = 0;
  int tag = 0;
  static Ref<OrderedTestNumber> with(int v, int t = 0) {
    auto n = make<OrderedTestNumber>();
    n->value = v;
    n->tag = t;
    return n;
  }
  static int of(const Object* o) { return dynamic_cast<const OrderedTestNumber&>(*o).value; }
  std::int64_t compareTo(const Object* o) const override {
    return value < of(o) ? -1 : (value > of(o) ? 1 : 0);
  }
  bool equalTo(const Object* o) const override { return value == of(o); }
  bool largerThan(const Object* o) const override { return value > of(o); }
  bool smallerThan(const Object* o) const override { return value < of(o); }
  bool smallerEqualThan(const Object* o) const override { return value <= of(o); }
  bool largerEqualThan(const Object* o) const override { return value >= of(o); }
  void encodeWithCoder(Coder& c) const override { c.encodeValue("i", std::int32_t{value}); }
  Ref<Object> initWithCoder(Coder& c) override {
    value = c.decodeValue<std::int32_t>("i");
    return Ref<Object>(this);
  }
};
NS_REGISTER_CLASS_WITH(OrderedTestNumber, Object, 0, [](Class& c) {
  c.addProtocol("Ordering");
  c.addOperation("bump", [](Object& self, Args) -> Ref<Object> {
    ++dynamic_cast<OrderedTestNumber&>(self).value;
    return nullptr;
  });
})

namespace {

Ref<OrderedList> listOf(std::initializer_list<int> values) {
  auto l = make<OrderedList>();
  for (int v : values) l->addObject(OrderedTestNumber::with(v));
  return l;
}

std::vector<int> valuesOf(const OrderedList& l) {
  std::vector<int> out;
  for (const auto& o : l.myArray()->items()) out.push_back(OrderedTestNumber::of(o.get()));
  return out;
}

using V = std::vector<int>;

}  // namespace

TEST(OrderedList, AppendsUntilSortedThenInsertsAtThePlace) {
  auto l = listOf({3, 1, 2});
  EXPECT_EQ(valuesOf(*l), (V{3, 1, 2}));
  EXPECT_FALSE(l->isSorted());
  EXPECT_EQ(l->nx_addObject(OrderedTestNumber::with(0)), l->myArray());  // unsorted: the array
  l->removeLastObject();

  EXPECT_EQ(l->sort(), l.get());
  EXPECT_EQ(valuesOf(*l), (V{1, 2, 3}));
  auto newTwo = OrderedTestNumber::with(2, 1);
  EXPECT_EQ(l->nx_addObject(newTwo.get()), l.get());  // sorted: the list
  EXPECT_EQ(valuesOf(*l), (V{1, 2, 2, 3}));
  EXPECT_EQ(l->objectAtIndex(1), newTwo.get());  // the newest equal element comes first
  EXPECT_TRUE(l->isSorted());
  l->addObject(OrderedTestNumber::with(9));
  l->addObject(OrderedTestNumber::with(-1));
  EXPECT_EQ(valuesOf(*l), (V{-1, 1, 2, 2, 3, 9}));
  EXPECT_EQ(l->count(), 6u);
  EXPECT_EQ(l->objectAt(6), nullptr);
  EXPECT_TRUE(l->isSorted());
}

TEST(OrderedList, ForwardedMessagesClearTheFlag) {
  auto l = listOf({3, 1, 2});
  l->sort();
  EXPECT_NE(l->lastObject(), nullptr);
  EXPECT_FALSE(l->isSorted());
  l->addObject(OrderedTestNumber::with(0));
  EXPECT_EQ(valuesOf(*l), (V{1, 2, 3, 0}));

  l->sortDone();
  l->perform("count");  // its own operation keeps the flag
  EXPECT_TRUE(l->isSorted());
  EXPECT_THROW(l->perform("noSuchOperation"), Exception);  // forwarded, and the array refuses
  EXPECT_FALSE(l->isSorted());
  EXPECT_TRUE(l->respondsTo("sortAndClean"));
  EXPECT_TRUE(l->respondsTo("lessThan::"));
  EXPECT_TRUE(l->respondsTo("sortedCopyWithZone:"));
  EXPECT_FALSE(l->respondsTo("noSuchOperation"));

  l->sortDone();
  l->makeObjectsPerformSelector("bump");
  EXPECT_FALSE(l->isSorted());
  EXPECT_EQ(valuesOf(*l), (V{2, 3, 4, 1}));
}

TEST(OrderedList, RefusesObjectsWithoutOrdering) {
  auto l = listOf({1});
  l->sort();
  EXPECT_EQ(l->nx_addObject(nullptr), nullptr);
  EXPECT_EQ(l->nx_addObject(String::with("x")), nullptr);
  l->appendList(Array::with({String::with("y"), OrderedTestNumber::with(0)}).get());
  EXPECT_EQ(valuesOf(*l), (V{0, 1}));

  std::vector<std::string> lines;
  log::ScopedSink sink([&](log::Level, std::string_view m) { lines.emplace_back(m); });
  EXPECT_EQ(l->insertObjectAt(nullptr, 0), nullptr);
  EXPECT_EQ(l->replaceObjectAtWith(0, String::with("z")), nullptr);
  EXPECT_TRUE(l->isSorted());  // refusals keep the flag
  auto outOfRange = OrderedTestNumber::with(4);
  EXPECT_EQ(l->replaceObjectAtWith(5, outOfRange.get()), nullptr);
  EXPECT_TRUE(l->isSorted());  // so does an index out of range
  EXPECT_EQ(lines, (std::vector<std::string>{"insert (null)", "replaceAt z",
                                             "replaceAt " + outOfRange->description()}));
  auto four = OrderedTestNumber::with(4);
  EXPECT_EQ(l->insertObjectAt(four.get(), 0), l.get());
  EXPECT_FALSE(l->isSorted());
  EXPECT_THROW(l->insertObjectAt(four.get(), 9), Exception);  // the array's range error
}

// An index past 2^32 names no element: cut to 32 bits it would name element 0.
TEST(OrderedList, IndicesAreNotCutTo32Bits) {
  constexpr std::uint64_t wide = std::uint64_t{1} << 32;
  auto l = listOf({1, 2});
  l->sort();
  auto five = OrderedTestNumber::with(5);
  EXPECT_THROW(l->insertObjectAt(five.get(), wide), Exception);
  EXPECT_EQ(l->replaceObjectAtWith(wide, five.get()), nullptr);
  EXPECT_THROW(l->removeObjectAtIndex(wide), Exception);
  EXPECT_FALSE(l->lessThan(static_cast<std::int64_t>(wide), 1));
  EXPECT_EQ(valuesOf(*l), (V{1, 2}));
  EXPECT_TRUE(l->isSorted());
}

TEST(OrderedList, SortAndCleanKeepsEverySecondOfARun) {
  const struct {
    V in, out;
  } cases[] = {{{1, 1, 1, 2, 2}, {1, 1, 2}}, {{}, {}}, {{2, 1, 1, 1}, {1, 1, 2}}, {{5}, {5}}};
  for (const auto& c : cases) {
    auto l = make<OrderedList>();
    for (int v : c.in) l->addObject(OrderedTestNumber::with(v));
    l->sortAndClean();
    EXPECT_EQ(valuesOf(*l), c.out);
    EXPECT_TRUE(l->isSorted());
  }
}

TEST(OrderedList, LessThanTreatsEveryBadIndexAsFalse) {
  auto l = listOf({1, 2});
  const struct {
    int i, j;
    bool less;
  } cases[] = {{0, 1, true},   {1, 0, false},  {0, 0, false},
               {-1, 1, false}, {0, -1, false}, {0, 2, false}};
  for (const auto& c : cases) EXPECT_EQ(l->lessThan(c.i, c.j), c.less) << c.i << "," << c.j;
}

TEST(OrderedList, CopiesShareElementsAndKeepTheOrderState) {
  auto unsorted = listOf({3, 1, 2});
  auto copy = unsorted->sortedCopy();
  EXPECT_EQ(valuesOf(*copy), (V{3, 1, 2}));
  EXPECT_FALSE(copy->isSorted());
  EXPECT_EQ(copy->objectAtIndex(0), unsorted->objectAtIndex(0));
  EXPECT_NE(copy->myArray(), unsorted->myArray());

  unsorted->sort();
  unsorted->myArray()->swapObjectAtWith(0, 2);  // bypasses the flag
  auto sortedCopy = as<OrderedList>(unsorted->copy());
  EXPECT_EQ(valuesOf(*sortedCopy), (V{1, 2, 3}));
  EXPECT_TRUE(sortedCopy->isSorted());
  EXPECT_EQ(OrderedList::arrayWithCapacity(10)->count(), 0u);
}

TEST(OrderedList, ArchivesTheArrayAndTheFlag) {
  // The empty sorted list in the platform's bytes.
  const std::string empty = std::string(archivetest::MacHeader) +
                            "84 01 '@' 84 84 84 0b 'OrderedList' 02 "
                            "84 84 10 'TqRefCountObject' 00 84 84 08 'NSObject' 00 85 "
                            "92 84 84 84 0e 'NSMutableArray' 00 84 84 07 'NSArray' 00 95 "
                            "84 01 'i' 00 86 84 01 'c' 01 86";
  auto sorted = make<OrderedList>();
  sorted->sort();
  EXPECT_EQ(archivetest::hex(*Archiver::archivedDataWithRootObject(sorted.get())),
            archivetest::hexOf(empty));

  for (bool isSorted : {false, true}) {
    auto l = listOf({3, 1, 2});
    if (isSorted) l->sort();
    auto back = as<OrderedList>(
        Unarchiver::unarchiveObjectWithData(*Archiver::archivedDataWithRootObject(l.get())));
    ASSERT_TRUE(back);
    EXPECT_EQ(valuesOf(*back), valuesOf(*l));
    EXPECT_EQ(back->isSorted(), isSorted);
    EXPECT_TRUE(back->myArray()->isMutable());
  }
}

// Lists written by the older system (big-endian) hold an old list of 3, 1, 2;
// they are read sorted.
TEST(OrderedList, ReadsTheOlderSystemsListsSorted) {
  const std::string elements =
      "84 84 84 11 'OrderedTestNumber' 00 95 84 01 'i' 03 86 84 97 99 01 86 84 97 99 02 86 86";
  const std::string start =
      std::string(archivetest::NeXTHeader) + "84 01 '@' 84 84 84 0b 'OrderedList' ";
  const std::string versions[] = {
      start + "00 84 84 04 'List' 00 84 84 06 'Object' 00 85 84 02 'ii' 07 03 84 04 '[3@]' " +
          elements,
      start + "01 84 84 04 'List' 01 84 84 06 'Object' 00 85 84 01 'i' 03 84 04 '[3@]' " +
          // the elements' group "i" is string 4 here
          "84 84 84 11 'OrderedTestNumber' 00 95 96 03 86 84 97 96 01 86 84 97 96 02 86 86",
  };
  for (const auto& v : versions) {
    auto l = as<OrderedList>(Unarchiver::unarchiveObjectWithData(*archivetest::streamData(v)));
    ASSERT_TRUE(l);
    EXPECT_EQ(valuesOf(*l), (V{1, 2, 3}));
    EXPECT_TRUE(l->isSorted());
  }
}
