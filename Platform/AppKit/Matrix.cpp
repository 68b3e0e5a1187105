/*
 * Wraps Qt controls as cells and arranges them in a grid. The cells lie row by row in one vector,
 * so the cell at row r and column c has index r * columns_ + c: with 3 columns, row 1 and column 2
 * give 5. A change of shape must bring the vector and both counts into step before it calls
 * relayout, which reads them together. Cells refer to their controls weakly, while the matrix's
 * widget owns the controls once they are laid out. A click or a finished edit first selects the
 * cell, then sends the matrix's action.
 */
#include "Platform/AppKit/Matrix.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/CLocale.h"

namespace ns {

NS_REGISTER_CLASS_FULL(Cell, "NSCell", Object, 0, NS_FACTORY(Cell), NS_NO_SETUP)
NS_REGISTER_CLASS_FULL(Matrix, "NSMatrix", View, 0, nullptr, NS_NO_SETUP)

Cell::Cell(QWidget* control) : control_(control) {}

bool Cell::isButton() const { return qobject_cast<QAbstractButton*>(control_) != nullptr; }

std::int64_t Cell::state() const {
  auto* button = qobject_cast<QAbstractButton*>(control_);
  return button && button->isChecked() ? 1 : 0;
}

// Any value but 0 turns the button on, negative ones too. Other controls ignore the call.
void Cell::setState(std::int64_t state) {
  if (auto* button = qobject_cast<QAbstractButton*>(control_)) button->setChecked(state != 0);
}

std::string Cell::stringValue() const {
  if (auto* edit = qobject_cast<QLineEdit*>(control_)) return edit->text().toStdString();
  if (auto* label = qobject_cast<QLabel*>(control_)) return label->text().toStdString();
  if (auto* button = qobject_cast<QAbstractButton*>(control_)) return button->text().toStdString();
  return {};
}

void Cell::setStringValue(const std::string& text) {
  QString t = QString::fromStdString(text);
  if (auto* edit = qobject_cast<QLineEdit*>(control_))
    edit->setText(t);
  else if (auto* label = qobject_cast<QLabel*>(control_))
    label->setText(t);
  else if (auto* button = qobject_cast<QAbstractButton*>(control_))
    button->setText(t);
}

// The button is tested before the text because a button has text as well: without that step a
// check box would be read by its caption, not its state.
std::optional<double> Cell::realValue() const {
  if (auto* slider = qobject_cast<QSlider*>(control_)) return slider->value();
  if (isButton()) return static_cast<double>(state());
  return numberInTextC(stringValue());
}

// NaN and infinities leave a slider where it is. Clamping comes before rounding so that the result
// fits an int: on a range of 0 to 99, 120 gives 99 and 2.5 gives 3.
void Cell::setDoubleValue(double value) {
  if (auto* slider = qobject_cast<QSlider*>(control_)) {
    if (std::isfinite(value))
      slider->setValue(static_cast<int>(
          std::lround(std::clamp(value, double(slider->minimum()), double(slider->maximum())))));
  } else if (isButton()) {
    setState(value != 0 ? 1 : 0);
  } else {
    setStringValue(format("%.15g", value));
  }
}

bool Cell::isEnabled() const { return control_ && control_->isEnabled(); }

void Cell::setEnabled(bool enabled) {
  if (control_) control_->setEnabled(enabled);
}

// Negative counts become 0, which makes an empty grid.
Matrix::Matrix(std::int64_t rows, std::int64_t columns, CellKind kind)
    : kind_(kind),
      rows_(std::max<std::int64_t>(rows, 0)),
      columns_(std::max<std::int64_t>(columns, 0)),
      widget_(new QWidget) {
  for (std::int64_t i = 0; i < rows_ * columns_; ++i) cells_.push_back(makeCell());
  relayout();
}

Ref<Cell> Matrix::makeCell() {
  QWidget* control = nullptr;
  switch (kind_) {
    case CellKind::CheckBox:
      control = new QCheckBox;
      break;
    case CellKind::TextField:
      control = new QLineEdit;
      break;
    case CellKind::Slider:
      control = new QSlider(Qt::Horizontal);
      break;
  }
  Ref<Cell> cell = make<Cell>(control);
  // The matrix goes before its controls' signals may come.
  auto edited = [self = Weak<Matrix>(this), sender = Weak<Cell>(cell.get())] {
    Matrix* m = self.get();
    if (!m || !sender) return;
    m->selectCell(sender.get());
    if (m->target_ && !m->action_.empty()) sendAction(m->target_.get(), m->action_, m);
  };
  // The clicked signal comes from the user's clicks and not from setChecked, so setState sends no
  // action. In the same way setText does not raise editingFinished.
  if (auto* box = qobject_cast<QCheckBox*>(control))
    QObject::connect(box, &QCheckBox::clicked, box, edited);
  else if (auto* edit = qobject_cast<QLineEdit*>(control))
    QObject::connect(edit, &QLineEdit::editingFinished, edit, edited);
  return cell;
}

// Builds a new grid each time, since a QGridLayout never gives back rows or columns it has once
// had. The old layout must be deleted first, because a widget takes no second layout while it has
// one.
void Matrix::relayout() {
  if (!widget_) return;
  delete widget_->layout();  // its widgets stay
  auto* grid = new QGridLayout(widget_);
  // A default QSize is -1 by -1 and so not valid, which leaves the controls their own sizes.
  const bool sized = cellSize_.isValid();
  if (sized) {
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(cellSpacing);
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  }
  for (std::int64_t r = 0; r < rows_; ++r)
    for (std::int64_t c = 0; c < columns_; ++c)
      if (QWidget* control = cells_[static_cast<std::size_t>(r * columns_ + c)]->control()) {
        if (sized) control->setFixedSize(cellSize_);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
          edit->setReadOnly(!editable_);
          edit->setFrame(bordered_);
          edit->setFocusPolicy(editable_ ? Qt::StrongFocus : Qt::NoFocus);
        }
        // Adding a control to the grid also makes it a child of widget_, which from then on
        // deletes it.
        grid->addWidget(control, static_cast<int>(r), static_cast<int>(c));
      }
}

