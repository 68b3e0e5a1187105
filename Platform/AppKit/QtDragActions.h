#pragma once
// The Qt drop actions of the platform's drag operation mask, for the views
// that start drags through Qt.

#include <Qt>
#include <cstdint>

#include "Platform/AppKit/DraggingInfo.h"

namespace ns {

inline Qt::DropActions dropActionsForMask(std::uint32_t mask) {
  Qt::DropActions a;
  if (mask & (DragOperationCopy | DragOperationGeneric)) a |= Qt::CopyAction;
  if (mask & DragOperationLink) a |= Qt::LinkAction;
  if (mask & DragOperationMove) a |= Qt::MoveAction;
  return a ? a : Qt::CopyAction;
}

}  // namespace ns
