/*
 * Keeps a scrolling cell matrix and its title matrices lined up, in scroll position and in number
 * of rows and columns. addTitledMatrix makes the matrices, frames them, hands the titles to the
 * scroll view and then calls awakeFromNib, which swaps each title for a scroll view around it.
 * From then on scrolling reaches the titles through reflectScrolledClipView, and a resize of the
 * area reaches all frames through TitledMatrixPlacer. Following the scroll and setting title texts
 * both need that swap, and pass over a bare title matrix.
 */
#include "Frameworks/TQAppKit/TQTitledScrollView.h"

#include <QEvent>
#include <QFormLayout>
#include <QLayout>
#include <QStyle>
#include <QWidget>
#include <algorithm>

#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(TQTitledScrollView, ns::ScrollView, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setHorizontalTitleView:", &TQTitledScrollView::setHorizontalTitleView);
  NS_OPERATION(c, "setVerticalTitleView:", &TQTitledScrollView::setVerticalTitleView);
  NS_OPERATION(c, "setReflectScrolledClipViewDelegate:",
               &TQTitledScrollView::setReflectScrolledClipViewDelegate);
})

namespace {
// Shared by the whole program and read only while a wrapper is made, so a change leaves existing
// wrappers as they are.
bool sizesTitles = true;
}

void TQTitledScrollView::setSizesTitleScrollViews(bool on) { sizesTitles = on; }
bool TQTitledScrollView::sizesTitleScrollViews() { return sizesTitles; }

void TQTitledScrollView::awakeFromNib() {
  // A title that is already a scroll view stays, so a second call wraps nothing twice. The field
  // is overwritten last, because scrollableWrapperForView tells the titles apart by comparing with
  // it.
  for (ns::Ref<ns::View>* field : {&horizontalTitleView_, &verticalTitleView_})
    if (*field && !ns::as<ns::ScrollView>(field->get())) *field = scrollableWrapperForView(**field);
}

ns::Ref<ns::ScrollView> TQTitledScrollView::scrollableWrapperForView(ns::View& v) {
  ns::Rect f = v.frame();
  if (sizesTitles) {
    // Moves the wrapper's far edge to this view's own. With this view at x 60 and 300 wide, a
    // column title at x 40 gets 300 - (40 - 60) = 320, so both end at 360.
    const ns::Rect s = frame();
    if (&v == horizontalTitleView_.get()) f.width = s.width - (f.x - s.x);
    if (&v == verticalTitleView_.get()) f.height = s.height - (f.y - s.y);
  }
  auto w = ns::make<ns::ScrollView>();
  w->setFrame(f);
  w->setDrawsBackground(false);
  w->setHasVerticalScroller(false);
  w->setHasHorizontalScroller(false);
  QWidget* vw = v.widget();
  w->widget()->setSizePolicy(vw->sizePolicy());
  vw->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The wrapper takes the title's place under the same parent. replaceWidget hands back the old
  // layout item, which the caller must delete. Qt's setParent moves a widget to 0, 0 and hides it,
  // hence the second setFrame and the show.
  if (QWidget* superview = vw->parentWidget()) {
    w->widget()->setParent(superview);
    if (QLayout* layout = superview->layout()) delete layout->replaceWidget(vw, w->widget());
    w->setFrame(f);
    w->widget()->show();
  }
  vw->move(0, 0);
  w->setDocumentView(&v);
  v.setNeedsDisplay();
  w->setNeedsDisplay();
  if (QWidget* superview = w->widget()->parentWidget()) superview->update();
  return w;
}

void TQTitledScrollView::reflectScrolledClipView(ns::ClipView& c) {
  ns::ScrollView::reflectScrolledClipView(c);
  const ns::Rect d = c.documentRect();
  const ns::Rect v = c.documentVisibleRect();
  // Content scrolled 120 past its document's left edge puts the column titles 120 past theirs, and
  // their vertical position is kept.
  if (auto* h = ns::as<ns::ScrollView>(horizontalTitleView_.get())) {
    const double x = h->documentView() ? h->documentView()->frame().x : 0;
    h->contentView().scrollToPoint({x + v.x - d.x, h->documentVisibleRect().y});
  }
  if (auto* t = ns::as<ns::ScrollView>(verticalTitleView_.get())) {
    const double y = t->documentView() ? t->documentView()->frame().y : 0;
    t->contentView().scrollToPoint({t->documentVisibleRect().x, y + v.y - d.y});
  }
  if (ns::Object* d = delegate_.get())
    d->perform("scrollView:reflectScrolledClipView:",
               {ns::Ref<ns::Object>(this), ns::Ref<ns::Object>(&c)});
}

