// The import table: labels of the import space, rows from found
// predicates, and weights from the rows.
#include <gtest/gtest.h>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/TQAppKit/TQTableData.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"

namespace {

// A plug-in of the space E, H and D.
class EHDDriver : public OmbretteDriver {
  NS_CLASS(EHDDriver)
 public:
  static const char* classOmbretteName() { return "EHD"; }
  // One bit for each dimension in the order of the labels: 1 for E, 2 for H and 8 for D add up to
  // 11. L, with bit 4, is left out.
  static int classOmbretteSpace() { return 11; }
};

}  // namespace

NS_REGISTER_CLASS_WITH(EHDDriver, OmbretteDriver, 0,
                       [](ns::Class& c) { describeOmbrette<EHDDriver>(c); })

namespace {

ns::Ref<ns::Array> texts(std::initializer_list<const char*> list) {
  auto a = ns::Array::mutableArray();
  for (const char* t : list) a->addObject(ns::String::with(t));
  return a;
}

// The fields run row by row in the order of the titles. Their number need not be a multiple of the
// columns, which the case with an incomplete row uses.
ns::Ref<TQTableData> table(std::initializer_list<const char*> titles,
                           std::initializer_list<const char*> fields) {
  auto t = ns::make<TQTableData>(*texts(titles));
  t->addFields(*texts(fields));
  return t;
}

ns::Ref<Weight> weightOfSpace(std::uint8_t space) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(space);
  return w;
}

// Writes each event as its space, a colon, its coordinates and its value, followed by a blank. An
// event of space 9 at E 0 and D 1 with value 0.5 reads "9:0,1,=0.5 ".
std::string eventsOf(const Weight& w) {
  std::string out;
  for (std::uint32_t i = 0; i < w.count(); ++i) {
    const MatrixEvent* e = w.eventAt(i);
    out += std::to_string(e->space()) + ":";
    for (double x : e->makePointer()) out += ns::format("%g,", x);
    out += ns::format("=%g ", e->doubleValue());
  }
  return out;
}

TEST(ImportTable, LabelsOfTheImportSpaceInBitOrder) {
  EXPECT_EQ(OmbretteDriver::dimensionLabels()->description(),
            texts({"E", "H", "L", "D", "G", "C", "W"})->description());
  EXPECT_EQ(OmbretteDriver::ombretteImportSpaceLabelsOf(EHDDriver::staticClass())->description(),
            texts({"E", "H", "D"})->description());
  EXPECT_EQ(OmbretteDriver::ombretteImportSpaceOf(EHDDriver::staticClass()), 11);
  // The base class has no import space, so no bit is set and the labels are an empty list rather
  // than null.
  EXPECT_EQ(OmbretteDriver::ombretteImportSpaceLabelsOf(OmbretteDriver::staticClass())->count(),
            0u);
}

TEST(ImportTable, SpaceOfTheColumnsTheFilterNames) {
  auto t = table({"E", "D", "W"}, {});
  EXPECT_EQ(OmbretteDriver::spaceForTableDataDomainFilter(*t, 0), 0);
  // The result holds the bits that both the filter and the titles name: 63 allows all six
  // dimensions, and the columns E (1) and D (8) give 9. W holds the value and adds no bit. Filter
  // 2 asks for H, which has no column, and gives 0.
  EXPECT_EQ(OmbretteDriver::spaceForTableDataDomainFilter(*t, 63), 9);
  EXPECT_EQ(OmbretteDriver::spaceForTableDataDomainFilter(*t, 2), 0);
  // Scripts reach it as a class operation.
  const ns::Ref<ns::Object> args[] = {ns::Ref<ns::Object>(t.get()), ns::Number::withInt(63)};
  // The arguments follow the colons of the name, table first and filter second, and the int comes
  // back as an object. EHDDriver does not define the operation itself but gets it from its base
  // class.
  const ns::Ref<ns::Object> space =
      EHDDriver::staticClass().performClassOperation("spaceForTableData:domainFilter:", args);
  EXPECT_EQ(space->description(), "9");
}

