/*
 * Shows columns of delegate-supplied rows in a Qt column view. The columns_ vector is the one
 * record of what is open and selected; BrowserModel only presents it to Qt as a tree, and
 * ColumnView reports the user's moves back to the browser. Each change is made in columns_ first,
 * then showColumns resets the model and puts the view's current row back on the deepest selection.
 * Cells are made on first read, which calls the delegate, and a delegate may change the columns
 * during such a call, so positions are checked again afterwards.
 */
#include "Platform/AppKit/Browser.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QColumnView>
#include <QKeyEvent>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <utility>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/Number.h"

namespace ns {

NS_REGISTER_CLASS_FULL(BrowserCell, "NSBrowserCell", Object, 0, NS_FACTORY(BrowserCell),
                       NS_NO_SETUP)
NS_REGISTER_CLASS_FULL(Browser, "NSBrowser", View, 0, NS_FACTORY(Browser), NS_NO_SETUP)

namespace {

bool isArrowKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// The browser's columns as a tree: an item's internal id is its column, and
// only the row selected in a column has children (the next column's rows).
class BrowserModel : public QAbstractItemModel {
 public:
  explicit BrowserModel(Browser& browser) : browser_(browser) {}

  static int columnOf(const QModelIndex& index) { return static_cast<int>(index.internalId()); }

  QModelIndex index(int row, int column, const QModelIndex& parent) const override {
    // The root stands for column 0's parent, and a row of column 1 is the parent of the rows of
    // column 2. Qt's own column number stays 0 throughout.
    const int c = parent.isValid() ? columnOf(parent) + 1 : 0;
    if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
    return createIndex(row, 0, static_cast<quintptr>(c));
  }
  QModelIndex parent(const QModelIndex& child) const override {
    const int c = child.isValid() ? columnOf(child) : 0;
    if (c == 0) return {};
    // Rows of column c hang below whichever row is selected in column c - 1, so an index carries
    // no parent of its own and the answer follows the current selection.
    const int row = browser_.selectedRowInColumn(c - 1);
    return row < 0 ? QModelIndex() : createIndex(row, 0, static_cast<quintptr>(c - 1));
  }
  int rowCount(const QModelIndex& parent) const override {
    if (!parent.isValid()) return browser_.numberOfRowsInColumn(0);
    const int c = columnOf(parent);
    return browser_.selectedRowInColumn(c) == parent.row() ? browser_.numberOfRowsInColumn(c + 1)
                                                           : 0;
  }
  int columnCount(const QModelIndex&) const override { return 1; }
  bool hasChildren(const QModelIndex& parent) const override {
    if (!parent.isValid()) return browser_.numberOfRowsInColumn(0) > 0;
    // Answered from the cell's leaf flag, not from rowCount: an unselected row that could open a
    // column has no rows yet but must still count as having children. Asking may load the cell
    // through the delegate.
    BrowserCell* cell = browser_.loadedCellAtRowColumn(parent.row(), columnOf(parent));
    return cell && !cell->isLeaf();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::DecorationRole)) return {};
    const int c = columnOf(index);
    BrowserCell* cell = browser_.loadedCellAtRowColumn(index.row(), c);
    if (!cell) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(cell->stringValue());
    Image* image = cell->image();
    if (browser_.selectedRowInColumn(c) == index.row() && cell->alternateImage())
      image = cell->alternateImage();
    return image ? QVariant(image->pixmap()) : QVariant();
  }
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  Browser& browser_;
};

// The Qt view: hands the user's selections to the browser, which shows
// the result once the event is over.
class ColumnView : public QColumnView {
 public:
  ColumnView(Browser& browser, BrowserModel& model) : browser_(&browser) { setModel(&model); }
  void forgetBrowser() { browser_ = nullptr; }
  bool syncing = false;
  // Room for the browser's visible columns side by side.
  QSize sizeHint() const override {
    const QList<int> widths = columnWidths();
    const int column = widths.isEmpty() ? defaultColumnWidth : widths.front();
    // With no widths known, three visible columns and a minimum of 100, this gives 3 * max(256,
    // 100) = 768 plus the frame on both sides.
    const int count = browser_ ? std::max(1, browser_->maxVisibleColumns()) : 1;
    return {
        count * std::max(column, int(browser_ ? browser_->minColumnWidth() : 0)) + 2 * frameWidth(),
        QColumnView::sizeHint().height()};
  }
  static constexpr int defaultColumnWidth = 256;

