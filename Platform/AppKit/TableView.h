#pragma once
// A table view (NSTableView) on a QTableView whose model asks the data
// source by name: "numberOfRowsInTableView:",
// "tableView:objectValueForTableColumn:row:" and
// "tableView:setObjectValue:forTableColumn:row:" for the cells,
// "tableView:writeRows:toPasteboard:" to start a drag of the selected rows,
// "tableView:validateDrop:proposedRow:proposedDropOperation:" and
// "tableView:acceptDrop:row:dropOperation:" for drops. Ctrl+C, Ctrl+X and
// Ctrl+V send "copy:", "cut:" and "paste:" to the view when it answers them,
// else to its delegate.
//
// Geometry is in view coordinates: the whole table, y growing downward;
// events carry their location in the visible part (the viewport).
// Subclasses take over the mouse and drops through the virtual hooks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/DraggingInfo.h"
#include "Platform/AppKit/Event.h"
#include "Platform/AppKit/TableColumn.h"

class QPainter;
class QTableView;
class QWidget;

namespace ns {

class TableView : public Object {
  NS_CLASS(TableView)
 public:
  TableView();
  ~TableView() override;

  // The widget goes with the view unless a window or layout took it.
  QTableView* widget() const;

  const std::vector<Ref<TableColumn>>& tableColumns() const { return columns_; }
  void addTableColumn(TableColumn* column);
  void removeTableColumn(TableColumn* column);
  std::int64_t numberOfColumns() const { return static_cast<std::int64_t>(columns_.size()); }

  // Neither is retained.
  Object* dataSource() const { return dataSource_.get(); }
  void setDataSource(Object* source);
  Object* delegate() const { return delegate_.get(); }
  void setDelegate(Object* delegate) { delegate_ = delegate; }

  void reloadData();
  std::int64_t numberOfRows() const;

  // Rows and columns are selected apart: selecting one kind clears the other.
  std::vector<std::int64_t> selectedRows() const;
  std::vector<std::int64_t> selectedColumns() const;
  std::int64_t selectedRow() const;  // the first, or -1
  void selectRowByExtendingSelection(std::int64_t row, bool extend);
  void selectColumnByExtendingSelection(std::int64_t column, bool extend);
  void deselectAll();

  Rect bounds() const;
  Rect visibleRect() const;
  Rect rectOfRow(std::int64_t row) const;
  double rowHeight() const;
  // -1 where there is no row or column.
  std::int64_t rowAtPoint(Point p) const;
  std::int64_t columnAtPoint(Point p) const;
  // A point of the viewport (an event's location) in view coordinates.
  Point convertPointFromViewport(Point p) const;
  void scrollRowToVisible(std::int64_t row);
  // Answers whether the view scrolled.
  bool scrollRectToVisible(const Rect& r);
  // Draws at once.
  void display();
  // Ends the editing of a cell, keeping what was typed.
  void endEditing();

  void registerForDraggedTypes(const std::vector<std::string>& types);
  const std::vector<std::string>& registeredDraggedTypes() const { return draggedTypes_; }

  // Sends an edit action ("copy:", ...) to the view or its delegate.
  void sendEditAction(const std::string& selector);

  // Hooks. The mouse defaults run Qt's own selection and editing of the
  // event being handled.
  virtual void mouseDown(Event& event);
  virtual void mouseDragged(Event& event);
  virtual void mouseUp(Event& event);
  virtual DragOperation draggingEntered(DraggingInfo& info);
  virtual DragOperation draggingUpdated(DraggingInfo& info);
  virtual bool performDragOperation(DraggingInfo& info);
  virtual std::uint32_t draggingSourceOperationMaskForLocal(bool isLocal);
  // Paints the visible part itself and answers true, or answers false for
  // the table's own painting.
  virtual bool paintViewport(QPainter& painter) { return false; }

 protected:
  // Keeps the mouse-down being handled, to hand it to Qt later or never.
  void holdMouseDown();
  void passHeldMouseDown();
  // The row a drop at the point goes to: the row there, else the end.
  std::int64_t dropRowAtPoint(Point p) const;

 private:
  std::uint64_t askDataSourceAboutDrop(const char* selector, DraggingInfo& info);
  struct Impl;
  friend class TableWidget;
  std::unique_ptr<Impl> impl_;
  std::vector<Ref<TableColumn>> columns_;
  std::vector<std::string> draggedTypes_;
  Weak<Object> dataSource_;
  Weak<Object> delegate_;
};

}  // namespace ns
