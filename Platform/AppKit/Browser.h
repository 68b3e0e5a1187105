#pragma once
// A column browser (NSBrowser): columns of rows filled by its delegate,
// asked by name ("browser:numberOfRowsInColumn:",
// "browser:willDisplayCell:atRow:column:", "browser:isColumnValid:"). A
// selected row that is no leaf opens the next column. Revalidation reloads
// each visible column the delegate calls invalid.

#include <string>
#include <vector>

#include "Platform/Foundation/Class.h"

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

 private:
  std::string text_;
  bool leaf_ = false;
  bool loaded_ = false;
};

class Browser : public Object {
  NS_CLASS(Browser)
 public:
  Object* delegate() const { return delegate_.get(); }
  void setDelegate(Object* delegate) { delegate_ = delegate; }

  // Fills column 0 afresh.
  void loadColumnZero();
  // -1 when nothing is selected there.
  int selectedRowInColumn(int column) const;
  // Selects the row and opens the next column when it is no leaf.
  void selectRowInColumn(int row, int column);
  int lastColumn() const { return static_cast<int>(columns_.size()) - 1; }
  const std::vector<Ref<BrowserCell>>& cellsOfColumn(int column) const;
  void validateVisibleColumns();

 private:
  struct Column {
    std::vector<Ref<BrowserCell>> cells;
    int selected = -1;
  };
  void reloadColumn(int column);

  Weak<Object> delegate_;
  std::vector<Column> columns_;
};

}  // namespace ns
