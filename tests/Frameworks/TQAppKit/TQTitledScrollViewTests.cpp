#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include "Frameworks/TQAppKit/StickyNXImage.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Frameworks/TQAppKit/TqView.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Frameworks/TQAppKit/TQTableDataTestSupport.h"

using ns::Matrix;
using ns::Ref;

namespace {

class ScrollRecorder : public ns::Object {
  NS_CLASS(ScrollRecorder)
 public:
  int told = 0;
  void scrollViewReflectScrolledClipView(TQTitledScrollView*, ns::ClipView*) { ++told; }
};

}  // namespace

NS_REGISTER_CLASS_WITH(ScrollRecorder, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(
      c, "scrollView:reflectScrolledClipView:", &ScrollRecorder::scrollViewReflectScrolledClipView);
})

namespace {

// Column titles 20 points right of the content's left edge, row titles to
// its left, five by five cells.
class TitledScrollView : public ::testing::Test {
 protected:
  void SetUp() override {
    superview.resize(500, 400);
    view->widget()->setParent(&superview);
    view->setFrame({40, 30, 200, 150});
    view->setDocumentView(content.get());
    content->sizeToCells();
    columnTitles->widget()->setParent(&superview);
    columnTitles->setFrame({60, 0, 100, 30});
    rowTitles->widget()->setParent(&superview);
    rowTitles->setFrame({0, 30, 40, 100});
    view->setHorizontalTitleView(columnTitles.get());
    view->setVerticalTitleView(rowTitles.get());
    view->setReflectScrolledClipViewDelegate(recorder.get());
    view->awakeFromNib();
    superview.show();
  }

  ns::ScrollView* wrapper(ns::View* v) const { return ns::as<ns::ScrollView>(v); }

  QWidget superview;
  Ref<TQTitledScrollView> view = ns::make<TQTitledScrollView>();
  Ref<Matrix> content = ns::make<Matrix>(5, 5, Matrix::CellKind::TextField);
  Ref<Matrix> columnTitles = ns::make<Matrix>(1, 5, Matrix::CellKind::TextField);
  Ref<Matrix> rowTitles = ns::make<Matrix>(5, 1, Matrix::CellKind::TextField);
  Ref<ScrollRecorder> recorder = ns::make<ScrollRecorder>();
};

}  // namespace

TEST_F(TitledScrollView, TitleViewsAreWrappedToTheFarEdge) {
  auto* columns = wrapper(view->horizontalTitleView());
  auto* rows = wrapper(view->verticalTitleView());
  ASSERT_TRUE(columns && rows);
  EXPECT_EQ(columns->documentView(), columnTitles.get());
  EXPECT_EQ(columns->frame(), (ns::Rect{60, 0, 180, 30}));
  EXPECT_EQ(rows->frame(), (ns::Rect{0, 30, 40, 150}));
  view->awakeFromNib();  // once only: wrappers stay
  EXPECT_EQ(wrapper(view->horizontalTitleView()), columns);

  TQTitledScrollView::setSizesTitleScrollViews(false);
  auto plain = ns::make<Matrix>(1, 1, Matrix::CellKind::TextField);
  plain->widget()->setParent(&superview);
  plain->setFrame({60, 0, 100, 30});
  EXPECT_EQ(view->scrollableWrapperForView(*plain)->frame(), (ns::Rect{60, 0, 100, 30}));
  TQTitledScrollView::setSizesTitleScrollViews(true);
}

TEST_F(TitledScrollView, TitlesSetTheColumnsOfTitlesAndContent) {
  content->cellAtRowColumn(2, 1)->setStringValue("kept");
  view->setHorizontalTitles(tabletest::texts({"x", "y", "z"}).get());
  EXPECT_EQ(columnTitles->numberOfColumns(), 3);
  EXPECT_EQ(content->numberOfColumns(), 3);
  EXPECT_EQ(columnTitles->cellAtRowColumn(0, 2)->stringValue(), "z");
  EXPECT_EQ(content->cellAtRowColumn(0, 2)->stringValue(), "");
  EXPECT_EQ(content->cellAtRowColumn(2, 1)->stringValue(), "kept");

  view->setHorizontalTitlesVerticalTitles(
      tabletest::texts({"1", "2", "3", "4", "5", "6", "7"}).get(), tabletest::texts({"r"}).get());
  EXPECT_EQ(columnTitles->numberOfColumns(), 7);
  EXPECT_EQ(content->numberOfColumns(), 7);
  EXPECT_EQ(columnTitles->cellAtRowColumn(0, 6)->stringValue(), "7");
  EXPECT_EQ(rowTitles->numberOfRows(), 1);
  EXPECT_EQ(content->numberOfRows(), 1);
  EXPECT_EQ(content->cellAtRowColumn(0, 0)->stringValue(), "");
  view->setHorizontalTitles(nullptr);
  EXPECT_EQ(content->numberOfColumns(), 7);
}

