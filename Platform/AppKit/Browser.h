#pragma once
// A column browser (NSBrowser) on a QColumnView: columns of rows filled by
// its delegate, asked by name ("browser:numberOfRowsInColumn:" when a column
// opens, "browser:willDisplayCell:atRow:column:" once for each row the first
// time it is shown or read, "browser:isColumnValid:" when revalidating). A
// selected row that is no leaf opens the next column; a selection made by
// the user (click or arrow key) sends the action to the target.

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/View.h"

class QColumnView;

namespace ns {

class BrowserCell : public Object {
  NS_CLASS(BrowserCell)
 public:
  const std::string& stringValue() const { return text_; }
  void setStringValue(const std::string& text) { text_ = text; }
  bool isLeaf() const { return leaf_; }
  void setLeaf(bool leaf) { leaf_ = leaf; }
  bool isLoaded() const { return loaded_; }
  void setLoaded(bool loaded) { loaded_ = loaded; }
  // Retained: what the row shows stays alive while the cell does.
  Object* representedObject() const { return represented_.get(); }
  void setRepresentedObject(Object* object) { represented_ = object; }
  // The image, and the one shown while the row is selected; either may be none.
  Image* image() const { return image_.get(); }
  void setImage(Image* image) { image_ = image; }
  Image* alternateImage() const { return alternate_.get(); }
  void setAlternateImage(Image* image) { alternate_ = image; }

 private:
  std::string text_;
  bool leaf_ = false;
  bool loaded_ = false;
  Ref<Object> represented_;
  Ref<Image> image_;
  Ref<Image> alternate_;
};

class Browser : public View {
  NS_CLASS(Browser)
 public:
  Browser();
  ~Browser() override;

  // Made on first use; it goes with the browser, even from a window.
  QWidget* widget() const override;
  QColumnView* columnView() const;

  // Neither is retained.
  Object* delegate() const { return delegate_.get(); }
  void setDelegate(Object* delegate) { delegate_ = delegate; }
  Object* target() const { return target_.get(); }
  void setTarget(Object* target) { target_ = target; }
  const std::string& action() const { return action_; }
  void setAction(std::string selector) { action_ = std::move(selector); }
  // Sends the action to the target through the action funnel.
  bool sendAction();

  void setAcceptsArrowKeys(bool accepts) { acceptsArrowKeys_ = accepts; }
  bool acceptsArrowKeys() const { return acceptsArrowKeys_; }
  void setSendsActionOnArrowKeys(bool sends) { sendsActionOnArrowKeys_ = sends; }
  bool sendsActionOnArrowKeys() const { return sendsActionOnArrowKeys_; }
  void setMinColumnWidth(double width);
  double minColumnWidth() const { return minColumnWidth_; }
  // How many columns the browser's widget asks room for side by side.
  void setMaxVisibleColumns(int count) { maxVisibleColumns_ = count; }
  int maxVisibleColumns() const { return maxVisibleColumns_; }

  // Opens column 0 afresh.
  void loadColumnZero();
  int lastColumn() const { return static_cast<int>(columns_.size()) - 1; }
  // The width of an open column's view, 0 for any other.
  double columnWidth(int column) const;
  // The rows of an open column, 0 for any other.
  int numberOfRowsInColumn(int column) const;
  // The cell of a row, filled by the delegate the first time; null outside.
  BrowserCell* loadedCellAtRowColumn(int row, int column);
  // -1 when nothing is selected there.
  int selectedRowInColumn(int column) const;
  // The rightmost column with a selection, -1 for none.
  int selectedColumn() const;
  BrowserCell* selectedCellInColumn(int column);
  BrowserCell* selectedCell() { return selectedCellInColumn(selectedColumn()); }
  // Selects the row, closes the columns right of it and opens the next one
  // when the row is no leaf. An outside row or column changes nothing.
  void selectRowInColumn(int row, int column);
  // What the user does: the selection, then the action when it is sent.
  void userSelectsRowInColumn(int row, int column, bool byArrowKey = false);
  // Asks the rows of the column and those right of it again, keeping each
  // column's selection while it still fits.
  void reloadColumn(int column);
  // Reloads from the first visible column the delegate calls invalid.
  void validateVisibleColumns();

 private:
  struct Column {
    std::vector<Ref<BrowserCell>> cells;  // null until shown or read
    int selected = -1;
  };
  struct Widget;
  // Fills the column; keep holds the rows to select again from it rightwards.
  void fillColumn(int column, std::span<const int> keep);
  void showColumns();

  Weak<Object> delegate_;
  Weak<Object> target_;
  std::string action_;
  bool acceptsArrowKeys_ = true;
  bool sendsActionOnArrowKeys_ = true;
  double minColumnWidth_ = 100;
  int maxVisibleColumns_ = 3;
  std::vector<Column> columns_;
  mutable std::unique_ptr<Widget> widget_;
};

}  // namespace ns
