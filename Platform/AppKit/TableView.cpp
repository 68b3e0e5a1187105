/*
 * Shows a data source's rows in a QTableView and turns Qt's events into calls on the view. The
 * model stores no cells: counts, values and edits are messages to the data source, so after its
 * rows change reloadData() must run for Qt to ask again. Mouse events pass through the view's
 * mouse methods, which hand them back to Qt's own handling. The selection is held twice, in Impl's
 * sets, from which the view answers, and in Qt's selection model, which draws it; the mirroring
 * flag stops changes made by the view from returning as the user's. Either rows or columns are
 * selected, not both.
 */
#include "Platform/AppKit/TableView.h"

#include <QAbstractTableModel>
#include <QDrag>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <set>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/QtDragActions.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"

namespace ns {

NS_REGISTER_CLASS_FULL(TableView, "NSTableView", Object, 0, NS_FACTORY(TableView), NS_NO_SETUP)
NS_REGISTER_CLASS_FULL(TableColumn, "NSTableColumn", Object, 0, NS_FACTORY(TableColumn),
                       NS_NO_SETUP)
NS_REGISTER_CLASS_FULL(DraggingInfo, "NSDraggingInfo", Object, 0, NS_FACTORY(DraggingInfo),
                       NS_NO_SETUP)

namespace {

// The cells as the data source answers them.
class DataSourceModel : public QAbstractTableModel {
 public:
  explicit DataSourceModel(TableView& view) : view_(view) {}

  int rowCount(const QModelIndex& parent) const override {
    // Cells have no children in a table, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(view_.numberOfRows());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(view_.numberOfColumns());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    Object* source = view_.dataSource();
    const char* selector = "tableView:objectValueForTableColumn:row:";
    if (!source || !source->respondsTo(selector)) return {};
    Ref<Object> value;
    try {
      value = source->perform(selector, {Ref<Object>(&view_), column(index.column()),
                                         Number::withLongLong(index.row())});
    } catch (const Exception&) {
      return {};  // a row that went away between the count and the paint
    }
    // A null answer shows as an empty cell; any other object shows its description.
    return value ? QString::fromStdString(value->description()) : QString();
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    Object* source = view_.dataSource();
    const char* selector = "tableView:setObjectValue:forTableColumn:row:";
    if (role != Qt::EditRole || !source || !source->respondsTo(selector)) return false;
    const bool stored = runAction([&] {
      // The edited text goes to the data source as a String, whatever kind of object the cell's
      // value was, so the source does any conversion.
      source->perform(selector, {Ref<Object>(&view_), String::with(value.toString().toStdString()),
                                 column(index.column()), Number::withLongLong(index.row())});
    });
    // Without a completed store the edit is refused and Qt is not told of a change.
    if (!stored) return false;
    emit dataChanged(index, index);
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // The model lets each cell be dragged; whether a drag comes about is settled in setDataSource
    // and startDrag.
    Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
    if (index.isValid() &&
        view_.tableColumns()[static_cast<std::size_t>(index.column())]->isEditable())
      f |= Qt::ItemIsEditable;
    return f;
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole ||
        section >= static_cast<int>(view_.numberOfColumns()))
      return QAbstractTableModel::headerData(section, o, role);
    return QString::fromStdString(
        view_.tableColumns()[static_cast<std::size_t>(section)]->headerTitle());
  }
  // beginResetModel() and endResetModel() are protected, so reloadData() reaches them through this
  // method.
  void reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  Ref<Object> column(int c) const { return view_.tableColumns()[static_cast<std::size_t>(c)]; }
  TableView& view_;
};

}  // namespace

// The Qt widget: hands its mouse, keys, drops and painting to the view.
class TableWidget : public QTableView {
 public:
  explicit TableWidget(TableView& owner) : owner_(owner) {
    // Scrolling by pixel makes the scroll bar values pixel offsets. visibleRect, rowAtPoint and
    // scrollRectToVisible count on that; scrolling by item would make the values row and column
    // numbers.
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setDragDropMode(DragDrop);
    setDropIndicatorShown(false);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
  }
  TableView& owner() const { return owner_; }

  // A copy of a mouse press that outlives its event, kept by holdMouseDown until passHeldMouseDown
  // replays it.
  std::unique_ptr<QMouseEvent> held;
  // The Qt event being dispatched, owned by Qt and set only while dispatch() runs.
  QMouseEvent* current = nullptr;

