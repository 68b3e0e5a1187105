/*
 * Drives a table's drag and paste path through pasteboards that the tests fill themselves. One
 * test writes selected rows and reads back each type offered; others feed archives, column
 * dictionaries and text to the paste methods and compare the flat field list afterwards. Contents
 * that cannot be read as a table must raise and leave the fields as they were. The last test sends
 * mouse events to a shown view and notes which rows reach the data source.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>

#include "Frameworks/TQAppKit/TQTableDataViewController.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/PropertyList.h"
#include "tests/Frameworks/TQAppKit/TQTableDataTestSupport.h"

using namespace tabletest;
using ns::Array;
using ns::Dictionary;
using ns::Number;
using ns::Pasteboard;
using ns::Ref;
using ns::String;
using Strings = std::vector<std::string>;

namespace {

Ref<Array> rowNumbers(std::initializer_list<int> rows) {
  auto a = Array::mutableArray();
  for (int r : rows) a->addObject(Number::withInt(r));
  return a;
}

// A pasteboard holding one type with the data given.
Ref<Pasteboard> holding(const std::string& type, const std::string& bytes) {
  auto pb = Pasteboard::withUniqueName();
  pb->declareTypesOwner({type}, nullptr);
  pb->setDataForType(*ns::Data::with(bytes), type);
  return pb;
}

std::string archiveOf(const ns::Object& o) {
  Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(&o);
  return {data->bytes().begin(), data->bytes().end()};
}

}  // namespace

TEST(TQTableDataPasteboard, ARowDragStoresTheArchiveAndProvidesTheOtherTypesOnDemand) {
  auto t = table({"E", "H", "L"}, {"e0", "h0", "l0", "e1", "h1", "l1", "e2", "h2", "l2"});
  t->setTextWithTitles(true);
  auto view = ns::make<ns::TableView>();
  TQTableDataViewController::tableViewSetHeadersWithTableData(*view, *t);
  view->setDataSource(t.get());
  // Column 2 is selected before column 0, yet the sub-table's titles come out as E, L: the table
  // order counts, not the order of selection.
  view->selectColumnByExtendingSelection(2, false);
  view->selectColumnByExtendingSelection(0, true);

  auto pb = Pasteboard::withUniqueName();
  ASSERT_TRUE(t->tableViewWriteRowsToPasteboard(view.get(), rowNumbers({2, 0}).get(), pb.get()));
  EXPECT_EQ(pb->types(), TQTableData::pasteboardTypes());
  auto sub = t->tableDataFromPasteBoard(*pb);
  EXPECT_EQ(titlesOf(*sub), (Strings{"E", "L"}));
  EXPECT_EQ(fieldsOf(*sub), (Strings{"e2", "l2", "e0", "l0"}));

  // The sub-table keeps the initial settings: no title line in its text.
  EXPECT_EQ(pb->stringForType(ns::TabularTextPboardType)->str(), "e2\tl2\ne0\tl0\n");
  EXPECT_EQ(pb->stringForType(ns::StringPboardType)->str(), "e2\tl2\ne0\tl0\n");
  Ref<ns::Object> plist = pb->propertyListForType(TQColumnDictionaryPasteboardType);
  auto* columns = ns::as<Dictionary>(plist.get());
  ASSERT_TRUE(columns);
  EXPECT_EQ(strings(*columns->allKeys()), (Strings{"E", "L"}));
  EXPECT_EQ(strings(*ns::as<Array>(columns->objectForKey("L"))), (Strings{"l2", "l0"}));
}

TEST(TQTableDataPasteboard, ReadsEachTypeAndPastesByTitle) {
  auto target = table({"A", "B"}, {"1", "2", "3", "4"});
  struct Case {
    Ref<Pasteboard> pb;
    int row;
    Strings fields;
  };
  auto same = table({"A", "B"}, {"x", "y"});
  auto other = table({"B", "Z"}, {"b", "z"});
  // B is entered before A, but the pasted rows must still follow the target's own titles: A gives
  // r, s and B gives p, q, so the new fields read r, p, s, q.
  auto columnsNoTitles = Dictionary::with(
      {{String::with("B"), texts({"p", "q"})}, {String::with("A"), texts({"r", "s"})}});
  Case cases[] = {
      // The same titles: the fields go in unchanged.
      {holding(TQTableDataPasteboardType, archiveOf(*same)), 1, {"1", "2", "x", "y", "3", "4"}},
      // Other titles: matched by title, missing ones empty.
      {holding(TQTableDataPasteboardType, archiveOf(*other)), 0, {"", "b", "1", "2", "3", "4"}},
      {holding(TQColumnDictionaryPasteboardType,
               ns::PropertyList::write(columnsNoTitles.get(), ns::PropertyListFormat::OpenStep)),
       9,
       {"1", "2", "3", "4", "r", "p", "s", "q"}},
      {holding(ns::StringPboardType, "t1\tt2\r\n"), -1, {"1", "2", "3", "4", "t1", "t2"}},
  };
  for (auto& c : cases) {
    // Each case pastes into a fresh copy with the four starting fields, so rows pasted by one case
    // cannot shift the next. Row 1 puts x, y at field index 2, while row 9, past the end, and row
    // -1 both append.
    Ref<TQTableData> t = target->copyWithoutFields();
    t->fields()->addObjectsFromArray(*target->fields());
    EXPECT_TRUE(t->pasteboardPasteToRow(*c.pb, c.row));
    EXPECT_EQ(fieldsOf(*t), c.fields);
  }
  // Text read with the receiver's settings: a title line gives the titles.
  auto titled = table({"A", "B"});
  titled->setTextWithTitles(true);
  // The title line B is taken as a title and not as a row; A has no counterpart in the text, so
  // the row becomes an empty field and 7.
  ASSERT_TRUE(titled->pasteboardPasteToRow(*holding(ns::TabularTextPboardType, "B\n7\n"), 0));
  EXPECT_EQ(fieldsOf(*titled), (Strings{"", "7"}));

  auto nothing = Pasteboard::withUniqueName();
  EXPECT_FALSE(target->pasteboardPasteToRow(*nothing, 0));
  // The count is compared as a difference because other tests in the process may beep too. For an
  // empty pasteboard pasteboardPasteToRow just returns false, while pasteRowsFromPasteboard beeps.
  const auto beeps = ns::beepCount();
  target->pasteRowsFromPasteboard(*nothing);
  EXPECT_EQ(ns::beepCount(), beeps + 1);
  target->pasteRowsFromPasteboard(*holding(ns::StringPboardType, "5\t6\n"));
  EXPECT_EQ(fieldsOf(*target), (Strings{"1", "2", "3", "4", "5", "6"}));
}

TEST(TQTableDataPasteboard, RefusesForeignContentsWithoutChangingTheTable) {
  auto t = table({"A"}, {"kept"});
  // The property lists fail for different reasons: columns of two values and one, a dictionary
  // where a value belongs, a title 1 with no column, and an array where a dictionary is expected.
  const std::pair<std::string, std::string> refused[] = {
      // A pasted archive may make only tables and values.
      {TQTableDataPasteboardType, archiveOf(*ns::make<ns::Pasteboard>())},
      {TQTableDataPasteboardType, archiveOf(*Array::with({String::with("not a table")}))},
      {TQTableDataPasteboardType, "garbage"},
      {TQColumnDictionaryPasteboardType, "{A = (1, 2); B = (3);}"},
      {TQColumnDictionaryPasteboardType, "{A = (1, {x = y;});}"},
      {TQColumnDictionaryPasteboardType, "{titles = (A, 1); A = (x);}"},
      {TQColumnDictionaryPasteboardType, "(A, B)"},
  };
  for (const auto& [type, bytes] : refused) {
    EXPECT_THROW(t->pasteboardPasteToRow(*holding(type, bytes), 0), ns::Exception) << bytes;
    EXPECT_EQ(fieldsOf(*t), Strings{"kept"});
  }
  // With a "titles" entry the columns follow it.
  ASSERT_TRUE(t->pasteboardPasteToRow(
      *holding(TQColumnDictionaryPasteboardType, "{titles = (A); A = (x, y); B = (z, w);}"), 0));
  // B is skipped because the titles entry names A alone, and x and y go in at row 0, ahead of the
  // kept row.
  EXPECT_EQ(fieldsOf(*t), (Strings{"x", "y", "kept"}));
}

namespace {

// Notes the rows a plain drag writes, then writes them as any table does.
class WriteRowsSpy : public TQTableData {
  NS_CLASS(WriteRowsSpy)
 public:
  explicit WriteRowsSpy(const Array& titles = *Array::with({})) : TQTableData(titles) {}
  Strings written;
  bool tableViewWriteRowsToPasteboard(ns::TableView* view, Array* rows, Pasteboard* pb) {
    written = strings(*rows);
    return TQTableData::tableViewWriteRowsToPasteboard(view, rows, pb);
  }
};

}  // namespace

// The selector is bound to the spy's own method here, so a call by that name reaches the version
// that notes the rows.
NS_REGISTER_CLASS_WITH(WriteRowsSpy, TQTableData, 0, [](ns::Class& c) {
  NS_OPERATION(c,
               "tableView:writeRows:toPasteboard:", &WriteRowsSpy::tableViewWriteRowsToPasteboard);
})

TEST(TQTableDataPasteboard, APlainDragOfSelectedRowsGoesThroughTheDataSource) {
  auto t = ns::make<WriteRowsSpy>(*texts({"A"}));
  t->fields()->addObjectsFromArray(*texts({"0", "1", "2", "3"}));
  auto view = ns::make<ns::TableView>();
  TQTableDataViewController::tableViewSetHeadersWithTableData(*view, *t);
  view->setDataSource(t.get());
  view->widget()->resize(200, 200);
  view->widget()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->widget()));
  // Rows 1 and 2 are both selected and the press lands on row 2 without a modifier, so the drag
  // should carry the pair and not just the row under the pointer.
  view->selectRowByExtendingSelection(1, false);
  view->selectRowByExtendingSelection(2, true);
  QWidget* viewport = view->widget()->viewport();
  const auto r = view->rectOfRow(2);
  const QPoint from(20, static_cast<int>(r.y + r.height / 2));
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
  for (int dy = 4; dy <= 40; dy += 4) {
    // A move has no button of its own, so the held left button goes in the buttons state. Steps of
    // 4 up to 40 pixels take the pointer past the distance Qt wants before a drag starts.
    QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(0, dy)),
                     viewport->mapToGlobal(QPointF(from + QPoint(0, dy))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
  }
  QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 40));
  EXPECT_EQ(t->written, (Strings{"1", "2"}));
}
