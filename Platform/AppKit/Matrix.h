#pragma once
// A matrix of cells (NSMatrix): rows of controls laid out in a grid. A cell
// is a button cell (a check box or other button, whose state is on or off),
// a text cell (a line edit or label, with its text) or a slider cell (a
// slider, whose value is its position), and carries a tag. A cell's real
// value is its text read in the C locale, or the slider's position.
// Rows and columns are added and removed with new cells of the matrix's
// kind; the grid keeps its size until the matrix sizes itself to its cells.
// The selected cell is the one its user last acted on, as the layout tells;
// a text finished or a button clicked selects its cell and sends the
// matrix's action to its target.

#include <QPointer>
#include <QSize>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/View.h"
#include "Platform/Foundation/Class.h"

namespace ns {

class Cell : public Object {
  NS_CLASS(Cell)
 public:
  // The cell shows and keeps its value in the control.
  explicit Cell(QWidget* control = nullptr);

  QWidget* control() const { return control_; }
  bool isButton() const;
  // A button's state: 1 on, 0 off.
  std::int64_t state() const;
  void setState(std::int64_t state);
  std::string stringValue() const;
  void setStringValue(const std::string& text);
  // The text's whole number, else none; a slider's position; a button's state.
  std::optional<double> realValue() const;
  // Written as "%.15g" in the C locale; a slider takes the nearest position
  // within its range.
  void setDoubleValue(double value);
  std::int64_t tag() const { return tag_; }
  void setTag(std::int64_t tag) { tag_ = tag; }
  bool isEnabled() const;
  void setEnabled(bool enabled);

 private:
  QPointer<QWidget> control_;
  std::int64_t tag_ = 0;
};

class Matrix : public View {
  NS_CLASS(Matrix)
 public:
  enum class CellKind { CheckBox, TextField, Slider };
  // Rows by columns of new cells of one kind.
  Matrix(std::int64_t rows, std::int64_t columns, CellKind kind);
  ~Matrix() override;

  // The grid of the cells' controls; it goes with the matrix unless a
  // window took it.
  QWidget* widget() const override { return widget_; }
  void getNumberOfRowsColumns(std::int64_t* rows, std::int64_t* columns) const;
  // Rows and columns from 0; null outside the matrix.
  Cell* cellAtRowColumn(std::int64_t row, std::int64_t column) const;
  std::int64_t numberOfRows() const { return rows_; }
  std::int64_t numberOfColumns() const { return columns_; }
  // The first cell, in row order, with the tag; null when none has it.
  Cell* cellWithTag(std::int64_t tag) const;
  // Null until a cell of the matrix is selected, and when it leaves.
  Cell* selectedCell() const;
  void selectCell(Cell* cell);
  // The target is not retained.
  void setTarget(Object* target) { target_ = target; }
  Object* target() const { return target_.get(); }
  void setAction(std::string selector) { action_ = std::move(selector); }
  const std::string& action() const { return action_; }

  // Every cell, those added later too, takes the size, the cells standing
  // cellSpacing apart from the top-left corner; with the empty size (the
  // start) each control keeps its own.
  void setCellSize(QSize size);
  QSize cellSize() const { return cellSize_; }
  static constexpr int cellSpacing = 4;
  // Whether text cells, those added later too, take typing and show a
  // border (both at the start).
  void setEditable(bool editable);
  void setBordered(bool bordered);

  void addRow();
  void addColumn();
  // Out of range: nothing.
  void removeRow(std::int64_t row);
  void removeColumn(std::int64_t column);
  void sizeToCells();

 private:
  Ref<Cell> makeCell();
  // Lays the cells out again after a change of shape.
  void relayout();

  CellKind kind_;
  std::int64_t rows_, columns_;
  std::vector<Ref<Cell>> cells_;
  Weak<Cell> selected_;
  Weak<Object> target_;
  std::string action_;
  QPointer<QWidget> widget_;
  QSize cellSize_;
  bool editable_ = true;
  bool bordered_ = true;
};

}  // namespace ns