 protected:
  QAbstractItemView* createColumn(const QModelIndex& rootIndex) override {
    QAbstractItemView* column = QColumnView::createColumn(rootIndex);
    // Uniform sizes let the list measure one row for all of them, so laying out a long column need
    // not load every cell from the delegate.
    if (auto* list = qobject_cast<QListView*>(column)) list->setUniformItemSizes(true);
    if (browser_) column->setMinimumWidth(static_cast<int>(browser_->minColumnWidth()));
    // Key presses go to the column that has the focus, not to this view, so they have to be caught
    // on the column.
    column->installEventFilter(this);
    return column;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && browser_ &&
        isArrowKey(static_cast<QKeyEvent*>(event)->key())) {
      // Swallowing the press here keeps the column from moving its current row at all.
      if (!browser_->acceptsArrowKeys()) return true;
      byKey_ = true;  // the column moves its current row next
    } else if (event->type() == QEvent::KeyRelease) {
      // An arrow key that moves nothing, such as Up on the first row, leaves the flag set;
      // clearing it on release keeps the next click from passing for a key move.
      byKey_ = false;
    }
    return QColumnView::eventFilter(watched, event);
  }
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QColumnView::currentChanged(current, previous);
    // While showColumns restores the current row, syncing keeps that from being taken for a
    // selection by the user.
    if (syncing || !browser_ || !current.isValid()) return;
    const int row = current.row();
    const int column = BrowserModel::columnOf(current);
    const bool byKey = std::exchange(byKey_, false);
    // Selecting resets the model and remakes the columns, which must not happen while Qt is still
    // handling the event in one of them. Row and column are copied as numbers because an index
    // would not survive a reset, and browser_ is tested again because the browser may be gone by
    // then.
    deferAction(this, 0, [this, row, column, byKey] {
      if (browser_) browser_->userSelectsRowInColumn(row, column, byKey);
    });
  }

 private:
  Browser* browser_;
  bool byKey_ = false;
};

}  // namespace

struct Browser::Widget {
  explicit Widget(Browser& browser) : model(browser), view(new ColumnView(browser, model)) {}
  ~Widget() {
    // The view is cut off from the browser before it is deleted, and deleted here, before the
    // model it reads from. It is null already when its window destroyed it first.
    if (view) view->forgetBrowser();
    delete view.data();
  }
  BrowserModel model;
  QPointer<ColumnView> view;
};

Browser::Browser() = default;
Browser::~Browser() = default;

QWidget* Browser::widget() const { return columnView(); }

QColumnView* Browser::columnView() const {
  if (!widget_) {
    // widget_ must be set before showColumns, which returns at once without it.
    widget_ = std::make_unique<Widget>(const_cast<Browser&>(*this));
    const_cast<Browser*>(this)->showColumns();
  }
  return widget_->view.data();
}

bool Browser::sendAction() {
  Object* t = target_.get();
  // The ns:: prefix is needed: the member of the same name hides the free function.
  return t && !action_.empty() && ns::sendAction(t, action_, this);
}

// The width is applied as a column view is created, so columns already on screen keep theirs until
// they are made anew.
void Browser::setMinColumnWidth(double width) { minColumnWidth_ = width < 0 ? 0 : width; }

void Browser::loadColumnZero() {
  columns_.assign(1, Column{});
  fillColumn(0, {});
  showColumns();
}

double Browser::columnWidth(int column) const {
  if (column < 0 || column > lastColumn()) return 0;
  const QList<int> widths = columnView()->columnWidths();
  return column < widths.size() ? widths[column] : 0;
}

int Browser::numberOfRowsInColumn(int column) const {
  if (column < 0 || column > lastColumn()) return 0;
  return static_cast<int>(columns_[static_cast<std::size_t>(column)].cells.size());
}

BrowserCell* Browser::loadedCellAtRowColumn(int row, int column) {
  if (row < 0 || row >= numberOfRowsInColumn(column)) return nullptr;
  auto& cells = columns_[static_cast<std::size_t>(column)].cells;
  if (cells[static_cast<std::size_t>(row)]) return cells[static_cast<std::size_t>(row)].get();
  Ref<BrowserCell> cell = make<BrowserCell>();
  // Stored before the delegate is asked, so that a delegate reading the same row gets this cell
  // instead of starting a second load. The local references keep cell and delegate alive during
  // the call.
  cells[static_cast<std::size_t>(row)] = cell;
  Ref<Object> delegate(delegate_.get());
  if (delegate && delegate->respondsTo("browser:willDisplayCell:atRow:column:"))
    delegate->perform("browser:willDisplayCell:atRow:column:",
                      {Ref<Object>(this), Ref<Object>(cell.get()), Number::withInt(row),
                       Number::withInt(column)});
  // The delegate may have reloaded the column meanwhile.
  const bool kept =
      row < numberOfRowsInColumn(column) &&
      columns_[static_cast<std::size_t>(column)].cells[static_cast<std::size_t>(row)] == cell;
  // The column owns the cell; a cell dropped by a reload would die with the local reference, so
  // null is returned for it.
  return kept ? cell.get() : nullptr;
}

int Browser::selectedRowInColumn(int column) const {
  if (column < 0 || column > lastColumn()) return -1;
  return columns_[static_cast<std::size_t>(column)].selected;
}

int Browser::selectedColumn() const {
  for (int c = lastColumn(); c >= 0; --c)
    if (columns_[static_cast<std::size_t>(c)].selected >= 0) return c;
  return -1;
}

