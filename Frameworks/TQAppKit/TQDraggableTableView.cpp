/*
 * Routes each drag callback by pasteboard content: a drag carrying the private row type goes to
 * SDTableView, any other to the plain TableView. Entering, updating and dropping apply the same
 * test, so a drag keeps to one route while its types stay the same.
 */
#include "Frameworks/TQAppKit/TQDraggableTableView.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Number.h"

NS_REGISTER_CLASS_WITH(TQDraggableTableView, SDTableView, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setDraggableDelegate:", &TQDraggableTableView::setDraggableDelegate);
})

TQDraggableTableView::TQDraggableTableView(bool fromLayout) {
  if (!fromLayout) registerForDraggedTypes({ns::TabularTextPboardType, ns::StringPboardType});
}

std::uint32_t TQDraggableTableView::draggingSourceOperationMaskForLocal(bool isLocal) {
  ns::Object* d = draggableDelegate_.get();
  if (d && d->respondsTo("draggingSourceOperationMaskForLocal:")) {
    auto answer =
        d->perform("draggingSourceOperationMaskForLocal:", {ns::Number::withBool(isLocal)});
    auto* n = ns::as<ns::Number>(answer.get());
    // An answer that is not a number permits no operation. The defaults below apply only when no
    // delegate answers.
    return n ? n->unsignedIntValue() : ns::DragOperationNone;
  }
  return isLocal ? ns::DragOperationEvery : ns::DragOperationCopy;
}

// Rows dragged in this view go the row way; text goes to the data source.
bool TQDraggableTableView::isRowDrag(const ns::DraggingInfo& info) {
  const auto types = info.draggingPasteboard().types();
  return IncludesType(&types, SDTableViewPrivatePBoardType);
}

ns::DragOperation TQDraggableTableView::draggingEntered(ns::DraggingInfo& info) {
  // TableView is named explicitly to step over SDTableView, whose version takes only the private
  // row type.
  return isRowDrag(info) ? SDTableView::draggingEntered(info) : TableView::draggingEntered(info);
}

ns::DragOperation TQDraggableTableView::draggingUpdated(ns::DraggingInfo& info) {
  return isRowDrag(info) ? SDTableView::draggingUpdated(info) : TableView::draggingUpdated(info);
}

bool TQDraggableTableView::performDragOperation(ns::DraggingInfo& info) {
  return isRowDrag(info) ? SDTableView::performDragOperation(info)
                         : TableView::performDragOperation(info);
}