void TQTitledScrollView::setTitlesHorizontalIsContent(const ns::Array* titles, bool h, bool k) {
  ns::ScrollView* target =
      k ? this : ns::as<ns::ScrollView>((h ? horizontalTitleView_ : verticalTitleView_).get());
  // Null titles, a title not yet wrapped or a document that is not a matrix change nothing; an
  // empty array removes every column or row.
  if (!target || !titles) return;
  auto* matrix = ns::as<ns::Matrix>(target->documentView());
  if (!matrix) return;
  const auto n = static_cast<std::int64_t>(titles->count());
  const std::int64_t k0 = h ? matrix->numberOfColumns() : matrix->numberOfRows();
  // Surplus goes from the end, so the remaining indexes stay valid: 5 columns and 3 titles remove
  // column 4, then 3. With 2 columns and 4 titles the next loop adds one at i = 2 and one at i =
  // 3.
  for (std::int64_t i = k0 - 1; i >= n; --i) h ? matrix->removeColumn(i) : matrix->removeRow(i);
  for (std::int64_t i = 0; i < n; ++i) {
    if (i >= k0) h ? matrix->addColumn() : matrix->addRow();
    if (!k)
      if (ns::Cell* cell = h ? matrix->cellAtRowColumn(0, i) : matrix->cellAtRowColumn(i, 0))
        cell->setStringValue(titles->items()[static_cast<std::size_t>(i)]->description());
  }
  matrix->sizeToCells();
}

void TQTitledScrollView::setHorizontalTitles(const ns::Array* titles) {
  setTitlesHorizontalIsContent(titles, true, false);
  setTitlesHorizontalIsContent(titles, true, true);
}

void TQTitledScrollView::setVerticalTitles(const ns::Array* titles) {
  setTitlesHorizontalIsContent(titles, false, false);
  setTitlesHorizontalIsContent(titles, false, true);
}

void TQTitledScrollView::setHorizontalTitlesVerticalTitles(const ns::Array* horizontal,
                                                           const ns::Array* vertical) {
  setHorizontalTitles(horizontal);
  setVerticalTitles(vertical);
}

TQTitledScrollView* tqTitledScrollView(const ns::Matrix& matrix) {
  auto* view = ns::as<TQTitledScrollView>(ns::ScrollView::enclosingScrollView(matrix));
  if (!view) ns::failParameterAssertion("[view isKindOfClass:[TQTitledScrollView class]]");
  return view;
}

namespace {

// Titles show their texts and take no typing.
void makeTitles(ns::Matrix& titles, QSize cell) {
  titles.setCellSize(cell);
  titles.setEditable(false);
  titles.setBordered(false);
  titles.widget()->setStyleSheet("QLineEdit { background: transparent; }");
}

// Places a titled matrix's content and title views from its area's size
// on every resize. Placing from the size rather than by the change keeps
// them whole after the area passed through a smaller size (a hidden page
// may be 0x0), which would clip a frame the change then only moves.
class TitledMatrixPlacer : public QObject {
 public:
  // As a child of the area the placer is destroyed with it; the view may go earlier, so it is held
  // weakly.
  TitledMatrixPlacer(QWidget& area, TQTitledScrollView& view, QPoint content, int titleHeight)
      : QObject(&area), area_(area), view_(&view), content_(content), titleHeight_(titleHeight) {
    area.installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) place();
    return false;
  }
  void place() {
    TQTitledScrollView* view = view_.get();
    if (!view) return;
    const double x = content_.x(), y = content_.y();
    // An area smaller than the content's offset gives 0, not a negative size. With content at 60,
    // 26 in an area of 400 x 200, the content gets 340 x 174, the column titles the same 340 and
    // the row titles the same 174.
    const double width = std::max(0, area_.width() - content_.x());
    const double height = std::max(0, area_.height() - content_.y());
    view->setFrame({x, y, width, height});
    if (ns::View* titles = view->horizontalTitleView())
      titles->setFrame({x, 0, width, double(titleHeight_)});
    if (ns::View* titles = view->verticalTitleView()) titles->setFrame({0, y, x, height});
  }

