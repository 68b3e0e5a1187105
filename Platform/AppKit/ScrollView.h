#pragma once
// A scroll view (NSScrollView) on a QScrollArea: a document view seen through
// a clip view. The clip view tells the document and visible rectangles in the
// document's coordinates and scrolls to a point; every scroll, by the user or
// by the program, reaches reflectScrolledClipView. Rulers along the top and
// left edges measure the document view (or the client a ruler is given) and
// follow the scrolling.

#include <QPointer>
#include <QScrollArea>

#include "Platform/AppKit/RulerView.h"
#include "Platform/AppKit/View.h"

namespace ns {

class ScrollView;

class ClipView : public Object {
  NS_CLASS(ClipView)
 public:
  explicit ClipView(ScrollView* scrollView = nullptr) : scrollView_(scrollView) {}
  ScrollView* scrollView() const { return scrollView_; }
  Rect documentRect() const;
  Rect documentVisibleRect() const;
  void scrollToPoint(Point p);

 private:
  ScrollView* scrollView_;  // its owner
};

class ScrollView : public View {
  NS_CLASS(ScrollView)
 public:
  ScrollView();
  ~ScrollView() override;

  QWidget* widget() const override;
  QScrollArea* scrollArea() const { return area_.data(); }
  ClipView& contentView() const { return *clip_; }
  View* documentView() const { return document_.get(); }
  // The scroll view keeps the view and shows its widget.
  void setDocumentView(View* view);
  Rect documentVisibleRect() const { return clip_->documentVisibleRect(); }

  void setHasVerticalScroller(bool on);
  void setHasHorizontalScroller(bool on);
  bool hasVerticalScroller() const;
  bool hasHorizontalScroller() const;
  void setDrawsBackground(bool on);

  // A ruler is made the first time the scroll view is to have it and kept.
  void setHasHorizontalRuler(bool on);
  void setHasVerticalRuler(bool on);
  bool hasHorizontalRuler() const { return hasHorizontalRuler_; }
  bool hasVerticalRuler() const { return hasVerticalRuler_; }
  void setRulersVisible(bool on);
  bool rulersVisible() const { return rulersVisible_; }
  // Null until the scroll view had the ruler.
  RulerView* horizontalRulerView() const { return horizontalRuler_.get(); }
  RulerView* verticalRulerView() const { return verticalRuler_.get(); }
  // Places the rulers shown along the viewport.
  void tile();

  virtual void reflectScrolledClipView(ClipView& clip) {}

  // The scroll view whose clip view holds the view's widget, if any.
  static ScrollView* enclosingScrollView(const View& view);

 private:
  Ref<RulerView>& rulerFor(RulerView::Orientation o);

  QPointer<QScrollArea> area_;
  Ref<ClipView> clip_;
  Ref<View> document_;
  Ref<RulerView> horizontalRuler_, verticalRuler_;
  bool hasHorizontalRuler_ = false, hasVerticalRuler_ = false, rulersVisible_ = false;
};

}  // namespace ns
