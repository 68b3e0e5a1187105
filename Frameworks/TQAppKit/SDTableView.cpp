#include "Frameworks/TQAppKit/SDTableView.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <QTimer>
#include <algorithm>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/QtDragActions.h"
#include "Platform/AppKit/SlideBack.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Number.h"

using ns::Event;
using ns::Object;
using ns::Ref;

NS_REGISTER_CLASS_WITH(SDTableView, ns::TableView, 0, [](ns::Class& c) {
  using Self = SDTableView;
  NS_OPERATION(c, "copy:", static_cast<void (Self::*)(Object*)>(&Self::copy));
  NS_OPERATION(c, "cut:", &Self::cut);
  NS_OPERATION(c, "paste:", &Self::paste);
})

namespace {

constexpr int WaitMs = 100;      // a press held this long is a drag
constexpr int PeriodicMs = 100;  // auto-scrolling interval

Ref<Object> number(std::int64_t n) { return ns::Number::withLongLong(n); }

bool yes(const Ref<Object>& answer) {
  auto* n = ns::as<ns::Number>(answer.get());
  return n && n->boolValue();
}

// A rectangle of view coordinates in the viewport.
QRect inViewport(const ns::Rect& r, const ns::Rect& visible) {
  return QRect(static_cast<int>(r.x - visible.x), static_cast<int>(r.y - visible.y),
               static_cast<int>(r.width), static_cast<int>(r.height));
}

}  // namespace

Ref<Event> periodicEventWithLocationSetToPoint(const Event& event, ns::Point point) {
  auto moved = ns::make<Event>(event.type(), event.modifierFlags(), point, event.timestamp(),
                               event.charactersIgnoringModifiers());
  moved->setWindowNumber(event.windowNumber());
  return moved;
}

bool IncludesType(const std::vector<std::string>* types, const std::string& type) {
  return types && std::find(types->begin(), types->end(), type) != types->end();
}

SDTableView::SDTableView()
    : wait_(std::make_unique<QTimer>()), periodic_(std::make_unique<QTimer>()) {
  registerForDraggedTypes({SDTableViewPrivatePBoardType});
  wait_->setSingleShot(true);
  wait_->setInterval(WaitMs);
  QObject::connect(wait_.get(), &QTimer::timeout,
                   [this] { ns::runAction([this] { startDecision(); }); });
  periodic_->setInterval(PeriodicMs);
  QObject::connect(periodic_.get(), &QTimer::timeout, [this] {
    ns::runAction([this] {
      if (!tracking_ || !last_) return;
      auto tick = ns::make<Event>(Event::Type::Periodic, 0, ns::Point{});
      track(*periodicEventWithLocationSetToPoint(*tick, last_->locationInWindow()));
    });
  });
}

SDTableView::~SDTableView() = default;

void SDTableView::copy(Object*) {
  if (Object* d = delegate()) d->perform("copy:", {Ref<Object>(this)});
}
void SDTableView::cut(Object*) {
  if (Object* d = delegate()) d->perform("cut:", {Ref<Object>(this)});
}
void SDTableView::paste(Object*) {
  if (Object* d = delegate()) d->perform("paste:", {Ref<Object>(this)});
}

// The mouse: a press waits to be a click (released within the wait) or a
// drag (held or moved); Qt sees it only when no drag starts.

void SDTableView::mouseDown(Event& event) {
  holdMouseDown();
  pending_ = &event;
  wait_->start();
}

void SDTableView::startDecision() {
  wait_->stop();
  Ref<Event> press = std::move(pending_);
  if (press && !move(*press)) passHeldMouseDown();
}

void SDTableView::mouseDragged(Event& event) {
  if (pending_) startDecision();
  if (tracking_) return track(event);
  TableView::mouseDragged(event);
}

void SDTableView::mouseUp(Event& event) {
  if (pending_) {
    wait_->stop();
    pending_ = nullptr;
    passHeldMouseDown();
  } else if (tracking_) {
    return finishConstrainedMove(event);
  }
  TableView::mouseUp(event);
}

bool SDTableView::move(Event& event) {
  const std::uint32_t flags = event.modifierFlags();
  const ns::Point p = convertPointFromViewport(event.locationInWindow());
  const auto column = columnAtPoint(p);
  draggedRow_ = static_cast<std::int32_t>(rowAtPoint(p));
  if (draggedRow_ < 0) return false;
  if (needsControlKey_ && !(flags & ns::ControlKeyMask)) return false;
  Object* d = delegate();
  if (!d || !d->conformsToProtocol(SDMovingRowsProtocol)) return false;
  const Ref<Object> answer = d->perform("dragReorderingMask:", {number(column)});
  auto* mask = ns::as<ns::Number>(answer.get());
  const std::uint32_t m = mask ? mask->unsignedIntValue() : 0;
  if (m != 0 && !(m & flags)) return false;
  if (d->respondsTo("tableView:rowWillMove:") &&
      !yes(d->perform("tableView:rowWillMove:", {Ref<Object>(this), number(draggedRow_)})))
    return false;
  return constrainedMove_ ? constrainedMove(event) : unconstrainedMove(event);
}