TEST(ImportTable, OneRowPerFoundPredicateWithATitledChild) {
  auto t = table({"E", "H", "D"}, {});
  // Neither an empty list nor null may add a row.
  OmbretteDriver::tableDataAddRecordsForListPredicate(*t, listPredicate("none").get());
  OmbretteDriver::tableDataAddRecordsForListPredicate(*t, nullptr);
  EXPECT_EQ(t->rowCount(), 0);
  auto deep = listPredicate("Chord", {note(2, 64).get()});  // names are found at any level
  // Three predicates but two rows: Rest has no child named after a column and is skipped, while
  // Chord gets its values from the note inside it.
  auto found = listPredicate("Note", {note(0, 60).get(), listPredicate("Rest").get(), deep.get()});
  OmbretteDriver::tableDataAddRecordsForListPredicate(*t, found.get());
  ASSERT_EQ(t->rowCount(), 2);
  // A note has no D, so an empty text fills that cell. Without it the second row would begin one
  // column too early.
  EXPECT_EQ(t->fields()->description(), texts({"0", "60", "", "2", "64", ""})->description());
}

TEST(ImportTable, WeightEventsFromTheRows) {
  struct Case {
    const char* what;
    ns::Ref<TQTableData> table;
    int filter;
    // In the first case filter 9 keeps E and D: row one has E 0, D 1 and W 0.5, row two E 1, D 2
    // and W 0.7. Twenty texts in seven columns leave six over, which make no event.
    std::string events;
  } cases[] = {
      {"seven titles, twenty texts: the third row is incomplete",
       table({"E", "H", "L", "D", "G", "C", "W"},
             {"0", "60", "1", "1",   "0", "0",  "0.5", "1", "62", "1",
              "2", "0",  "0", "0.7", "2", "64", "1",   "1", "0",  "0"}),
       9, "9:0,1,=0.5 9:1,2,=0.7 "},
      {"a dot skips its row", table({"E", "W"}, {"0", ".", "1", "2"}), 1, "1:1,=2 "},
      {"a filtered dimension without column is left out", table({"E", "W"}, {"3", "4"}), 1 | 2,
       "1:3,=4 "},
  };
  for (auto& c : cases) {
    // The space is read from the first character of the expected text, '9' giving 9. This works
    // while every case expects an event and its space has one digit.
    auto w = weightOfSpace(c.events[0] - '0');
    OmbretteDriver::weightAddEventsFromTableDataDomainfilter(*w, *c.table, c.filter);
    EXPECT_EQ(eventsOf(*w), c.events) << c.what;
  }
}

TEST(ImportTable, WithoutAValueColumnItBeepsAndAddsNothing) {
  // One table has dimensions but no W, the other no columns at all. Both must end with one beep,
  // even though the first has complete rows.
  for (auto t : {table({"E", "H"}, {"1", "2"}), table({}, {})}) {
    auto w = ns::make<Weight>();
    const auto beeps = ns::beepCount();
    OmbretteDriver::weightAddEventsFromTableDataDomainfilter(*w, *t, 3);
    EXPECT_EQ(ns::beepCount(), beeps + 1);
    EXPECT_EQ(w->count(), 0u);
  }
}

TEST(ImportTable, RowsWithTextsThatAreNoNumbersAreLeftOutAndReportedOnce) {
  std::vector<std::string> logged;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  // Two texts to a row. Row 1 has a word as value, row 3 a comma in the number, row 4 a number too
  // large for a double and row 5 a trailing blank, so only rows 2 and 6 become events.
  auto t = table({"E", "W"}, {"1", "x", "2", "0.5", "3,5", "1", "4", "1e999", "5 ", "1", "6", "2"});
  auto w = weightOfSpace(1);
  const auto beeps = ns::beepCount();
  OmbretteDriver::weightAddEventsFromTableDataDomainfilter(*w, *t, 1);
  EXPECT_EQ(eventsOf(*w), "1:2,=0.5 1:6,=2 ");
  EXPECT_EQ(ns::beepCount(), beeps + 1);
  ASSERT_EQ(logged.size(), 1u);
  // Rows are counted from 1. The blank after the 5 makes sure that the list ends there and that no
  // further row is reported.
  EXPECT_NE(logged[0].find("rows 1, 3, 4, 5 "), std::string::npos) << logged[0];
}

}  // namespace