  // These handlers are protected in QTableView; the view's mouse methods reach Qt's own handling
  // through them.
  void baseMousePress(QMouseEvent* e) { QTableView::mousePressEvent(e); }
  void baseMouseMove(QMouseEvent* e) { QTableView::mouseMoveEvent(e); }
  void baseMouseRelease(QMouseEvent* e) { QTableView::mouseReleaseEvent(e); }
  bool isEditing() const { return state() == EditingState; }

 protected:
  void mousePressEvent(QMouseEvent* e) override { dispatch(e, &TableView::mouseDown); }
  void mouseMoveEvent(QMouseEvent* e) override { dispatch(e, &TableView::mouseDragged); }
  void mouseReleaseEvent(QMouseEvent* e) override { dispatch(e, &TableView::mouseUp); }
  void keyPressEvent(QKeyEvent* e) override {
    const char* action = e->matches(QKeySequence::Copy)    ? "copy:"
                         : e->matches(QKeySequence::Cut)   ? "cut:"
                         : e->matches(QKeySequence::Paste) ? "paste:"
                                                           : nullptr;
    if (!action) return QTableView::keyPressEvent(e);
    owner_.sendEditAction(action);
    // Accepted even when nobody answered the action, so the key does not travel on to the parent
    // widgets.
    e->accept();
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    drop(e, [&](DraggingInfo& i) { return owner_.draggingEntered(i); });
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    drop(e, [&](DraggingInfo& i) { return owner_.draggingUpdated(i); });
  }
  void dropEvent(QDropEvent* e) override {
    // The yes or no of the drop becomes an operation, so that entering, moving and dropping share
    // drop() and its way of refusing.
    drop(e, [&](DraggingInfo& i) {
      return owner_.performDragOperation(i) ? DragOperationCopy : DragOperationNone;
    });
  }
  void startDrag(Qt::DropActions) override {
    Object* source = owner_.dataSource();
    const char* selector = "tableView:writeRows:toPasteboard:";
    if (!source || !source->respondsTo(selector)) return;
    auto rows = Array::mutableArray();
    // The rows come in ascending order without duplicates, as they are kept in a set.
    for (auto r : owner_.selectedRows()) rows->addObject(Number::withLongLong(r));
    Ref<Object> written;
    if (!runAction([&] {
          written = source->perform(selector,
                                    {Ref<Object>(&owner_), rows, Ref<Object>(&Pasteboard::drag())});
        }))
      return;
    auto* yes = as<Number>(written.get());
    // A drag starts only on a Number that is true; null or another kind of object counts as a
    // refusal.
    if (!yes || !yes->boolValue()) return;
    auto* drag = new QDrag(this);
    // QDrag takes ownership of the data, hence release().
    drag->setMimeData(Pasteboard::drag().takeMimeData().release());
    drag->exec(dropActionsForMask(owner_.draggingSourceOperationMaskForLocal(true)));
  }
  void paintEvent(QPaintEvent* e) override {
    {
      // The block ends this painter before QTableView opens its own, since Qt allows one active
      // painter on a widget at a time. When paintViewport answers true, Qt's painting is left out
      // altogether.
      QPainter p(viewport());
      if (owner_.paintViewport(p)) return;
    }
    QTableView::paintEvent(e);
  }

 private:
  void dispatch(QMouseEvent* e, void (TableView::*hook)(Event&)) {
    // The hook gets an Event, but Qt's handling needs the QMouseEvent, so it waits here for the
    // base calls. It is cleared afterwards because Qt's event does not live on.
    current = e;
    Ref<Event> event = Event::fromQt(*e);
    runAction([&] { (owner_.*hook)(*event); });
    current = nullptr;
  }
  template <class F>
  void drop(QDropEvent* e, F hook) {
    Pasteboard::DropScope scope(e->mimeData());
    const QPointF at = e->position();
    Object* source = nullptr;
    // A drag from another application has no source widget, and one from another kind of widget
    // fails the cast; in both cases the source stays null.
    if (auto* from = dynamic_cast<TableWidget*>(e->source())) source = &from->owner();
    // The location is given in the table's coordinates, scrolling included, as dropRowAtPoint
    // expects.
    auto info = make<DraggingInfo>(owner_.convertPointFromViewport({at.x(), at.y()}), source);
    // An action that ends before the hook has answered leaves this at none, which refuses the
    // drop.
    DragOperation op = DragOperationNone;
    runAction([&] { op = hook(*info); });
    if (op == DragOperationNone) {
      e->ignore();
      return;
    }
    // Qt is told of a copy whichever operation the hook chose.
    e->setDropAction(Qt::CopyAction);
    e->accept();
  }
  TableView& owner_;
};