Ref<ns::Image> SDTableView::delegateImageForRow(std::int32_t row) {
  if (Object* d = delegate(); d && d->respondsTo("tableView:imageForRow:"))
    if (Ref<ns::Image> image(ns::as<ns::Image>(
            d->perform("tableView:imageForRow:", {Ref<Object>(this), number(row)}).get()));
        image)
      return image;
  return imageForRow(row);
}

bool SDTableView::constrainedMove(Event& event) {
  const ns::Point p = convertPointFromViewport(event.locationInWindow());
  draggedRow_ = static_cast<std::int32_t>(rowAtPoint(p));
  endEditing();
  selectRowByExtendingSelection(draggedRow_, false);
  scrollRowToVisible(draggedRow_);
  display();
  tableCache_ = sizeCacheWindowTo(tableCache_.get(), visibleRect().size());
  grabTableBits();
  rowCache_ = delegateImageForRow(draggedRow_);
  rowRect_ = rectOfRow(draggedRow_);
  gripX_ = static_cast<float>(p.x - rowRect_.x);
  gripY_ = static_cast<float>(p.y - rowRect_.y);
  widget()->viewport()->setMouseTracking(true);
  tracking_ = true;
  scrolled_ = false;
  last_ = &event;
  return true;
}

void SDTableView::track(const Event& event) {
  const ns::Rect v = visibleRect();
  const ns::Point at = convertPointFromViewport(event.locationInWindow());
  ns::Rect& r = rowRect_;
  r.x = at.x - gripX_;
  r.y = at.y - gripY_;
  const ns::Rect b = bounds();
  if (r.y < b.y)
    r.y = b.y;
  else if (r.maxY() > b.maxY())
    r.y = b.height - r.height;
  if (r.x < b.x)
    r.x = b.x;
  else if (r.maxX() > b.maxX())
    r.x = b.width - r.width;
  if (!v.containsRect(r)) {
    scrolled_ = scrollRectToVisible(r) || scrolled_;
    grabTableBits();
    if (!periodic_->isActive()) periodic_->start();
  } else if (periodic_->isActive()) {
    periodic_->stop();
  }
  widget()->viewport()->repaint();
  last_ = periodicEventWithLocationSetToPoint(event, event.locationInWindow());
}

void SDTableView::finishConstrainedMove(const Event& mouseUp) {
  periodic_->stop();
  tracking_ = false;
  auto to = rowAtPoint(convertPointFromViewport(mouseUp.locationInWindow()));
  if (to < 0) to = rowAtPoint(rowRect_.origin());
  if (!startRowEndedAt(draggedRow_, static_cast<std::int32_t>(to))) display();
  widget()->viewport()->setMouseTracking(false);
  widget()->viewport()->update();
}

bool SDTableView::isAutoScrolling() const { return periodic_->isActive(); }

bool SDTableView::unconstrainedMove(Event& event) {
  const ns::Point p = convertPointFromViewport(event.locationInWindow());
  draggedRow_ = static_cast<std::int32_t>(rowAtPoint(p));
  ns::Pasteboard& pb = ns::Pasteboard::drag();
  endEditing();
  selectRowByExtendingSelection(draggedRow_, false);
  scrollRowToVisible(draggedRow_);
  display();
  Ref<ns::Image> image = delegateImageForRow(draggedRow_);
  const ns::Rect r = rectOfRow(draggedRow_);
  if (!copyRowToPasteboard(draggedRow_, pb)) return false;
  const QPoint hotSpot(static_cast<int>(p.x - r.x), static_cast<int>(p.y - r.y));
  const ns::Rect v = visibleRect();
  const QPoint start = widget()->viewport()->mapToGlobal(
      QPoint(static_cast<int>(r.x - v.x), static_cast<int>(r.y - v.y)));
  auto* drag = new QDrag(widget());
  drag->setMimeData(pb.takeMimeData().release());
  drag->setPixmap(image->pixmap());
  drag->setHotSpot(hotSpot);
  if (drag->exec(ns::dropActionsForMask(draggingSourceOperationMaskForLocal(true))) ==
      Qt::IgnoreAction) {
    const QPoint end = QCursor::pos() - hotSpot;
    ns::slideImageBack(*image, {static_cast<double>(end.x()), static_cast<double>(end.y())},
                       {static_cast<double>(start.x()), static_cast<double>(start.y())});
  }
  return true;
}