BrowserCell* Browser::selectedCellInColumn(int column) {
  // With no selection the row is -1, which the lookup answers with null.
  return loadedCellAtRowColumn(selectedRowInColumn(column), column);
}

void Browser::selectRowInColumn(int row, int column) {
  if (row < 0 || row >= numberOfRowsInColumn(column)) return;
  columns_[static_cast<std::size_t>(column)].selected = row;
  // Drops the columns to the right before the cell is loaded. With columns 0 to 2 open, selecting
  // in column 0 leaves one entry, and a row that is no leaf then adds column 1.
  columns_.resize(static_cast<std::size_t>(column) + 1);
  BrowserCell* cell = loadedCellAtRowColumn(row, column);
  // Loading the cell may have run delegate code that opened or closed columns, so the next one is
  // added only if this is still the last.
  if (cell && !cell->isLeaf() && lastColumn() == column) {
    columns_.emplace_back();
    fillColumn(column + 1, {});
  }
  showColumns();
}

void Browser::userSelectsRowInColumn(int row, int column, bool byArrowKey) {
  selectRowInColumn(row, column);
  if (!byArrowKey || sendsActionOnArrowKeys_) sendAction();
}

void Browser::reloadColumn(int column) {
  if (column < 0 || column > lastColumn()) return;
  // With selections 2, 5 and -1, reloading column 1 keeps {5, -1}. If the column now has 4 rows,
  // row 5 no longer fits: nothing is selected and column 2 stays closed.
  std::vector<int> previous;
  for (int c = column; c <= lastColumn(); ++c)
    previous.push_back(columns_[static_cast<std::size_t>(c)].selected);
  columns_.resize(static_cast<std::size_t>(column) + 1);
  fillColumn(column, previous);
  showColumns();
}

void Browser::validateVisibleColumns() {
  Ref<Object> d(delegate_.get());
  if (!d || !d->respondsTo("browser:isColumnValid:")) return;
  for (int c = 0; c <= lastColumn(); ++c) {
    Ref<Object> valid =
        d->perform("browser:isColumnValid:", {Ref<Object>(this), Number::withInt(c)});
    auto* n = as<Number>(valid.get());
    // An answer that is not a number counts as invalid.
    if (n && n->boolValue()) continue;
    reloadColumn(c);
    // The reload has already refilled the columns to the right, so one is enough.
    return;
  }
}

// The column must already have its entry in columns_. The function calls itself for each further
// column it opens, passing on the rest of keep; an empty keep selects nothing and ends the chain.
void Browser::fillColumn(int column, std::span<const int> keep) {
  columns_[static_cast<std::size_t>(column)] = Column{};
  Ref<Object> d(delegate_.get());
  int count = 0;
  if (d && d->respondsTo("browser:numberOfRowsInColumn:")) {
    Ref<Object> rows =
        d->perform("browser:numberOfRowsInColumn:", {Ref<Object>(this), Number::withInt(column)});
    auto* n = as<Number>(rows.get());
    // A missing or negative answer makes an empty column.
    count = n ? std::max(0, n->intValue()) : 0;
  }
  if (column > lastColumn()) return;  // the delegate closed it meanwhile
  columns_[static_cast<std::size_t>(column)].cells.resize(static_cast<std::size_t>(count));
  const int row = keep.empty() ? -1 : keep.front();
  if (row < 0 || row >= count) return;
  columns_[static_cast<std::size_t>(column)].selected = row;
  BrowserCell* cell = loadedCellAtRowColumn(row, column);
  if (cell && !cell->isLeaf() && lastColumn() == column) {
    columns_.emplace_back();
    fillColumn(column + 1, keep.subspan(1));
  }
}

// The view shows the columns afresh, its current row the deepest selection.
// The columns are made anew, so the keyboard, when it was in the browser,
// goes to the column of that row rather than to the window's next control.
void Browser::showColumns() {
  if (!widget_ || !widget_->view) return;
  ColumnView& view = *widget_->view;
  BrowserModel& model = widget_->model;
  const QWidget* focus = QApplication::focusWidget();
  // Noted before the reset, which removes the column views and with them the focus.
  const bool hadFocus = focus && (focus == &view || view.isAncestorOf(focus));
  view.syncing = true;
  model.reset();
  QModelIndex parent;
  for (int c = 0; c <= lastColumn(); ++c) {
    const int row = columns_[static_cast<std::size_t>(c)].selected;
    if (row < 0) break;
    // Each index becomes the parent of the next, so the loop walks down the selections and ends
    // with parent on the deepest one, or invalid when there is none.
    parent = model.index(row, 0, parent);
    view.setCurrentIndex(parent);
  }
  view.syncing = false;
  if (!hadFocus) return;
  QWidget* keyed = &view;
  for (auto* column : view.findChildren<QAbstractItemView*>())
    if (parent.isValid() && column->rootIndex() == parent.parent()) keyed = column;
  keyed->setFocus(Qt::OtherFocusReason);
}

}  // namespace ns