void Matrix::setEditable(bool editable) {
  editable_ = editable;
  relayout();
}

void Matrix::setBordered(bool bordered) {
  bordered_ = bordered;
  relayout();
}

void Matrix::setCellSize(QSize size) {
  cellSize_ = size;
  relayout();
  sizeToCells();
}

void Matrix::addRow() {
  for (std::int64_t c = 0; c < columns_; ++c) cells_.push_back(makeCell());
  ++rows_;
  relayout();
}

// Each row grows at its end, so the vector is rebuilt: two rows a b and c d become a b n and c d
// n. The old columns_ is needed for the indexes until the copying is done.
void Matrix::addColumn() {
  std::vector<Ref<Cell>> cells;
  for (std::int64_t r = 0; r < rows_; ++r) {
    for (std::int64_t c = 0; c < columns_; ++c)
      cells.push_back(cells_[static_cast<std::size_t>(r * columns_ + c)]);
    cells.push_back(makeCell());
  }
  cells_ = std::move(cells);
  ++columns_;
  relayout();
}

void Matrix::removeRow(std::int64_t row) {
  if (row < 0 || row >= rows_) return;
  // With 3 columns, row 1 covers the indexes 3 to 5.
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(row * columns_);
  // The control is deleted by hand because neither the cell nor the layout owns it; otherwise it
  // would stay visible in widget_.
  for (auto it = first; it != first + static_cast<std::ptrdiff_t>(columns_); ++it)
    delete (*it)->control();
  cells_.erase(first, first + static_cast<std::ptrdiff_t>(columns_));
  --rows_;
  relayout();
}

// Copies the cells that stay, in order: taking column 1 from 2 rows of 3 keeps the indexes 0, 2, 3
// and 5.
void Matrix::removeColumn(std::int64_t column) {
  if (column < 0 || column >= columns_) return;
  std::vector<Ref<Cell>> cells;
  for (std::int64_t r = 0; r < rows_; ++r)
    for (std::int64_t c = 0; c < columns_; ++c) {
      const auto& cell = cells_[static_cast<std::size_t>(r * columns_ + c)];
      if (c == column)
        delete cell->control();
      else
        cells.push_back(cell);
    }
  cells_ = std::move(cells);
  --columns_;
  relayout();
}

void Matrix::sizeToCells() {
  if (widget_) widget_->resize(widget_->sizeHint());
}

// A widget with a parent is left to that parent. The QPointer is null if the widget has already
// been destroyed.
Matrix::~Matrix() {
  if (widget_ && !widget_->parent()) delete widget_.data();
}

void Matrix::getNumberOfRowsColumns(std::int64_t* rows, std::int64_t* columns) const {
  if (rows) *rows = rows_;
  if (columns) *columns = columns_;
}

Cell* Matrix::cellAtRowColumn(std::int64_t row, std::int64_t column) const {
  // The column needs its own test: in 2 rows of 3, row 0 and column 4 would otherwise reach the
  // cell at row 1 and column 1.
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
  return cells_[static_cast<std::size_t>(row * columns_ + column)].get();
}

Cell* Matrix::cellWithTag(std::int64_t tag) const {
  for (const auto& cell : cells_)
    if (cell->tag() == tag) return cell.get();
  return nullptr;
}

// The selection is checked against the cells at every call, so a removed cell that someone else
// still holds does not count as selected.
Cell* Matrix::selectedCell() const {
  Cell* cell = selected_.get();
  const bool held = std::any_of(cells_.begin(), cells_.end(),
                                [cell](const Ref<Cell>& c) { return c.get() == cell; });
  return held ? cell : nullptr;
}

void Matrix::selectCell(Cell* cell) { selected_ = cell; }

}  // namespace ns