bool SDTableView::copyRowToPasteboard(std::int32_t row, ns::Pasteboard& pb) {
  pb.declareTypesOwner({SDTableViewPrivatePBoardType}, this);
  return pb.setStringForType(std::to_string(row), SDTableViewPrivatePBoardType);
}

std::uint32_t SDTableView::draggingSourceOperationMaskForLocal(bool) {
  return ns::DragOperationCopy | ns::DragOperationLink | ns::DragOperationGeneric;
}

bool SDTableView::acceptsTypesForSender(const std::vector<std::string>& types,
                                        const ns::DraggingInfo& info) const {
  // The row number means something only to the view it came from.
  return IncludesType(&types, SDTableViewPrivatePBoardType) && info.draggingSource() == this;
}

ns::DragOperation SDTableView::draggingEntered(ns::DraggingInfo& info) {
  return acceptsTypesForSender(info.draggingPasteboard().types(), info) ? ns::DragOperationGeneric
                                                                        : ns::DragOperationNone;
}

ns::DragOperation SDTableView::draggingUpdated(ns::DraggingInfo& info) {
  if (!acceptsTypesForSender(info.draggingPasteboard().types(), info)) return ns::DragOperationNone;
  const ns::Point p = info.draggingLocation();
  const ns::Rect v = visibleRect();
  const auto h = static_cast<float>(rowHeight());
  const auto row = rowAtPoint(p);
  if (row == 0 || row == numberOfRows() - 1)
    scrollRowToVisible(row);
  else if (p.y < v.y + h / 4)
    scrollRectToVisible({v.x, v.y - h, v.width, h});
  else if (p.y > v.maxY() - h / 4)
    scrollRectToVisible({v.x, v.maxY(), v.width, h});
  Object* d = delegate();
  return d && yes(d->perform("tableView:draggingRow:overRow:",
                             {Ref<Object>(this), number(draggedRow_), number(row)}))
             ? ns::DragOperationGeneric
             : ns::DragOperationNone;
}

bool SDTableView::performDragOperation(ns::DraggingInfo& info) {
  if (!acceptsTypesForSender(info.draggingPasteboard().types(), info)) return false;
  return startRowEndedAt(draggedRow_,
                         static_cast<std::int32_t>(rowAtPoint(info.draggingLocation())));
}

bool SDTableView::startRowEndedAt(std::int32_t from, std::int32_t to) {
  if (to == -1 || to == from) return false;
  Object* d = delegate();
  if (!d) return false;
  const Ref<Object> args[] = {Ref<Object>(this), number(from), number(to)};
  if (d->respondsTo("tableView:willDepositRow:at:") &&
      !yes(d->perform("tableView:willDepositRow:at:", args)))
    return false;
  if (!yes(d->perform("tableView:didDepositRow:at:", args))) return false;
  reloadData();
  selectRowByExtendingSelection(to, false);
  return true;
}

void SDTableView::grabTableBits() {
  if (!tableCache_) return;
  grabbing_ = true;
  tableCache_->setPixmap(widget()->viewport()->grab());
  grabbing_ = false;
}

void SDTableView::grabRowBits() {
  if (!rowCache_) return;
  grabbing_ = true;
  rowCache_->setPixmap(
      widget()->viewport()->grab(inViewport(rectOfRow(draggedRow_), visibleRect())));
  grabbing_ = false;
}

ns::Image* SDTableView::imageForRow(std::int32_t row) {
  const ns::Size size = rectOfRow(row).size();
  if (!rowCache_ || rowCache_->size() != size) rowCache_ = ns::make<ns::Image>(size);
  grabRowBits();
  return rowCache_.get();
}

Ref<ns::Image> SDTableView::sizeCacheWindowTo(ns::Image* image, ns::Size size) const {
  if (image && image->size() == size) return Ref<ns::Image>(image);
  return ns::make<ns::Image>(size);
}

bool SDTableView::paintViewport(QPainter& painter) {
  if (!tracking_ || grabbing_ || !tableCache_) return false;
  const ns::Rect v = visibleRect();
  painter.drawPixmap(0, 0, tableCache_->pixmap());
  // The dragged row's empty slot.
  ns::Rect s = rectOfRow(draggedRow_);
  s.y -= 1;
  s.height += 1;
  const QRect slot = inViewport(s, v);
  const QPalette& pal = widget()->palette();
  painter.setPen(pal.color(QPalette::Mid));
  painter.drawRect(slot.adjusted(0, 0, -1, -1));
  painter.fillRect(slot.adjusted(2, 2, -2, -2), pal.color(QPalette::Shadow));
  if (rowCache_) {
    painter.setOpacity(0.75);
    painter.drawPixmap(inViewport(rowRect_, v).topLeft(), rowCache_->pixmap());
  }
  return true;
}
