/*
 * Drives row dragging in a table view with synthetic mouse events and hand-made drop infos, then
 * checks what the delegate was told, which row is selected and what the data holds. The fixture
 * joins a shown table of thirty rows to a delegate that records each question and deposit. A press
 * must be held for a while before a move turns it into a drag, and a finished row drag ends in a
 * deposit report while the data stays as it was. Only dropped text changes the data. Row drops
 * also depend on the application's drag pasteboard, so tests that build their own drop infos copy
 * a row there first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "Frameworks/TQAppKit/TQDraggableTableView.h"
#include "Frameworks/TQAppKit/TQTableDataViewController.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Frameworks/TQAppKit/TQTableDataTestSupport.h"

using namespace tabletest;
using ns::Ref;
using Strings = std::vector<std::string>;

namespace {

// A moving-rows delegate that records what it is asked.
class RowMoveRecorder : public ns::Object {
  NS_CLASS(RowMoveRecorder)
 public:
  std::uint32_t mask = ns::ShiftKeyMask;
  std::vector<std::pair<int, int>> deposits;
  std::vector<int> willMove;
  // Answers from the field at the time of asking, so a test can change the required keys between
  // two drags.
  std::uint32_t dragReorderingMask(std::int32_t) const { return mask; }
  bool tableViewDidDepositRowAt(ns::TableView*, std::int32_t from, std::int32_t to) {
    deposits.emplace_back(from, to);
    return true;
  }
  bool tableViewDraggingRowOverRow(ns::TableView*, std::int32_t, std::int32_t) { return true; }
  bool tableViewRowWillMove(ns::TableView*, std::int32_t row) {
    willMove.push_back(row);
    return true;
  }
};

// The same answers from a class that does not declare the interface.
class NonConformingRecorder : public RowMoveRecorder {
  NS_CLASS(NonConformingRecorder)
};

// Both classes bind the same operations and so answer the same selectors. What sets them apart is
// the protocol, which only RowMoveRecorder declares. NonConformingRecorder is registered directly
// under ns::Object, so it does not inherit that declaration although it derives from
// RowMoveRecorder in C++.
void bindMoves(ns::Class& c) {
  NS_OPERATION(c, "dragReorderingMask:", &RowMoveRecorder::dragReorderingMask);
  NS_OPERATION(c, "tableView:didDepositRow:at:", &RowMoveRecorder::tableViewDidDepositRowAt);
  NS_OPERATION(c, "tableView:draggingRow:overRow:", &RowMoveRecorder::tableViewDraggingRowOverRow);
  NS_OPERATION(c, "tableView:rowWillMove:", &RowMoveRecorder::tableViewRowWillMove);
}

}  // namespace

NS_REGISTER_CLASS_WITH(RowMoveRecorder, ns::Object, 0, [](ns::Class& c) {
  c.addProtocol(SDMovingRowsProtocol);
  bindMoves(c);
})
NS_REGISTER_CLASS_WITH(NonConformingRecorder, ns::Object, 0, bindMoves)

namespace {

// Thirty rows in a view that shows about eight of them.
class RowDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> fields;
    // Row r holds "a" and "b" followed by r, so a cell's text tells which row it started in.
    for (int r = 0; r < 30; ++r)
      fields.insert(fields.end(), {"a" + std::to_string(r), "b" + std::to_string(r)});
    data = table({"A", "B"}, fields);
    view = ns::make<TQDraggableTableView>();
    TQTableDataViewController::tableViewSetHeadersWithTableData(*view, *data);
    view->setDataSource(data.get());
    view->setDelegate(recorder.get());
    view->widget()->resize(240, 8 * static_cast<int>(view->rowHeight()) + 30);
    view->widget()->show();
    // The window has to be on screen before the tests rely on its geometry. A fatal failure here
    // in SetUp makes gtest skip the test body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->widget()));
  }

  QWidget* viewport() const { return view->widget()->viewport(); }
  // The viewport point over a row's middle.
  QPoint atRow(int row) const {
    // rectOfRow answers in the table's coordinates, so the scrolled distance is taken off. With
    // the view scrolled down by ten rows of height h, the middle of row 12 lies at 12.5h - 10h =
    // 2.5h. A row scrolled out of sight gives a point outside the viewport.
    const auto r = view->rectOfRow(row);
    const auto v = view->visibleRect();
    return QPoint(20, static_cast<int>(r.y + r.height / 2 - v.y));
  }
  void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    // Qt reports the buttons still held after the event, so a release of the only button carries
    // none.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton, held,
                  keys);
    // sendEvent delivers synchronously, so the effects can be checked as soon as mouse() returns.
    QApplication::sendEvent(viewport(), &e);
  }
  // A press held beyond the wait, then moved and released.
  void drag(int from, QPoint to, Qt::KeyboardModifiers keys = Qt::ShiftModifier) {
    mouse(QEvent::MouseButtonPress, atRow(from), keys);
    // qWait keeps the event loop running, so timers fire while the button is held.
    QTest::qWait(150);
    mouse(QEvent::MouseMove, to, keys);
    mouse(QEvent::MouseButtonRelease, to, keys);
  }

  Ref<TQTableData> data;
  Ref<TQDraggableTableView> view;
  Ref<RowMoveRecorder> recorder = ns::make<RowMoveRecorder>();
};

}  // namespace

TEST_F(RowDrag, AClickSelectsAndAHeldShiftPressDrags) {
  view->setConstrainedMove(true);
  // With no key required, only the quick release keeps this press from becoming a drag.
  recorder->mask = 0;
  mouse(QEvent::MouseButtonPress, atRow(2));
  mouse(QEvent::MouseButtonRelease, atRow(2));
  recorder->mask = ns::ShiftKeyMask;
  EXPECT_EQ(view->selectedRows(), (std::vector<std::int64_t>{2}));
  EXPECT_TRUE(recorder->willMove.empty());

  drag(2, atRow(5));
  EXPECT_EQ(recorder->deposits, (std::vector<std::pair<int, int>>{{2, 5}}));
  // The selection follows the drop to row 5 even though the data keeps its order.
  EXPECT_EQ(view->selectedRows(), (std::vector<std::int64_t>{5}));
  EXPECT_EQ(strings(*data->getColumn(0))[2], "a2");  // the view moves no data

  // Refused before the drag starts: no Shift, Control needed, a delegate
  // that does not declare the interface; a drop on the dragged row.
  drag(1, atRow(6), Qt::NoModifier);
  // The next drag carries Shift alone, so the missing Control key is what refuses it.
  view->setNeedsControlKey(true);
  drag(1, atRow(6));
  view->setNeedsControlKey(false);
  drag(3, atRow(3));
  auto stranger = ns::make<NonConformingRecorder>();
  view->setDelegate(stranger.get());
  drag(1, atRow(6));
  // The stranger keeps lists of its own, so its refusal shows in its empty willMove. The recorder
  // still holds just the first deposit, from 2 to 5.
  EXPECT_TRUE(stranger->willMove.empty());
  EXPECT_EQ(recorder->deposits.size(), 1u);

  // A mask of 0 needs no key.
  view->setDelegate(recorder.get());
  recorder->mask = 0;
  drag(4, atRow(0), Qt::NoModifier);
  EXPECT_EQ(recorder->deposits.back(), (std::pair<int, int>{4, 0}));
}

TEST_F(RowDrag, AConstrainedDragHeldBeyondTheEdgeKeepsScrolling) {
  view->setConstrainedMove(true);
  auto* bar = view->widget()->verticalScrollBar();
  mouse(QEvent::MouseButtonPress, atRow(1), Qt::ShiftModifier);
  QTest::qWait(150);
  // Forty pixels below the viewport's lower edge, where a held drag must keep the table scrolling.
  const QPoint below(20, viewport()->height() + 40);
  mouse(QEvent::MouseMove, below, Qt::ShiftModifier);
  ASSERT_TRUE(view->isAutoScrolling());
  const int first = bar->value();
  QTest::qWait(350);  // no movement: the periodic events go on scrolling
  EXPECT_GT(bar->value(), first);
  const auto b = view->bounds();
  // The mouse is outside the view, yet the image of the dragged row has to stay within its bounds.
  EXPECT_TRUE(b.containsRect(view->draggedRowRect()));
  ASSERT_TRUE(view->tableCache() && view->rowCache());
  EXPECT_EQ(view->rowCache()->size(), view->rectOfRow(1).size());

  mouse(QEvent::MouseMove, QPoint(20, viewport()->height() / 2), Qt::ShiftModifier);
  EXPECT_FALSE(view->isAutoScrolling());
  const int stopped = bar->value();
  QTest::qWait(250);
  EXPECT_EQ(bar->value(), stopped);
  mouse(QEvent::MouseButtonRelease, QPoint(20, viewport()->height() / 2), Qt::ShiftModifier);
  ASSERT_EQ(recorder->deposits.size(), 1u);
  // Only about eight rows were visible at the start, so a target past 8 shows that the drop row is
  // worked out from the scrolled position.
  EXPECT_GT(recorder->deposits[0].second, 8);
}

TEST_F(RowDrag, DropsOfTheRowTypeComeOnlyFromThisView) {
  auto& pb = ns::Pasteboard::drag();
  ASSERT_TRUE(view->copyRowToPasteboard(3, pb));
  // The pasteboard carries the row number as text.
  EXPECT_EQ(pb.stringForType(SDTableViewPrivatePBoardType)->str(), "3");
  EXPECT_EQ(ns::make<SDTableView>()->draggingSourceOperationMaskForLocal(false), 7u);
  EXPECT_EQ(view->draggingSourceOperationMaskForLocal(false), ns::DragOperationCopy);
  EXPECT_EQ(view->draggingSourceOperationMaskForLocal(true), ns::DragOperationEvery);

  recorder->mask = 0;
  drag(3, atRow(3), Qt::NoModifier);  // unconstrained: the drag is refused at once here
  EXPECT_EQ(view->draggedRow(), 3);
  // The delegate was asked about row 3 before the drag was refused, so the question is recorded
  // without a deposit.
  EXPECT_EQ(recorder->willMove, std::vector<int>{3});
  EXPECT_TRUE(recorder->deposits.empty());
  // The refused row image slides back, then goes.
  const auto slides = [] {
    // Counts the visible top-level widgets that carry the slide image's name; each match adds 1.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      n += w->objectName() == "slideBack" && w->isVisible();
    return n;
  };
  EXPECT_EQ(slides(), 1);
  QTest::qWait(400);
  EXPECT_EQ(slides(), 0);

  const auto at = [&](int row) {
    // Drop infos take points in the table's coordinates, whereas atRow gives viewport points.
    return view->convertPointFromViewport({20, static_cast<double>(atRow(row).y())});
  };
  view->copyRowToPasteboard(3, pb);
  auto other = ns::make<SDTableView>();
  // In order: a drag from another table, one without a source, a drop on the dragged row itself,
  // and a drop far down the view at 10,000.
  const std::pair<ns::Object*, ns::Point> refused[] = {
      {other.get(), at(6)}, {nullptr, at(6)}, {view.get(), at(3)}, {view.get(), {20, 10'000}}};
  for (const auto& [source, point] : refused) {
    auto info = ns::make<ns::DraggingInfo>(point, source);
    // Foreign sources must be turned away on entering. For the view's own drags only the drop
    // itself is checked.
    if (source != view.get()) {
      EXPECT_EQ(view->draggingEntered(*info), ns::DragOperationNone);
    }
    EXPECT_FALSE(view->performDragOperation(*info));
  }
  EXPECT_TRUE(recorder->deposits.empty());
  auto mine = ns::make<ns::DraggingInfo>(at(6), view.get());
  EXPECT_EQ(view->draggingEntered(*mine), ns::DragOperationGeneric);
  EXPECT_TRUE(view->performDragOperation(*mine));
  EXPECT_EQ(recorder->deposits, (std::vector<std::pair<int, int>>{{3, 6}}));
}

TEST_F(RowDrag, DraggingNearTheEdgesScrollsByARow) {
  auto* bar = view->widget()->verticalScrollBar();
  // Starting at row 10 leaves room to scroll both ways.
  bar->setValue(static_cast<int>(view->rectOfRow(10).y));
  ns::Pasteboard::drag();
  view->copyRowToPasteboard(12, ns::Pasteboard::drag());
  const auto v = view->visibleRect();
  const double h = view->rowHeight();
  struct Case {
    ns::Point at;
    int scrolled;  // by rows
  } cases[] = {
      {{20, v.y + h / 8}, -1}, {{20, v.maxY() - h / 8}, +1}, {{20, v.y + v.height / 2}, 0}};
  for (const auto& c : cases) {
    // Every case starts from the same scroll position, because its point was worked out from v.
    bar->setValue(static_cast<int>(v.y));
    auto info = ns::make<ns::DraggingInfo>(c.at, view.get());
    EXPECT_EQ(view->draggingUpdated(*info), ns::DragOperationGeneric);
    EXPECT_EQ(bar->value() - static_cast<int>(v.y), c.scrolled * static_cast<int>(h));
  }
  // The bar is back at row 10 after the last case. A drag over the very top of the table brings it
  // all the way to 0, not just up by one row.
  auto first = ns::make<ns::DraggingInfo>(ns::Point{20, 1}, view.get());
  view->draggingUpdated(*first);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(RowDrag, TextDroppedOnTheViewIsPastedAtTheDropRow) {
  QMimeData text;
  // One line with two fields, matching columns A and B.
  text.setData("text/tab-separated-values", "x\ty\n");
  const auto drop = [&](QPoint at) {
    QDragEnterEvent enter(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &enter);
    QDropEvent e(QPointF(at), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &e);
    // Both events must be accepted: Qt offers a drop only to a widget that took the drag on
    // entering.
    return enter.isAccepted() && e.isAccepted();
  };
  EXPECT_TRUE(drop(atRow(1)));
  EXPECT_EQ(strings(*data->getColumn(0))[1], "x");
  EXPECT_TRUE(drop(QPoint(20, viewport()->height() - 1)));
  // Thirty rows plus one for each of the two drops makes 32, so dropped text is inserted and does
  // not overwrite the row under it.
  EXPECT_EQ(data->rowCount(), 32);

  // A view read from a layout takes no text.
  auto fromLayout = ns::make<TQDraggableTableView>(true);
  EXPECT_EQ(fromLayout->registeredDraggedTypes(), Strings{SDTableViewPrivatePBoardType});
}

TEST(TQTableDataViewControllerRows, ADroppedRowLeavesTheTableAndSelectsTheDropRow) {
  auto t = table({"A"}, {"0", "1", "2", "3"});
  auto view = ns::make<SDTableView>();
  auto controller = TQTableDataViewController::
      controllerWithTableViewTableDataSetHeadersNewTableDataSetDataSource(view.get(), t.get(), true,
                                                                          false, true);
  view->setDelegate(controller.get());
  EXPECT_TRUE(view->startRowEndedAt(0, 2));
  // A drop row of -1 is refused and leaves the selection on row 2, as checked below.
  EXPECT_FALSE(view->startRowEndedAt(1, -1));
  EXPECT_EQ(fieldsOf(*t), (Strings{"0", "1", "2", "3"}));
  EXPECT_EQ(view->selectedRows(), (std::vector<std::int64_t>{2}));
}