struct TableView::Impl {
  std::unique_ptr<DataSourceModel> model;
  QPointer<TableWidget> widget;
  // Ordered sets: selectedRow() can take the first element as the lowest selected row, and
  // selecting a row twice keeps it once.
  std::set<std::int64_t> rows, columns;
  // True while the view itself changes Qt's selection, so that the selectionChanged handler leaves
  // the sets alone.
  bool mirroring = false;
};

TableView::TableView() : impl_(std::make_unique<Impl>()) {
  impl_->model = std::make_unique<DataSourceModel>(*this);
  impl_->widget = new TableWidget(*this);
  impl_->widget->setModel(impl_->model.get());
  QObject::connect(impl_->widget->selectionModel(), &QItemSelectionModel::selectionChanged,
                   impl_->widget.data(), [this] {
                     // Past this test the change is the user's, and what Qt has selected replaces
                     // both sets. As rows are what a click selects, the columns are dropped.
                     if (impl_->mirroring) return;
                     impl_->columns.clear();
                     impl_->rows.clear();
                     for (const auto& i : impl_->widget->selectionModel()->selectedRows())
                       impl_->rows.insert(i.row());
                   });
  QObject::connect(impl_->widget->horizontalHeader(), &QHeaderView::sectionClicked,
                   impl_->widget.data(), [this](int c) {
                     const bool extend = QGuiApplication::keyboardModifiers() &
                                         (Qt::ShiftModifier | Qt::ControlModifier);
                     selectColumnByExtendingSelection(c, extend);
                   });
}

// The widget calls back into the view, so it goes with it even from a window.
TableView::~TableView() { delete impl_->widget.data(); }

QTableView* TableView::widget() const { return impl_->widget.data(); }

void TableView::addTableColumn(TableColumn* column) {
  if (!column) return;
  column->view_ = this;
  columns_.emplace_back(column);
  reloadData();
}

void TableView::removeTableColumn(TableColumn* column) {
  auto it = std::find_if(columns_.begin(), columns_.end(),
                         [&](const Ref<TableColumn>& c) { return c.get() == column; });
  if (it == columns_.end()) return;
  (*it)->view_ = nullptr;
  columns_.erase(it);
  // The columns behind the removed one move down by one, so the kept numbers would name the wrong
  // columns. Selected rows are not affected and survive the reload.
  impl_->columns.clear();
  reloadData();
}

void TableView::setDataSource(Object* source) {
  dataSource_ = source;
  // A source that cannot write rows to the pasteboard has dragging turned off, so startDrag is not
  // reached for nothing.
  impl_->widget->setDragEnabled(source && source->respondsTo("tableView:writeRows:toPasteboard:"));
  reloadData();
}

void TableView::reloadData() {
  // The reset loses Qt's selection, while the sets must come through it to restore the selection
  // below.
  impl_->mirroring = true;
  impl_->model->reset();
  const auto rows = numberOfRows();
  // The selection is kept by number, not by content: with rows 2 and 7 selected and 5 rows left,
  // row 2 stays selected, whatever it now shows.
  std::erase_if(impl_->rows, [&](std::int64_t r) { return r >= rows; });
  std::erase_if(impl_->columns, [&](std::int64_t c) { return c >= numberOfColumns(); });
  impl_->mirroring = false;
  // Copies, because deselectAll() empties the sets and the select calls fill them again. One of
  // the two is empty, so the loops do not undo each other.
  auto keptRows = impl_->rows;
  auto keptColumns = impl_->columns;
  deselectAll();
  for (auto r : keptRows) selectRowByExtendingSelection(r, true);
  for (auto c : keptColumns) selectColumnByExtendingSelection(c, true);
}

std::int64_t TableView::numberOfRows() const {
  // The source is asked on each call and nothing is cached. No source, no Number in the answer or
  // a negative count all give 0.
  Object* source = dataSource_.get();
  if (!source || !source->respondsTo("numberOfRowsInTableView:")) return 0;
  Ref<Object> n =
      source->perform("numberOfRowsInTableView:", {Ref<Object>(const_cast<TableView*>(this))});
  auto* count = as<Number>(n.get());
  return count ? std::max<std::int64_t>(0, count->longLongValue()) : 0;
}

std::vector<std::int64_t> TableView::selectedRows() const {
  return {impl_->rows.begin(), impl_->rows.end()};
}
std::vector<std::int64_t> TableView::selectedColumns() const {
  return {impl_->columns.begin(), impl_->columns.end()};
}
std::int64_t TableView::selectedRow() const {
  return impl_->rows.empty() ? -1 : *impl_->rows.begin();
}

