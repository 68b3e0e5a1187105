/*
 * Runs the table controller against live views, the system clipboard and key presses. Selected
 * rows and columns decide what copy and cut take, a selected row decides where paste inserts, and
 * the results are read from the clipboard or the controller's table. Further tests cover how a
 * controller is put together from a view or from its own layout, and the text panel that previews
 * the table's text under edited settings.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include "Frameworks/TQAppKit/TQTableDataViewController.h"
#include "Frameworks/TQAppKit/TQTableViewTextController.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Event.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Frameworks/TQAppKit/TQTableDataTestSupport.h"

using namespace tabletest;
using ns::Pasteboard;
using ns::Ref;
using Strings = std::vector<std::string>;

namespace {

std::string clipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

void setClipboard(const std::string& text) {
  // The type is declared first, since that opens the pasteboard for new contents; this is the same
  // clipboard that clipboardText reads.
  Pasteboard::general().declareTypesOwner({ns::StringPboardType}, nullptr);
  Pasteboard::general().setStringForType(text, ns::StringPboardType);
}

// A controller on its own layout showing a 3 x 3 table.
Ref<TQTableDataViewController> controllerOf3x3() {
  auto t = table({"A", "B", "C"}, {"a0", "b0", "c0", "a1", "b1", "c1", "a2", "b2", "c2"});
  // The local reference ends here, so the tests reach the table through tableData().
  return TQTableDataViewController::controllerWithTableData(t.get());
}

}  // namespace

TEST(TQTableDataViewController, CopiesCutsAndPastesTheSelection) {
  struct Case {
    std::vector<std::int64_t> columns, rows;
    std::string copied;
    Strings afterCut;
  } cases[] = {
      {{},
       {},
       "a0\tb0\tc0\na1\tb1\tc1\na2\tb2\tc2\n",
       {"a0", "b0", "c0", "a1", "b1", "c1", "a2", "b2", "c2"}},
      {{2, 0}, {}, "a0\tc0\na1\tc1\na2\tc2\n", {"b0", "b1", "b2"}},
      {{}, {1}, "a1\tb1\tc1\n", {"a0", "b0", "c0", "a2", "b2", "c2"}},
  };
  for (const auto& c : cases) {
    auto controller = controllerOf3x3();
    auto* view = controller->tableView();
    ASSERT_TRUE(view && controller->window());
    // Each column extends the selection, and picking 2 before 0 still copies a0 before c0.
    for (auto col : c.columns) view->selectColumnByExtendingSelection(col, true);
    for (auto row : c.rows) view->selectRowByExtendingSelection(row, true);
    controller->copy(nullptr);
    EXPECT_EQ(clipboardText(), c.copied);
    // With nothing selected both copy and cut take the whole table, but the cut removes nothing. A
    // column selection drops those columns, leaving b0, b1, b2; a row selection drops the row.
    controller->cut(nullptr);
    EXPECT_EQ(clipboardText(), c.copied);
    EXPECT_EQ(fieldsOf(*controller->tableData()), c.afterCut);
  }

  // Paste inserts before the selected row, appends without one.
  auto controller = controllerOf3x3();
  setClipboard("x\ty\tz\n");
  controller->tableView()->selectRowByExtendingSelection(0, false);
  controller->paste(nullptr);
  controller->tableView()->deselectAll();
  controller->paste(nullptr);
  EXPECT_EQ(strings(*controller->tableData()->getColumn(0)), (Strings{"x", "a0", "a1", "a2", "x"}));
  EXPECT_EQ(controller->tableView()->numberOfRows(), 5);

  // On an empty clipboard the paste after deselectAll beeps once, while the one with row 1
  // selected adds no beep; neither changes the five rows.
  QGuiApplication::clipboard()->clear();
  const auto beeps = ns::beepCount();
  controller->paste(nullptr);
  EXPECT_EQ(ns::beepCount(), beeps + 1);
  controller->tableView()->selectRowByExtendingSelection(1, false);
  controller->paste(nullptr);
  EXPECT_EQ(ns::beepCount(), beeps + 1);
  EXPECT_EQ(controller->tableData()->rowCount(), 5);
}

TEST(TQTableDataViewController, KeysReachTheControllerAndNamesAreUnderlined) {
  auto controller = controllerOf3x3();
  // The copied text now opens with a title line, which the paste below has to read as titles and
  // not as a row.
  controller->tableData()->setTextWithTitles(true);
  auto* view = controller->tableView();
  view->setDelegate(controller.get());
  view->selectRowByExtendingSelection(2, false);
  QTest::keyClick(view->widget(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboardText(), "A\tB\tC\na2\tb2\tc2\n");
  QTest::keyClick(view->widget(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(controller->tableData()->rowCount(), 2);
  view->deselectAll();
  // The row ending in c2 was cut to the clipboard, and pasting without a selection appends it, so
  // the column is whole again.
  QTest::keyClick(view->widget(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(strings(*controller->tableData()->getColumn(2)), (Strings{"c0", "c1", "c2"}));

  view->selectColumnByExtendingSelection(1, false);
  auto pb = Pasteboard::withUniqueName();
  // The underline appears although none was set on the table, and the offered types are the two
  // text ones, not the archive or the column dictionary.
  controller->pasteboardCopyWithNames(pb.get(), nullptr);
  EXPECT_EQ(pb->stringForType(ns::TabularTextPboardType)->str(), "B\n-----\nb0\nb1\nb2\n");
  EXPECT_EQ(pb->types(), (Strings{ns::TabularTextPboardType, ns::StringPboardType}));
  EXPECT_EQ(controller->dragReorderingMask(0), 1u << 17);
}

TEST(TQTableDataViewController, MadeFromAViewTakesItsColumnIdentifiers) {
  auto view = ns::make<ns::TableView>();
  TQTableDataViewController::tableViewSetHeadersWithTitles(*view, *texts({"E", "H", "L"}));
  auto controller = TQTableDataViewController::controllerWithTableView(view.get());
  EXPECT_EQ(titlesOf(*controller->tableData()), (Strings{"E", "H", "L"}));
  EXPECT_EQ(controller->tableData()->rowCount(), 0);
  EXPECT_EQ(view->dataSource(), controller->tableData());
  EXPECT_EQ(view->tableColumns()[1]->headerTitle(), "H");
  EXPECT_TRUE(view->tableColumns()[1]->isEditable());

  // A column without identifier fails the selection's assertion.
  view->addTableColumn(ns::make<ns::TableColumn>().get());
  try {
    TQTableDataViewController::selectedColumnNamesForTableViewAllIfEmpty(*view, true);
    FAIL();
  } catch (const ns::Exception& e) {
    EXPECT_EQ(e.reason(), "Invalid parameter not satisfying: s!=nil");
  }
  EXPECT_TRUE(
      TQTableDataViewController::selectedColumnNamesForTableViewAllIfEmpty(*view, false)->count() ==
      0);

  // Neither view nor table: its own layout's awakening makes the table.
  auto own = TQTableDataViewController::
      controllerWithTableViewTableDataSetHeadersNewTableDataSetDataSource(nullptr, nullptr, false,
                                                                          false, true);
  ASSERT_TRUE(own->tableData() && own->tableView());
  EXPECT_EQ(own->tableView()->dataSource(), own->tableData());
}

TEST(TQTableDataViewController, TheTextPanelShowsTheSampleWithItsSettings) {
  auto controller = controllerOf3x3();
  controller->tableView()->selectColumnByExtendingSelection(0, false);
  controller->showTableViewTextController(nullptr);
  auto* text = controller->tableViewTextController();
  ASSERT_TRUE(text && text->window());
  const auto& o = text->outlets();
  EXPECT_EQ(o.sampleTextViewInfoTextField->text().toStdString(),
            "Pasting to Text will look like this:");
  // The sample shows cells numbered by row and column, not the table's contents.
  EXPECT_EQ(o.sampleTextView->toPlainText().toStdString().substr(0, 12), "1,1\t1,2\t1,3\n");

  o.textWithTitlesSwitch->setChecked(true);
  o.textWithUnderlineSwitch->setChecked(true);
  o.textWithUnderlineTextField->setText("~");
  o.fieldSeparatorTextView->setPlainText("");  // empty: the old one stays
  o.recordSeparatorTextView->clear();
  QTest::keyClick(o.recordSeparatorTextView, Qt::Key_Tab);  // typed, not a focus change
  EXPECT_EQ(o.recordSeparatorTextView->toPlainText().toStdString(), "\t");
  o.recordSeparatorTextView->setPlainText(";");
  // OK switches from the sample to the table's real text. Column A alone is selected, so no field
  // separator appears in it.
  text->okPressed(nullptr);
  EXPECT_EQ(o.sampleTextViewInfoTextField->text().toStdString(),
            "Text representation of the table:");
  EXPECT_EQ(o.sampleTextView->toPlainText().toStdString(), "A;~;a0;a1;a2;");

  // Shown again: the edited settings stay and the sample is shown.
  controller->showTableViewTextController(nullptr);
  // Here the three columns show that the field separator is still a tab, although its box was
  // emptied.
  EXPECT_EQ(o.sampleTextView->toPlainText().toStdString().substr(0, 12), "A\tB\tC;~\t~\t~;");
  // The panel's edits have not reached the table, which still writes tabs, newlines and no titles.
  EXPECT_EQ(controller->tableData()->tableText().substr(0, 9), "a0\tb0\tc0\n");

  text->revertPressed(nullptr);
  EXPECT_FALSE(o.textWithTitlesSwitch->isChecked());
  EXPECT_EQ(o.recordSeparatorTextView->toPlainText().toStdString(), "\n");
  // One name carries the .nib extension and the other does not; both must be found.
  EXPECT_TRUE(ns::NibRegistry::bundleHoldsNib("Ombrino", "TQTableDataView.nib"));
  EXPECT_TRUE(ns::NibRegistry::bundleHoldsNib("Ombrino", "TQTableViewTextController"));
}