TEST_F(TitledScrollView, ScrollingTheContentScrollsTheColumnTitlesAlong) {
  view->setHorizontalTitles(tabletest::texts({"1", "2", "3", "4", "5", "6", "7"}).get());
  ASSERT_GT(content->frame().width, 300);
  auto* columns = wrapper(view->horizontalTitleView());
  auto* rows = wrapper(view->verticalTitleView());
  const auto rowsBefore = rows->documentVisibleRect();
  const int told = recorder->told;
  view->contentView().scrollToPoint({40, 0});
  EXPECT_EQ(view->documentVisibleRect().x, 40);
  EXPECT_EQ(columns->documentVisibleRect().x, 40);
  EXPECT_EQ(rows->documentVisibleRect().x, rowsBefore.x);
  EXPECT_GT(recorder->told, told);

  EXPECT_EQ(tqTitledScrollView(*content), view.get());
  auto loose = ns::make<Matrix>(1, 1, Matrix::CellKind::CheckBox);
  for (const Matrix* outside : {columnTitles.get(), loose.get()}) {
    try {
      tqTitledScrollView(*outside);
      FAIL();
    } catch (const ns::Exception& e) {
      EXPECT_EQ(
          e.reason(),
          "Invalid parameter not satisfying: [view isKindOfClass:[TQTitledScrollView class]]");
    }
  }
}

// Row titles 0 wide: a matrix beside another one's row titles has none.
TEST(TitledMatrix, ItsViewsFillTheAreaAfterAnySizeItPassedThrough) {
  for (int titles : {60, 0}) {
    auto table = ns::make<ns::Dictionary>();
    ns::NibLoading nib("TitledMatrix", *table);
    QWidget area;
    Ref<Matrix> matrix = addTitledMatrix(area, nib, 2, 3, Matrix::CellKind::TextField,
                                         {.cell = {50, 20}, .rowTitleWidth = titles});
    TQTitledScrollView* view = tqTitledScrollView(*matrix);
    area.resize(400, 300);
    area.show();
    const double top = 20 + Matrix::cellSpacing;
    // A hidden page may be 0x0 for a while.
    for (QSize size : {QSize(0, 0), QSize(400, 300), QSize(10, 10), QSize(500, 200)}) {
      area.resize(size);
      QApplication::processEvents();
    }
    EXPECT_EQ(view->frame(), (ns::Rect{double(titles), top, 500.0 - titles, 200 - top}));
    EXPECT_EQ(view->horizontalTitleView()->frame(),
              (ns::Rect{double(titles), 0, 500.0 - titles, 20}));
    if (titles == 0) {
      EXPECT_EQ(view->verticalTitleView(), nullptr);
      continue;
    }
    EXPECT_EQ(view->verticalTitleView()->frame(), (ns::Rect{0, top, 60, 200 - top}));
    for (QLineEdit* cell : view->verticalTitleView()->widget()->findChildren<QLineEdit*>())
      EXPECT_EQ(cell->width(), titles - Matrix::cellSpacing);
  }
}

TEST(SmallViews, OldMessagesAreIgnoredAndStickyImagesStayUntilFreed) {
  auto view = ns::make<TqView>();
  view->setFrame({1, 2, 30, 40});
  view->perform("sizeBy::", {ns::Number::withDouble(5), ns::Number::withDouble(5)});
  view->perform("moveBy::", {ns::Number::withDouble(5), ns::Number::withDouble(5)});
  EXPECT_EQ(view->frame(), (ns::Rect{1, 2, 30, 40}));

  ns::Weak<StickyNXImage> gone;
  {
    Ref<StickyNXImage> image = StickyNXImage::alloc();
    gone = image.get();
  }
  ASSERT_TRUE(gone);  // released by its user, kept by the list
  Ref<StickyNXImage> holder(gone.get());
  const auto count = StickyNXImage::myInstances().count();
  holder->reallyFree();
  EXPECT_EQ(StickyNXImage::myInstances().count(), count - 1);
  EXPECT_TRUE(gone);  // its holder still has it
  holder = nullptr;
  EXPECT_FALSE(gone);
  EXPECT_TRUE(ns::as<StickyNXImage>(ns::Class::named("StickyNXImage")->instantiate().get()));
}
