/*
 * Puts a document view's widget into a QScrollArea and keeps the rulers lined up with its
 * viewport. A change in either scroll bar repaints the rulers and then calls
 * reflectScrolledClipView, so the wheel, the bars and scrollToPoint share one path. A resize of
 * the area and the ruler setters end in tile(), which reserves margins and places the rulers in
 * them. The clip view stores no geometry but reads the area through its scroll view on each call.
 * Qt may delete the area with a parent widget; area_ is then null, which is why the methods test
 * it.
 */
#include "Platform/AppKit/ScrollView.h"

#include <QScrollBar>

namespace ns {

NS_REGISTER_CLASS_FULL(ScrollView, "NSScrollView", View, 0, NS_FACTORY(ScrollView), NS_NO_SETUP)
NS_REGISTER_CLASS_FULL(ClipView, "NSClipView", Object, 0, NS_FACTORY(ClipView), NS_NO_SETUP)

namespace {

// The area knows its scroll view, so a view can find the one around it.
class ScrollArea : public QScrollArea {
 public:
  explicit ScrollArea(ScrollView& owner) : owner_(owner) {
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
  }
  ScrollView& owner() const { return owner_; }
  void setMargins(int left, int top) { setViewportMargins(left, top, 0, 0); }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    // tile() reads the viewport's geometry, so the base class handles the resize first.
    QScrollArea::resizeEvent(e);
    owner_.tile();
  }

 private:
  ScrollView& owner_;
};

}  // namespace

Rect ClipView::documentRect() const {
  QScrollArea* a = scrollView_ ? scrollView_->scrollArea() : nullptr;
  if (!a || !a->widget()) return {};
  return {0, 0, static_cast<double>(a->widget()->width()),
          static_cast<double>(a->widget()->height())};
}

Rect ClipView::documentVisibleRect() const {
  QScrollArea* a = scrollView_ ? scrollView_->scrollArea() : nullptr;
  if (!a) return {};
  return {static_cast<double>(a->horizontalScrollBar()->value()),
          static_cast<double>(a->verticalScrollBar()->value()),
          static_cast<double>(a->viewport()->width()),
          static_cast<double>(a->viewport()->height())};
}

void ClipView::scrollToPoint(Point p) {
  QScrollArea* a = scrollView_ ? scrollView_->scrollArea() : nullptr;
  if (!a) return;
  // The fraction is cut and Qt keeps the value in the bar's range: with a maximum of 900, x =
  // 950.7 becomes 950 and ends at 900.
  a->horizontalScrollBar()->setValue(static_cast<int>(p.x));
  a->verticalScrollBar()->setValue(static_cast<int>(p.y));
}

ScrollView::ScrollView() : area_(new ScrollArea(*this)), clip_(make<ClipView>(this)) {
  // valueChanged comes only when the value differs, so scrolling to the place already shown tells
  // nobody, while a scrollToPoint that changes both x and y reports twice, once for each bar.
  for (QScrollBar* bar : {area_->horizontalScrollBar(), area_->verticalScrollBar()})
    QObject::connect(bar, &QScrollBar::valueChanged, area_.data(), [this] {
      for (RulerView* r : {horizontalRuler_.get(), verticalRuler_.get()})
        if (r) r->setNeedsDisplay();
      reflectScrolledClipView(*clip_);
    });
}

// The area calls back into the scroll view, so it goes with it.
ScrollView::~ScrollView() {
  if (area_ && area_->widget()) (void)area_->takeWidget();  // the document goes with its own object
  delete area_.data();
}

QWidget* ScrollView::widget() const { return area_.data(); }

void ScrollView::setDocumentView(View* view) {
  if (!area_) return;
  // setWidget() deletes the widget it replaces, so the old document's widget is taken out first,
  // and before document_ lets go of the old view.
  if (area_->widget()) (void)area_->takeWidget();
  document_ = view;
  if (view && view->widget()) {
    view->widget()->move(0, 0);
    area_->setWidget(view->widget());
  }
  for (RulerView* r : {horizontalRuler_.get(), verticalRuler_.get()})
    if (r) r->setClientView(view);
}

bool ScrollView::hasVerticalScroller() const {
  // Tells whether the bar is allowed, not whether it shows: with ScrollBarAsNeeded it stays hidden
  // while the document fits.
  return area_ && area_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

bool ScrollView::hasHorizontalScroller() const {
  return area_ && area_->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

Ref<RulerView>& ScrollView::rulerFor(RulerView::Orientation o) {
  Ref<RulerView>& r = o == RulerView::Orientation::Horizontal ? horizontalRuler_ : verticalRuler_;
  if (!r && area_) {
    r = make<RulerView>(this, o);
    r->widget()->setParent(area_.data());
    r->setClientView(document_.get());
  }
  return r;
}

void ScrollView::setHasHorizontalRuler(bool on) {
  // Turning the ruler off only hides it through tile(); the object stays with its settings for the
  // next time.
  hasHorizontalRuler_ = on;
  if (on) rulerFor(RulerView::Orientation::Horizontal);
  tile();
}

void ScrollView::setHasVerticalRuler(bool on) {
  hasVerticalRuler_ = on;
  if (on) rulerFor(RulerView::Orientation::Vertical);
  tile();
}

void ScrollView::setRulersVisible(bool on) {
  rulersVisible_ = on;
  tile();
}

void ScrollView::tile() {
  auto* area = static_cast<ScrollArea*>(area_.data());
  if (!area) return;
  const bool top = rulersVisible_ && hasHorizontalRuler_ && horizontalRuler_;
  const bool left = rulersVisible_ && hasVerticalRuler_ && verticalRuler_;
  const int t = static_cast<int>(RulerView::thickness);
  // The margins come first because they move the viewport read next. With both rulers at thickness
  // 18 the viewport starts at (18, 18), so the top ruler lies at (18, 0) and the left one at (0,
  // 18).
  area->setMargins(left ? t : 0, top ? t : 0);
  const QRect port = area->viewport()->geometry();
  if (horizontalRuler_) {
    horizontalRuler_->widget()->setVisible(top);
    horizontalRuler_->setFrame(
        {double(port.x()), double(port.y() - t), double(port.width()), double(t)});
  }
  if (verticalRuler_) {
    verticalRuler_->widget()->setVisible(left);
    verticalRuler_->setFrame(
        {double(port.x() - t), double(port.y()), double(t), double(port.height())});
  }
}

void ScrollView::setHasVerticalScroller(bool on) {
  if (area_) area_->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ScrollView::setHasHorizontalScroller(bool on) {
  if (area_)
    area_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ScrollView::setDrawsBackground(bool on) {
  if (!area_) return;
  area_->setAutoFillBackground(on);
  area_->viewport()->setAutoFillBackground(on);
}

ScrollView* ScrollView::enclosingScrollView(const View& view) {
  QWidget* w = view.widget();
  QWidget* clip = w ? w->parentWidget() : nullptr;
  // QScrollArea makes the viewport the parent of its document widget, so the area is two steps up.
  // A view nested deeper in the document gives null, as does a plain QScrollArea.
  auto* area = dynamic_cast<ScrollArea*>(clip ? clip->parentWidget() : nullptr);
  return area ? &area->owner() : nullptr;
}

}  // namespace ns
