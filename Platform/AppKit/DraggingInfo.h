#pragma once
// What a drop target learns of a drag over it (NSDraggingInfo): the drag
// pasteboard, the location in the target's own coordinates and the view the
// drag started in, when it started in this program.

#include <cstdint>

#include "Platform/AppKit/Geometry.h"
#include "Platform/AppKit/Pasteboard.h"

namespace ns {

// The platform's drag operations, a bit mask.
enum DragOperation : std::uint32_t {
  DragOperationNone = 0,
  DragOperationCopy = 1,
  DragOperationLink = 2,
  DragOperationGeneric = 4,
  DragOperationPrivate = 8,
  DragOperationMove = 16,
  DragOperationDelete = 32,
  DragOperationEvery = 0xFFFFFFFFu,
};

class DraggingInfo : public Object {
  NS_CLASS(DraggingInfo)
 public:
  DraggingInfo() = default;
  DraggingInfo(Point location, Object* source) : location_(location), source_(source) {}

  Pasteboard& draggingPasteboard() const { return Pasteboard::drag(); }
  Point draggingLocation() const { return location_; }
  // Null for a drag from another program or from a view that has gone.
  Object* draggingSource() const { return source_.get(); }

 private:
  Point location_;
  Weak<Object> source_;
};

}  // namespace ns
