/*
 * Checks a browser whose columns are filled on demand by a delegate, first on its own and then
 * through its Qt column view. The delegate gives row counts and fills cells, and counts both kinds
 * of request, so the tests can tell how much was really asked. Selecting a row decides which
 * columns are open to its right. Each test sets the delegate before it loads column zero. The view
 * test also needs a running application, since a choice made in the view reaches the browser only
 * through the event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColumnView>
#include <QTest>

#include "Platform/AppKit/Browser.h"
#include "Platform/Foundation/Binding.h"

using namespace ns;

namespace {

// Column c holds rows() rows; row r of any column is a leaf when r is odd.
// Counts what it is asked.
class CountingDelegate : public Object {
  NS_CLASS(CountingDelegate)
 public:
  int rows = 4;
  int countsAsked = 0;
  std::vector<std::pair<int, int>> shown;
  // Columns from this index on are reported invalid. The default lies beyond every column the
  // tests open, so all are valid until a test lowers it.
  int invalidFrom = 1000;
  int actions = 0;

  int browserNumberOfRowsInColumn(Browser*, int) {
    ++countsAsked;
    return rows;
  }
  void browserWillDisplayCellAtRowColumn(Browser*, BrowserCell* cell, int row, int column) {
    shown.emplace_back(row, column);
    cell->setStringValue(std::to_string(column) + ":" + std::to_string(row));
    cell->setLeaf(row % 2 == 1);
    // Only row 0 gets an image, which the view test looks for through the decoration role.
    if (row == 0) cell->setImage(make<Image>(Size{8, 8}));
    cell->setLoaded(true);
  }
  bool browserIsColumnValid(Browser*, int column) { return column < invalidFrom; }
  void selected(Object*) { ++actions; }
};

}  // namespace

NS_REGISTER_CLASS_WITH(CountingDelegate, Object, 0, [](Class& c) {
  NS_OPERATION(c, "browser:numberOfRowsInColumn:", &CountingDelegate::browserNumberOfRowsInColumn);
  NS_OPERATION(c, "browser:willDisplayCell:atRow:column:",
               &CountingDelegate::browserWillDisplayCellAtRowColumn);
  NS_OPERATION(c, "browser:isColumnValid:", &CountingDelegate::browserIsColumnValid);
  NS_OPERATION(c, "selected:", &CountingDelegate::selected);
})

TEST(Browser, ColumnsFollowTheSelectionAndAskOnlyForTheRowsRead) {
  auto delegate = make<CountingDelegate>();
  auto browser = make<Browser>();
  browser->setDelegate(delegate.get());
  browser->loadColumnZero();
  EXPECT_EQ(browser->numberOfRowsInColumn(0), 4);
  // Loading a column asks for its row count but fills no cell.
  EXPECT_TRUE(delegate->shown.empty());
  EXPECT_EQ(browser->selectedColumn(), -1);

  EXPECT_EQ(browser->loadedCellAtRowColumn(2, 0)->stringValue(), "0:2");
  EXPECT_EQ(browser->loadedCellAtRowColumn(2, 0)->stringValue(), "0:2");
  // The second read was served from the cell already filled, so the delegate was asked once.
  EXPECT_EQ(delegate->shown.size(), 1u);
  // Rows run from 0 to 3 and column 1 is not open yet; both reads give null.
  EXPECT_EQ(browser->loadedCellAtRowColumn(4, 0), nullptr);
  EXPECT_EQ(browser->loadedCellAtRowColumn(0, 1), nullptr);

  // A row that is no leaf opens the next column; a leaf closes it.
  browser->selectRowInColumn(2, 0);
  EXPECT_EQ(browser->lastColumn(), 1);
  browser->selectRowInColumn(0, 1);
  EXPECT_EQ(browser->lastColumn(), 2);
  EXPECT_EQ(browser->selectedColumn(), 1);
  EXPECT_EQ(browser->selectedCell()->stringValue(), "1:0");
  // Row 1 is odd and so a leaf: choosing it in column 0 closes columns 1 and 2 together.
  browser->selectRowInColumn(1, 0);
  EXPECT_EQ(browser->lastColumn(), 0);
  browser->selectRowInColumn(9, 0);  // outside: nothing changes
  EXPECT_EQ(browser->selectedRowInColumn(0), 1);
}

TEST(Browser, ReloadingKeepsASelectionThatStillFitsAndValidationStartsAtTheFirstInvalid) {
  auto delegate = make<CountingDelegate>();
  auto browser = make<Browser>();
  browser->setDelegate(delegate.get());
  browser->loadColumnZero();
  browser->selectRowInColumn(2, 0);
  browser->selectRowInColumn(0, 1);
  // Opening the columns has already asked for counts, so the checks below compare against this
  // number.
  const int counts = delegate->countsAsked;

  browser->validateVisibleColumns();  // all valid
  EXPECT_EQ(delegate->countsAsked, counts);

  delegate->invalidFrom = 1;
  browser->validateVisibleColumns();  // columns 1 and 2 come again, selection kept
  // Column 0 stays valid, as 0 < 1, and is not asked again; columns 1 and 2 cost one count each.
  EXPECT_EQ(delegate->countsAsked, counts + 2);
  EXPECT_EQ(browser->selectedRowInColumn(1), 0);
  EXPECT_EQ(browser->lastColumn(), 2);

  delegate->rows = 2;
  browser->reloadColumn(0);  // row 2 is gone: the columns right of it close
  // Only rows 0 and 1 are left, so the selected row 2 no longer fits and the selection becomes -1.
  EXPECT_EQ(browser->selectedRowInColumn(0), -1);
  EXPECT_EQ(browser->lastColumn(), 0);
}

TEST(Browser, TheUsersSelectionSendsTheActionUnlessByArrowKeyWhenNotWanted) {
  auto delegate = make<CountingDelegate>();
  auto browser = make<Browser>();
  browser->setDelegate(delegate.get());
  browser->setTarget(delegate.get());
  browser->setAction("selected:");
  browser->loadColumnZero();
  browser->selectRowInColumn(0, 0);
  // Selecting from code sends no action; only the user's selections below do.
  EXPECT_EQ(delegate->actions, 0);
  browser->userSelectsRowInColumn(2, 0);
  // The third argument says the selection came from an arrow key. Such selections send the action
  // until that is switched off.
  browser->userSelectsRowInColumn(0, 0, true);
  EXPECT_EQ(delegate->actions, 2);
  browser->setSendsActionOnArrowKeys(false);
  browser->userSelectsRowInColumn(2, 0, true);
  EXPECT_EQ(delegate->actions, 2);
  // Without the action the selection still moves.
  EXPECT_EQ(browser->selectedRowInColumn(0), 2);
}

TEST(Browser, TheColumnViewShowsTheColumnsAndAsksOnlyForTheRowsItShows) {
  ASSERT_NE(QApplication::instance(), nullptr);  // the program's, made before every test
  auto delegate = make<CountingDelegate>();
  delegate->rows = 10000;
  auto browser = make<Browser>();
  browser->setDelegate(delegate.get());
  browser->setTarget(delegate.get());
  browser->setAction("selected:");
  browser->loadColumnZero();
  browser->selectRowInColumn(0, 0);

  QColumnView* view = browser->columnView();
  view->resize(600, 300);
  view->show();
  // Grabbing renders the view, which makes it read the rows it shows.
  view->grab();
  QApplication::processEvents();
  EXPECT_GT(delegate->shown.size(), 1u);
  // A loose bound: the view may read more rows than are visible, but must stay far below the 10000
  // there are.
  EXPECT_LT(delegate->shown.size(), 400u);

  QAbstractItemModel* model = view->model();
  const QModelIndex first = model->index(0, 0);
  EXPECT_EQ(model->data(first).toString().toStdString(), "0:0");
  EXPECT_FALSE(model->data(first, Qt::DecorationRole).isNull());
  // Row 0 is selected and no leaf, so its column is open and reports its rows.
  EXPECT_EQ(model->rowCount(first), 10000);
  EXPECT_EQ(model->rowCount(model->index(2, 0)), 0);  // not selected: no column

  // Choosing a row in the view selects it in the browser once the event is over.
  view->setCurrentIndex(model->index(3, 0));
  // The browser still has the old row, because the view's choice is passed on later, from the
  // event loop.
  EXPECT_EQ(browser->selectedRowInColumn(0), 0);
  QTest::qWait(1);
  QApplication::processEvents();
  EXPECT_EQ(browser->selectedRowInColumn(0), 3);
  EXPECT_EQ(browser->lastColumn(), 0);
  // Just the choice made in the view counts; the earlier selectRowInColumn sent nothing.
  EXPECT_EQ(delegate->actions, 1);
  browser = nullptr;  // the view goes with its browser
}
