#pragma once
// The interface through which a row-dragging table view asks its delegate
// whether and how rows move. Required, in order:
//   "dragReorderingMask:" (column) -> modifier flags, one of which must be
//       held for a drag to start; 0 needs none
//   "tableView:didDepositRow:at:" (view, from, to) -> YES when moved
//   "tableView:draggingRow:overRow:" (view, dragged, over) -> YES when welcome
// Sent only when the delegate answers them:
//   "tableView:rowWillMove:" (view, row) -> NO stops the drag
//   "tableView:willDepositRow:at:" (view, from, to) -> NO refuses the drop
//   "tableView:imageForRow:" (view, row) -> an image to drag instead

inline constexpr const char* SDMovingRowsProtocol = "SDMovingRowsProtocol";
