#pragma once
// A row-dragging table view that also takes drops of tabular and plain
// text, which its data source reads in (a TQTableData pastes them at the
// drop row). Its draggable delegate, when it answers
// "draggingSourceOperationMaskForLocal:", decides the operations of drags
// that start here.

#include "Frameworks/TQAppKit/SDTableView.h"

class TQDraggableTableView : public SDTableView {
  NS_CLASS(TQDraggableTableView)
 public:
  // A view read from a layout registers only the private row type.
  explicit TQDraggableTableView(bool fromLayout = false);

  ns::Object* draggableDelegate() const { return draggableDelegate_.get(); }
  void setDraggableDelegate(ns::Object* d) { draggableDelegate_ = d; }

  std::uint32_t draggingSourceOperationMaskForLocal(bool isLocal) override;
  ns::DragOperation draggingEntered(ns::DraggingInfo& info) override;
  ns::DragOperation draggingUpdated(ns::DraggingInfo& info) override;
  bool performDragOperation(ns::DraggingInfo& info) override;

 private:
  static bool isRowDrag(const ns::DraggingInfo& info);
  ns::Weak<ns::Object> draggableDelegate_;
};
