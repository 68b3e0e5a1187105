#pragma once
// A table view whose rows are dragged to a new place with the mouse. The
// delegate (SDMovingRowsProtocol) decides whether a drag starts and what a
// drop does; the view moves no data itself. A press held 0.1 s, or moved,
// starts a drag: constrained, the row image moves inside the view, drawn
// over the cached table, scrolling every 0.1 s while held beyond the edge;
// unconstrained, through drag and drop with "SDTableViewPrivatePBoardType"
// (the row as decimal text). A drop of that type is taken only from this
// view, and only the delegate's deposit changes anything.

#include <memory>

#include "Frameworks/TQAppKit/SDMovingRowsProtocol.h"
#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/TableView.h"

class QTimer;

inline constexpr const char* SDTableViewPrivatePBoardType = "SDTableViewPrivatePBoardType";

// The event with another location, all else kept.
ns::Ref<ns::Event> periodicEventWithLocationSetToPoint(const ns::Event& event, ns::Point point);
bool IncludesType(const std::vector<std::string>* types, const std::string& type);

class SDTableView : public ns::TableView {
  NS_CLASS(SDTableView)
 public:
  SDTableView();
  ~SDTableView() override;

  void copy(ns::Object* sender);
  void cut(ns::Object* sender);
  void paste(ns::Object* sender);
  using ns::Object::copy;

  void mouseDown(ns::Event& event) override;
  void mouseDragged(ns::Event& event) override;
  void mouseUp(ns::Event& event) override;
  // After the wait: whether a drag starts, and runs it.
  bool move(ns::Event& event);
  bool constrainedMove(ns::Event& event);
  bool unconstrainedMove(ns::Event& event);
  bool copyRowToPasteboard(std::int32_t row, ns::Pasteboard& pb);
  std::uint32_t draggingSourceOperationMaskForLocal(bool isLocal) override;
  bool acceptsTypesForSender(const std::vector<std::string>& types,
                             const ns::DraggingInfo& info) const;
  ns::DragOperation draggingEntered(ns::DraggingInfo& info) override;
  ns::DragOperation draggingUpdated(ns::DraggingInfo& info) override;
  bool performDragOperation(ns::DraggingInfo& info) override;
  bool startRowEndedAt(std::int32_t from, std::int32_t to);

  void grabTableBits();
  void grabRowBits();
  ns::Image* imageForRow(std::int32_t row);
  ns::Ref<ns::Image> sizeCacheWindowTo(ns::Image* image, ns::Size size) const;
  bool paintViewport(QPainter& painter) override;

  std::int32_t draggedRow() const { return draggedRow_; }
  bool isConstrainedMove() const { return constrainedMove_; }
  void setConstrainedMove(bool on) { constrainedMove_ = on; }
  bool needsControlKey() const { return needsControlKey_; }
  void setNeedsControlKey(bool on) { needsControlKey_ = on; }
  ns::Image* rowCache() const { return rowCache_.get(); }
  ns::Image* tableCache() const { return tableCache_.get(); }
  // Where the dragged row image stands during a constrained drag.
  ns::Rect draggedRowRect() const { return rowRect_; }
  bool isAutoScrolling() const;

 private:
  ns::Ref<ns::Image> delegateImageForRow(std::int32_t row);
  void track(const ns::Event& event);
  void finishConstrainedMove(const ns::Event& mouseUp);
  void startDecision();

  bool needsControlKey_ = false;
  bool constrainedMove_ = false;
  std::int32_t draggedRow_ = 0;
  ns::Ref<ns::Image> rowCache_;
  ns::Ref<ns::Image> tableCache_;

  ns::Ref<ns::Event> pending_;  // the press waiting to become a click or a drag
  ns::Ref<ns::Event> last_;     // the last location of a constrained drag
  bool tracking_ = false, grabbing_ = false, scrolled_ = false;
  ns::Rect rowRect_;
  float gripX_ = 0, gripY_ = 0;
  std::unique_ptr<QTimer> wait_, periodic_;
};
