#include "Platform/AppKit/Matrix.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace ns {

NS_REGISTER_CLASS_FULL(Cell, "NSCell", Object, 0, NS_FACTORY(Cell), NS_NO_SETUP)
NS_REGISTER_CLASS_FULL(Matrix, "NSMatrix", Object, 0, nullptr, NS_NO_SETUP)

Cell::Cell(QWidget* control) : control_(control) {}

bool Cell::isButton() const { return qobject_cast<QAbstractButton*>(control_) != nullptr; }

std::int64_t Cell::state() const {
  auto* button = qobject_cast<QAbstractButton*>(control_);
  return button && button->isChecked() ? 1 : 0;
}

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

Matrix::Matrix(std::int64_t rows, std::int64_t columns, CellKind kind)
    : rows_(std::max<std::int64_t>(rows, 0)),
      columns_(std::max<std::int64_t>(columns, 0)),
      widget_(new QWidget) {
  auto* grid = new QGridLayout(widget_);
  for (std::int64_t r = 0; r < rows_; ++r)
    for (std::int64_t c = 0; c < columns_; ++c) {
      QWidget* control = kind == CellKind::CheckBox ? static_cast<QWidget*>(new QCheckBox)
                                                    : static_cast<QWidget*>(new QLineEdit);
      grid->addWidget(control, static_cast<int>(r), static_cast<int>(c));
      cells_.push_back(make<Cell>(control));
    }
}

Matrix::~Matrix() {
  if (widget_ && !widget_->parent()) delete widget_.data();
}

void Matrix::getNumberOfRowsColumns(std::int64_t* rows, std::int64_t* columns) const {
  if (rows) *rows = rows_;
  if (columns) *columns = columns_;
}

Cell* Matrix::cellAtRowColumn(std::int64_t row, std::int64_t column) const {
  if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
  return cells_[static_cast<std::size_t>(row * columns_ + column)].get();
}

}  // namespace ns