void TableView::selectRowByExtendingSelection(std::int64_t row, bool extend) {
  if (row < 0 || row >= numberOfRows()) return;
  // Rows and columns exclude each other, so selected columns are dropped even when extending.
  if (!extend || !impl_->columns.empty()) deselectAll();
  impl_->rows.insert(row);
  impl_->mirroring = true;
  auto* m = impl_->widget->model();
  // Column 0 stands for the row, and the Rows flag widens it to the full width. In a table without
  // columns Qt has nothing to select, but the set keeps the row, and the reload after adding a
  // column shows it.
  impl_->widget->selectionModel()->select(m->index(static_cast<int>(row), 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
  impl_->mirroring = false;
}

void TableView::selectColumnByExtendingSelection(std::int64_t column, bool extend) {
  if (column < 0 || column >= numberOfColumns()) return;
  // The counterpart of selecting a row: selected rows go even when extending.
  if (!extend || !impl_->rows.empty()) deselectAll();
  impl_->columns.insert(column);
  impl_->mirroring = true;
  auto* m = impl_->widget->model();
  impl_->widget->selectionModel()->select(
      m->index(0, static_cast<int>(column)),
      QItemSelectionModel::Select | QItemSelectionModel::Columns);
  impl_->mirroring = false;
}

void TableView::deselectAll() {
  impl_->rows.clear();
  impl_->columns.clear();
  impl_->mirroring = true;
  impl_->widget->selectionModel()->clearSelection();
  impl_->mirroring = false;
}

namespace {
double hOffset(const QTableView& w) { return w.horizontalScrollBar()->value(); }
double vOffset(const QTableView& w) { return w.verticalScrollBar()->value(); }
}  // namespace

Rect TableView::bounds() const {
  auto& w = *impl_->widget;
  // The lengths add up the sections, so this is the size of the whole content without the headers,
  // scrolled into view or not.
  return {0, 0, static_cast<double>(w.horizontalHeader()->length()),
          static_cast<double>(w.verticalHeader()->length())};
}

Rect TableView::visibleRect() const {
  auto& w = *impl_->widget;
  // The viewport in the table's coordinates. It can reach beyond bounds() when the table is
  // smaller than its widget.
  return {hOffset(w), vOffset(w), static_cast<double>(w.viewport()->width()),
          static_cast<double>(w.viewport()->height())};
}

Rect TableView::rectOfRow(std::int64_t row) const {
  auto& w = *impl_->widget;
  // The empty rectangle has height 0, by which scrollRowToVisible knows that there is no such row.
  if (row < 0 || row >= numberOfRows()) return {};
  const int r = static_cast<int>(row);
  return {0, static_cast<double>(w.verticalHeader()->sectionPosition(r)), bounds().width,
          static_cast<double>(w.rowHeight(r))};
}

double TableView::rowHeight() const {
  return impl_->widget->verticalHeader()->defaultSectionSize();
}

std::int64_t TableView::rowAtPoint(Point p) const {
  auto& w = *impl_->widget;
  // Tested before the cast, which cuts towards zero and would take -0.5 for the first row.
  if (p.y < 0) return -1;
  // The header expects a viewport position and adds the scrolling itself. With rows 20 high,
  // scrolled by 200, y = 250 is passed as 50 and gives row 12; below the last row the answer is
  // -1.
  return w.verticalHeader()->logicalIndexAt(static_cast<int>(p.y - vOffset(w)));
}

std::int64_t TableView::columnAtPoint(Point p) const {
  auto& w = *impl_->widget;
  if (p.x < 0) return -1;
  return w.horizontalHeader()->logicalIndexAt(static_cast<int>(p.x - hOffset(w)));
}

std::int64_t TableView::dropRowAtPoint(Point p) const {
  const auto row = rowAtPoint(p);
  // A point on no row means a drop after the last one: 5 in a table of 5 rows, numbered from 0.
  return row < 0 ? numberOfRows() : row;
}

Point TableView::convertPointFromViewport(Point p) const {
  auto& w = *impl_->widget;
  // Scrolled down by 200, the viewport point (10, 30) is (10, 230) in the table.
  return {p.x + hOffset(w), p.y + vOffset(w)};
}

void TableView::scrollRowToVisible(std::int64_t row) {
  Rect r = rectOfRow(row);
  if (r.height <= 0) return;
  // Taking the visible x and no more than the visible width leaves the horizontal scrolling as it
  // is.
  r.x = visibleRect().x;
  r.width = std::min(r.width, visibleRect().width);
  scrollRectToVisible(r);
}

bool TableView::scrollRectToVisible(const Rect& r) {
  auto& w = *impl_->widget;
  const Rect v = visibleRect();
  // Moves a bar by as little as shows the range, the start taking precedence. With 100 to 400
  // visible, a row at 420 of height 20 scrolls to 440 - 300 = 140, and one at 80 scrolls to 80.
  // The bar limits the value, so the answer comes from comparing it before and after.
  const auto fit = [](QScrollBar* bar, double start, double length, double vStart, double vLength) {
    const int before = bar->value();
    if (start < vStart)
      bar->setValue(static_cast<int>(start));
    else if (start + length > vStart + vLength)
      bar->setValue(static_cast<int>(start + length - vLength));
    return bar->value() != before;
  };
  const bool x = fit(w.horizontalScrollBar(), r.x, r.width, v.x, v.width);
  const bool y = fit(w.verticalScrollBar(), r.y, r.height, v.y, v.height);
  return x || y;
}

// repaint() paints before it returns, where update() would wait for the event loop.
void TableView::display() { impl_->widget->viewport()->repaint(); }

void TableView::endEditing() {
  auto& w = *impl_->widget;
  if (impl_->widget->isEditing()) w.setFocus();  // commits the editor
  w.setCurrentIndex(w.currentIndex());
}

void TableView::registerForDraggedTypes(const std::vector<std::string>& types) {
  for (const auto& t : types)
    if (std::find(draggedTypes_.begin(), draggedTypes_.end(), t) == draggedTypes_.end())
      draggedTypes_.push_back(t);
  // Drops are let in whatever the types are; the list is only added to, each type once.
  impl_->widget->setAcceptDrops(true);
  impl_->widget->viewport()->setAcceptDrops(true);
}

void TableView::sendEditAction(const std::string& selector) {
  // The view itself comes before its delegate; when neither responds, the command is dropped.
  if (respondsTo(selector))
    sendAction(this, selector, this);
  else if (Object* d = delegate_.get(); d && d->respondsTo(selector))
    sendAction(d, selector, this);
}

void TableView::mouseDown(Event&) {
  // Outside an event from Qt there is no current event and the call does nothing.
  if (auto* e = impl_->widget->current) impl_->widget->baseMousePress(e);
}
void TableView::mouseDragged(Event&) {
  if (auto* e = impl_->widget->current) impl_->widget->baseMouseMove(e);
}
void TableView::mouseUp(Event&) {
  if (auto* e = impl_->widget->current) impl_->widget->baseMouseRelease(e);
}

void TableView::holdMouseDown() {
  if (auto* e = impl_->widget->current)
    impl_->widget->held.reset(static_cast<QMouseEvent*>(e->clone()));
}

void TableView::passHeldMouseDown() {
  // Moved out before the replay, so a held press is passed on once and a further call does
  // nothing.
  if (auto held = std::move(impl_->widget->held)) impl_->widget->baseMousePress(held.get());
}

// Entering is answered like a move, so the data source is asked from the first moment.
DragOperation TableView::draggingEntered(DraggingInfo& info) { return draggingUpdated(info); }

// The data source's answer about a drop at the drag's row, as a number (0
// when it does not answer).
std::uint64_t TableView::askDataSourceAboutDrop(const char* selector, DraggingInfo& info) {
  Object* source = dataSource_.get();
  if (!source || !source->respondsTo(selector)) return 0;
  Ref<Object> answer =
      source->perform(selector, {Ref<Object>(this), Ref<Object>(&info),
                                 Number::withLongLong(dropRowAtPoint(info.draggingLocation())),
                                 Number::withInt(0)});
  auto* n = as<Number>(answer.get());
  return n ? n->unsignedLongLongValue() : 0;
}

DragOperation TableView::draggingUpdated(DraggingInfo& info) {
  return static_cast<DragOperation>(
      askDataSourceAboutDrop("tableView:validateDrop:proposedRow:proposedDropOperation:", info));
}

bool TableView::performDragOperation(DraggingInfo& info) {
  const bool done = askDataSourceAboutDrop("tableView:acceptDrop:row:dropOperation:", info) != 0;
  // An accepted drop may have changed the source's rows, and Qt learns of that only through a
  // reload.
  if (done) reloadData();
  return done;
}

std::uint32_t TableView::draggingSourceOperationMaskForLocal(bool isLocal) {
  return isLocal ? DragOperationEvery : DragOperationCopy;
}

}  // namespace ns
