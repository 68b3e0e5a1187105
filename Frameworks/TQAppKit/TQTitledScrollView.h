#pragma once
// A scroll view whose content is a matrix of cells, with a matrix of column
// titles above it and one of row titles beside it. When awakened, each title
// matrix is wrapped in a scroll view of its own, without scrollers, that
// follows the content: the column titles its horizontal scrolling, the row
// titles its vertical scrolling. Setting n titles gives the title matrix and
// the content n columns (or rows); content cells keep their values.

#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/ScrollView.h"
#include "Platform/Foundation/Array.h"

namespace ns {
class NibLoading;
}

class TQTitledScrollView : public ns::ScrollView {
  NS_CLASS(TQTitledScrollView)
 public:
  TQTitledScrollView() = default;

  // Whether the wrappers reach the far edge of the titled scroll view.
  static void setSizesTitleScrollViews(bool on);
  static bool sizesTitleScrollViews();

  // Layout outlets: the title matrices, then their wrappers.
  ns::View* horizontalTitleView() const { return horizontalTitleView_.get(); }
  void setHorizontalTitleView(ns::View* v) { horizontalTitleView_ = v; }
  ns::View* verticalTitleView() const { return verticalTitleView_.get(); }
  void setVerticalTitleView(ns::View* v) { verticalTitleView_ = v; }
  ns::Object* reflectScrolledClipViewDelegate() const { return delegate_.get(); }
  void setReflectScrolledClipViewDelegate(ns::Object* d) { delegate_ = d; }

  void awakeFromNib();
  ns::Ref<ns::ScrollView> scrollableWrapperForView(ns::View& view);
  void reflectScrolledClipView(ns::ClipView& clip) override;

  void setTitlesHorizontalIsContent(const ns::Array* titles, bool horizontal, bool isContent);
  void setHorizontalTitles(const ns::Array* titles);
  void setVerticalTitles(const ns::Array* titles);
  void setHorizontalTitlesVerticalTitles(const ns::Array* horizontal, const ns::Array* vertical);

 private:
  ns::Ref<ns::View> horizontalTitleView_;
  ns::Ref<ns::View> verticalTitleView_;
  ns::Weak<ns::Object> delegate_;
};

// The NSMatrix(TQTitledScrollView) group: the titled scroll view two levels
// above the matrix; anything else there is a programming error.
TQTitledScrollView* tqTitledScrollView(const ns::Matrix& matrix);

// A layout's titled matrix of rows x columns cells in area: the content at
// the frame, its column titles above it from y 0 and its row titles beside
// it from x 0. The views live as long as what loaded the layout.
ns::Ref<ns::Matrix> addTitledMatrix(QWidget& area, ns::NibLoading& nib, const ns::Rect& content,
                                    std::int64_t rows, std::int64_t columns,
                                    ns::Matrix::CellKind kind = ns::Matrix::CellKind::TextField);
