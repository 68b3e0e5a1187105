/*
 * Checks how a table changes and reads its flat list of fields by row, column, record and cell.
 * Fields lie row after row, so with two titles row r starts at field 2r. The first test pins the
 * conditions and range errors that must stop an operation before it changes a field; the others
 * follow additions, removals, a table with no titles, and archiving. Several steps build on the
 * fields left by the step before, so their order within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/Unarchiver.h"
#include "tests/Frameworks/TQAppKit/TQTableDataTestSupport.h"

using namespace tabletest;
using ns::Array;
using ns::Dictionary;
using ns::Number;
using ns::Ref;
using ns::String;
using Strings = std::vector<std::string>;

namespace {

Ref<Array> numbers(const std::vector<long long>& items) {
  auto a = Array::mutableArray();
  for (auto n : items) a->addObject(Number::withLongLong(n));
  return a;
}

Ref<Dictionary> record(const std::vector<std::pair<std::string, std::string>>& entries) {
  auto d = Dictionary::mutableDictionary();
  for (const auto& [k, v] : entries) d->setObjectForKey(String::with(v), k);
  return d;
}

// The exception an operation raises, or none.
struct Raised {
  std::string name, reason;
};
std::optional<Raised> raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const ns::Exception& e) {
    // Name and reason are copied out because the exception is gone once the handler ends.
    return Raised{e.name(), e.reason()};
  }
  return std::nullopt;
}

}  // namespace

TEST(TQTableDataRows, BrokenPreconditionsRaiseTheirConditionAndChangeNothing) {
  const auto t = table({"A", "B"}, {"1", "2", "3", "4"});
  // Two titles and four fields make two rows. One text leaves 1 % 2 = 1, three texts are not 2,
  // and getRow(2) needs (2+1)*2 = 6 fields where there are 4. In the uneven columns the first sets
  // one new row and the second brings two.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { t->addRecordsFields(*texts({"x"})); }, "([f count]%[titles count]==0)"},
      {[&] {
         t->addRecordFields(*texts({"x", "y", "z"}));
       },
       "[f count]==[titles count]"},
      {[&] { t->addRow(*texts({"x"})); }, "[row count]==[titles count]"},
      {[&] { t->getRow(2); }, "(row+1)*tc<=[fields count]"},
      {[&] { t->addColumns(*Array::with({texts({"x"})})); }, "[cols count]==[titles count]"},
      {[&] {
         t->addColumns(*Array::with({texts({"x"}), texts({"y", "z"})}));
       },
       "[col count]==newRows"},
      {[&] {
         t->addDictionaryOfColumns(*Dictionary::with({{String::with("A"), texts({"x"})}}));
       },
       "a!=nil"},
      {[&] {
         t->subTableWithColumnsRows(*texts({"A", "Z"}), nullptr);
       },
       "offset[i]!=NSNotFound"},
  };
  for (const auto& [op, condition] : cases) {
    auto r = raised(op);
    ASSERT_TRUE(r) << condition;
    EXPECT_EQ(r->name, ns::InternalInconsistencyException);
    EXPECT_EQ(r->reason, "Invalid parameter not satisfying: " + condition);
    EXPECT_EQ(fieldsOf(*t), (Strings{"1", "2", "3", "4"}));
  }
  auto unknown = raised([&] { t->objectValueForColumnIdentifierRow(String::with("Z").get(), 0); });
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->reason, "Table column identifier Z not known in table data titles (A, B)");

  // Rows outside the table raise the range exception, before any change.
  const std::function<void()> outside[] = {
      [&] { t->getRow(-1); },
      [&] { t->getRecord(2); },
      [&] { t->getColumn(2); },
      [&] { t->objectValueForColumnIdentifierRow(String::with("A").get(), -1); },
      [&] {
        // With two rows, 3 lies beyond the end, whereas inserting at the row count itself is
        // allowed and appends, as the next test does.
        t->insertRecordsAtRow(*Array::with({record({{"A", "x"}})}), 3);
      },
      [&] {
        t->insertRecordsAtRow(*Array::with({record({{"A", "x"}})}), -1);
      },
      [&] {
        // Row 0 exists and row 2 does not; the fields must still be whole afterwards, so the rows
        // have to be checked before the first one is removed.
        t->removeRowsSortedAscending(*numbers({0, 2}), true);
      },
      [&] { t->removeRowsSortedAscending(*numbers({-1}), false); },
      [&] { t->removeRowsInRange(1, 2); },
      [&] { t->subTableWithColumnsRows(*texts({"A"}), numbers({2}).get()); },
  };
  for (const auto& op : outside) {
    auto r = raised(op);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->name, ns::RangeException) << r->reason;
    EXPECT_EQ(fieldsOf(*t), (Strings{"1", "2", "3", "4"}));
  }
}

TEST(TQTableDataRows, AddsInsertsAndReadsRowsColumnsAndCells) {
  auto t = table({"A", "B"});
  t->addFields(*Array::with({Number::withInt(1), String::with("2")}));
  t->addRow(*texts({"3", "4"}));
  // A record is matched by title: A is missing and becomes an empty field, and Z, which is no
  // title, is dropped.
  t->addRecord(*record({{"B", "6"}, {"Z", "ignored"}}));
  t->addColumns(*Array::with({texts({"7"}), texts({"8"})}));
  t->insertRecordsAtRow(*Array::with({record({{"A", "i"}, {"B", "j"}})}), 1);
  t->insertRecordsAtRow(*Array::with({record({{"A", "e"}})}), t->rowCount());
  EXPECT_EQ(fieldsOf(*t), (Strings{"1", "2", "i", "j", "3", "4", "", "6", "7", "8", "e", ""}));
  EXPECT_EQ(t->rowCount(), 6);
  EXPECT_EQ(strings(*t->getRow(2)), (Strings{"3", "4"}));
  EXPECT_EQ(strings(*t->getColumn(1)), (Strings{"2", "j", "4", "6", "8", ""}));
  EXPECT_EQ(t->getRecord(1)->objectForKey("B")->description(), "j");

  auto records = t->arrayWithDictionaries();
  ASSERT_EQ(records->count(), 6u);
  EXPECT_NE(records->objectAtIndex(0), records->objectAtIndex(1));
  EXPECT_EQ(ns::as<Dictionary>(records->objectAtIndex(4))->objectForKey("A")->description(), "7");

  const Ref<String> b = String::with("B");
  // The range is cut to the table: rows 4 to 13 are asked for and rows 4 and 5 exist. A range
  // wholly past the end or wholly before row 0 gives an empty array.
  EXPECT_EQ(strings(*t->objectValuesForColumnIdentifierRange(b, 4, 10)), (Strings{"8", ""}));
  EXPECT_TRUE(t->objectValuesForColumnIdentifierRange(b, 9, 2)->count() == 0);
  EXPECT_TRUE(t->objectValuesForColumnIdentifierRange(b, -3, 2)->count() == 0);
  t->setObjectValuesForColumnIdentifier(*texts({"b0", "b1"}), b);
  EXPECT_EQ(strings(*t->getColumn(1)), (Strings{"b0", "b1", "4", "6", "8", ""}));

  // A cell just past the last row is appended; further or before, nothing.
  const Ref<String> a = String::with("A");
  // Row 6 in column A is field index 12, exactly the current count, so the text is appended, and
  // 13 fields make 13 / 2 = 6 whole rows. Row 8 would be index 16 and leave a gap.
  t->setObjectValueForColumnIdentifierRow(String::with("new").get(), a, 6);
  t->setObjectValueForColumnIdentifierRow(String::with("far").get(), a, 8);
  t->setObjectValueForColumnIdentifierRow(String::with("neg").get(), a, -1);
  EXPECT_EQ(t->fields()->count(), 13u);
  EXPECT_EQ(t->fields()->lastObject()->description(), "new");
  EXPECT_EQ(t->rowCount(), 6);  // the short last row is not counted
}

TEST(TQTableDataRows, SubTablesAndRemoval) {
  auto t = table({"A", "B", "C"},
                 {"a0", "b0", "c0", "a1", "b1", "c1", "a2", "b2", "c2", "a3", "b3", "c3"});
  auto sub = t->subTableWithColumnsRows(*texts({"C", "A"}), numbers({2, 0}).get());
  EXPECT_EQ(titlesOf(*sub), (Strings{"C", "A"}));
  EXPECT_EQ(fieldsOf(*sub), (Strings{"c2", "a2", "c0", "a0"}));

  // Unsorted, with a row named twice: each named row goes once.
  t->removeRowsSortedAscending(*numbers({3, 1, 3}), false);
  EXPECT_EQ(fieldsOf(*t), (Strings{"a0", "b0", "c0", "a2", "b2", "c2"}));
  // A repeated title removes its column once and an unknown one is ignored, unlike
  // subTableWithColumnsRows, which raises for Z.
  t->removeColumnsWithTitles(*texts({"B", "B", "Z"}));
  EXPECT_EQ(titlesOf(*t), (Strings{"A", "C"}));
  EXPECT_EQ(fieldsOf(*t), (Strings{"a0", "c0", "a2", "c2"}));
  // A start of -1 with length 1 covers no existing row and changes nothing; the call after it
  // removes row 0.
  t->removeRowsInRange(-1, 1);
  t->removeRowsInRange(0, 1);
  EXPECT_EQ(fieldsOf(*t), (Strings{"a2", "c2"}));
}

TEST(TQTableDataRows, ATableWithoutTitlesHasNoRows) {
  auto t = table({}, {"x", "y"});
  EXPECT_EQ(t->rowCount(), 0);
  // One text for no titles raises nothing here, though one text for two titles does in the first
  // test.
  t->addRow(*texts({"z"}));
  t->addRecord(*record({{"A", "z"}}));
  t->removeRowsSortedAscending(*numbers({0}), false);
  t->removeRowsInRange(0, 1);
  EXPECT_EQ(strings(*t->getRow(0)), Strings{});
  EXPECT_EQ(fieldsOf(*t), (Strings{"x", "y"}));
  EXPECT_EQ(t->tableText(), "x\ny\n");  // written as one column
}

TEST(TQTableDataRows, ArchivesItsSixItemsAndRefusesMalformedArchives) {
  auto t = table({"A", "B"}, {"1", "2"});
  t->setRecordSeparator(String::with(";"));
  t->setTextWithTitles(true);
  t->setTextWithUnderline(String::with("="));
  auto back =
      ns::Unarchiver::unarchiveObjectWithData(*ns::Archiver::archivedDataWithRootObject(t.get()));
  auto* u = ns::as<TQTableData>(back.get());
  ASSERT_TRUE(u);
  EXPECT_EQ(TQTableData::staticClass().version(), 0);
  EXPECT_EQ(titlesOf(*u), titlesOf(*t));
  // Titles, underline and row each end with the semicolon, and the tab, never set here, still
  // parts the fields; the underline text is repeated under each title.
  EXPECT_EQ(u->tableText(), "A\tB;=\t=;1\t2;");
  u->fields()->addObject(String::with("mutable"));

  // Each malformed archive: titles or fields not texts, columns of unequal length.
  struct Forged : public ns::Object {
    Ref<ns::Object> titles, fields;
    // The archive names TQTableData as its class, so unarchiving tries to build a real table from
    // whatever items are encoded below.
    ns::Class& classForCoder() const override { return TQTableData::staticClass(); }
    void encodeWithCoder(ns::Coder& c) const override {
      // The six items are written as titles, fields, two separator texts, a one-byte flag and a
      // nil object. Those after the first two stay well formed, so that a refusal comes from the
      // titles or the fields.
      c.encodeObject(titles.get());
      c.encodeObject(fields.get());
      c.encodeObject(String::with("\n").get());
      c.encodeObject(String::with("\t").get());
      c.encodeValue("c", std::int8_t{0});
      c.encodeObject(nullptr);
    }
  };
  const std::pair<Ref<ns::Object>, Ref<ns::Object>> forged[] = {
      {Array::with({Number::withInt(1)}), texts({"1"})},
      {texts({"A"}), Array::with({Number::withInt(1)})},
      {String::with("A"), texts({"1"})},
      {texts({"A", "B"}), texts({"1", "2", "3"})},
  };
  for (const auto& [titles, fields] : forged) {
    auto f = ns::make<Forged>();
    f->titles = titles;
    f->fields = fields;
    EXPECT_THROW(
        ns::Unarchiver::unarchiveObjectWithData(*ns::Archiver::archivedDataWithRootObject(f.get())),
        ns::Exception);
  }
}
