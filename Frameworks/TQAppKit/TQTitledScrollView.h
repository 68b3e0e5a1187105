#pragma once
// A scroll view whose content is a matrix of cells, with a matrix of column
// titles above it and one of row titles beside it. When awakened, each title
// matrix is wrapped in a scroll view of its own, without scrollers, that
// follows the content: the column titles its horizontal scrolling, the row
// titles its vertical scrolling. Setting n titles gives the title matrix and
// the content n columns (or rows); content cells keep their values.

#include <QSize>
#include <QString>

#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/ScrollView.h"
#include "Platform/Foundation/Array.h"

class QFormLayout;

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

// How a layout's titled matrix is laid out: its cells and the titles' take
// one size, so that the titles line up with their columns and rows.
struct TitledMatrixShape {
  QSize cell{52, 24};
  int rowTitleWidth = 60;  // cellSpacing or less: no row titles
  // The area shows every cell up to this size; beyond it the content scrolls.
  QSize largest{760, 360};
};

// A layout's titled matrix of rows x columns cells in area: the column
// titles along the top, the row titles down the left, the content beside
// and below them. The area's least size shows the whole matrix (within
// the shape's largest), and the content and its titles grow with the area.
// The titles cannot be edited. The views live as long as what loaded the
// layout.
ns::Ref<ns::Matrix> addTitledMatrix(QWidget& area, ns::NibLoading& nib, std::int64_t rows,
                                    std::int64_t columns,
                                    ns::Matrix::CellKind kind = ns::Matrix::CellKind::TextField,
                                    const TitledMatrixShape& shape = {});
// A titled matrix of as many rows and columns as titles, in an area of its
// own that the form shows under the label.
ns::Ref<ns::Matrix> addTitledMatrixRow(QFormLayout& form, const QString& label, ns::NibLoading& nib,
                                       const ns::Array& rowTitles, const ns::Array& columnTitles,
                                       ns::Matrix::CellKind kind = ns::Matrix::CellKind::TextField,
                                       const TitledMatrixShape& shape = {});
