#include "Platform/AppKit/Browser.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Number.h"

namespace ns {

NS_REGISTER_CLASS(BrowserCell, Object, 0)
NS_REGISTER_CLASS(Browser, Object, 0)

namespace {
const std::vector<Ref<BrowserCell>> noCells;
}

void Browser::loadColumnZero() {
  columns_.assign(1, Column{});
  reloadColumn(0);
}

int Browser::selectedRowInColumn(int column) const {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return -1;
  return columns_[static_cast<std::size_t>(column)].selected;
}

void Browser::selectRowInColumn(int row, int column) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  Column& col = columns_[static_cast<std::size_t>(column)];
  if (row < 0 || row >= static_cast<int>(col.cells.size())) return;
  col.selected = row;
  columns_.resize(static_cast<std::size_t>(column) + 1);
  if (!columns_.back().cells[static_cast<std::size_t>(row)]->isLeaf()) {
    columns_.emplace_back();
    reloadColumn(column + 1);
  }
}

const std::vector<Ref<BrowserCell>>& Browser::cellsOfColumn(int column) const {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return noCells;
  return columns_[static_cast<std::size_t>(column)].cells;
}

void Browser::validateVisibleColumns() {
  Object* d = delegate_.get();
  if (!d || !d->respondsTo("browser:isColumnValid:")) return;
  for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
    Ref<Object> valid =
        d->perform("browser:isColumnValid:", {Ref<Object>(this), Number::withInt(c)});
    auto* n = as<Number>(valid.get());
    if (n && n->boolValue()) continue;
    columns_.resize(static_cast<std::size_t>(c) + 1);
    reloadColumn(c);
    return;
  }
}

void Browser::reloadColumn(int column) {
  Column& col = columns_[static_cast<std::size_t>(column)];
  const int previous = col.selected;
  col = Column{};
  Object* d = delegate_.get();
  if (!d || !d->respondsTo("browser:numberOfRowsInColumn:")) return;
  Ref<Object> rows =
      d->perform("browser:numberOfRowsInColumn:", {Ref<Object>(this), Number::withInt(column)});
  auto* n = as<Number>(rows.get());
  const int count = n ? n->intValue() : 0;
  for (int r = 0; r < count; ++r) {
    auto cell = make<BrowserCell>();
    columns_[static_cast<std::size_t>(column)].cells.push_back(cell);
    if (d->respondsTo("browser:willDisplayCell:atRow:column:"))
      d->perform("browser:willDisplayCell:atRow:column:",
                 {Ref<Object>(this), Ref<Object>(cell.get()), Number::withInt(r),
                  Number::withInt(column)});
  }
  if (previous >= 0 && previous < count) selectRowInColumn(previous, column);
}

}  // namespace ns