 private:
  QWidget& area_;
  ns::Weak<TQTitledScrollView> view_;
  QPoint content_;
  int titleHeight_;
};

}  // namespace

ns::Ref<ns::Matrix> addTitledMatrix(QWidget& area, ns::NibLoading& nib, std::int64_t rows,
                                    std::int64_t columns, ns::Matrix::CellKind kind,
                                    const TitledMatrixShape& shape) {
  using Kind = ns::Matrix::CellKind;
  constexpr int spacing = ns::Matrix::cellSpacing;
  auto view = ns::make<TQTitledScrollView>();
  auto matrix = ns::make<ns::Matrix>(rows, columns, kind);
  auto columnTitles = ns::make<ns::Matrix>(1, columns, Kind::TextField);
  // Without room for row titles there are none, rather than titles 0 wide.
  ns::Ref<ns::Matrix> rowTitles;
  if (shape.rowTitleWidth > spacing) rowTitles = ns::make<ns::Matrix>(rows, 1, Kind::TextField);
  matrix->setCellSize(shape.cell);
  makeTitles(*columnTitles, shape.cell);
  if (rowTitles) makeTitles(*rowTitles, {shape.rowTitleWidth - spacing, shape.cell.height()});

  // The content shows every cell when it may; else it scrolls, and its
  // scroll bars take room of their own.
  const double x = rowTitles ? shape.rowTitleWidth : 0, y = shape.cell.height() + spacing;
  const QSize whole = matrix->widget()->sizeHint();
  const int bar = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Room for the titles comes off the largest size first: 760 with row titles of 60 leaves at most
  // 700 for the content. A cut width brings a horizontal scroll bar, which needs extra height, and
  // a cut height needs extra width.
  int width = std::min(whole.width(), shape.largest.width() - int(x));
  int height = std::min(whole.height(), shape.largest.height() - int(y));
  if (width < whole.width()) height += bar;
  if (height < whole.height()) width += bar;
  area.setMinimumSize(int(x) + width, int(y) + height);
  area.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

  view->widget()->setParent(&area);
  view->setFrame({x, y, double(width), double(height)});
  view->setDocumentView(matrix.get());
  columnTitles->widget()->setParent(&area);
  columnTitles->setFrame({x, 0, double(width), double(shape.cell.height())});
  view->setHorizontalTitleView(columnTitles.get());
  if (rowTitles) {
    rowTitles->widget()->setParent(&area);
    rowTitles->setFrame({0, y, x, double(height)});
    view->setVerticalTitleView(rowTitles.get());
  }
  // Must follow the frames and titles set above: each wrapper copies its title's frame and
  // measures it against this view's.
  view->awakeFromNib();
  new TitledMatrixPlacer(area, *view, {int(x), int(y)}, shape.cell.height());
  // The view's title fields now hold the wrappers, so the title matrices are handed over on their
  // own.
  nib.addTopLevelObject(view.get());
  nib.addTopLevelObject(columnTitles.get());
  if (rowTitles) nib.addTopLevelObject(rowTitles.get());
  return matrix;
}

ns::Ref<ns::Matrix> addTitledMatrixRow(QFormLayout& form, const QString& label, ns::NibLoading& nib,
                                       const ns::Array& rowTitles, const ns::Array& columnTitles,
                                       ns::Matrix::CellKind kind, const TitledMatrixShape& shape) {
  auto* area = new QWidget;
  ns::Ref<ns::Matrix> matrix = addTitledMatrix(*area, nib, std::int64_t(rowTitles.count()),
                                               std::int64_t(columnTitles.count()), kind, shape);
  // The matrices already have these counts, so no column or row is added or removed and only the
  // title texts are filled in.
  tqTitledScrollView(*matrix)->setHorizontalTitlesVerticalTitles(&columnTitles, &rowTitles);
  form.addRow(label, area);
  return matrix;
}
