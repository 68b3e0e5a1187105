/*
 * Keeps a list of items beside the QTabWidget that shows their widgets, and matches the two by
 * widget pointer rather than by index. Selecting by identifier goes through the index and the item
 * to setCurrentWidget(); currentChanged then brings a change of tab, by click or by code, to
 * didSelect, which tells the delegate. An added item knows the tab widget, so a later label
 * reaches its tab.
 */
#include "Platform/AppKit/TabView.h"

#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include "Platform/AppKit/ActionFunnel.h"

namespace ns {

NS_REGISTER_CLASS(TabViewItem, Object, 0)
NS_REGISTER_CLASS(TabView, View, 0)

void TabViewItem::setLabel(std::string label) {
  label_ = std::move(label);
  if (!owner_ || !view_) return;
  int index = owner_->indexOf(view_);
  if (index >= 0) owner_->setTabText(index, QString::fromStdString(label_));
}

void TabViewItem::setView(QWidget* view) { view_ = view; }

TabView::TabView() : widget_(new QTabWidget) {
  QObject::connect(widget_, &QTabWidget::currentChanged, widget_,
                   [this](int index) { didSelect(index); });
}

TabView::TabView(const Rect& frame) : TabView() { setFrame(frame); }

TabView::~TabView() {
  if (!widget_) return;
  // Tearing down the pages can emit currentChanged, and a parent may keep the widget longer than
  // this object, so the connection is cut first.
  QObject::disconnect(widget_, nullptr, widget_, nullptr);
  if (!widget_->parent()) delete widget_.data();
}

QWidget* TabView::widget() const { return widget_; }

void TabView::addTabViewItem(TabViewItem* item) {
  if (!item || !widget_) return;
  if (!item->view_) item->view_ = new QWidget;
  // Listed before addTab(), because the first tab becomes current at once and didSelect looks its
  // item up in items_.
  items_.emplace_back(item);
  item->owner_ = widget_;
  widget_->addTab(item->view_, QString::fromStdString(item->label()));
}

void TabView::removeTabViewItem(TabViewItem* item) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [item](const Ref<TabViewItem>& i) { return i.get() == item; });
  if (it == items_.end()) return;
  // The list may hold the last reference, and the item is still used below. It leaves the list
  // before its tab goes, so a currentChanged from removeTab() finds the item that takes over.
  Ref<TabViewItem> keep(item);
  items_.erase(it);
  if (widget_ && item->view_) widget_->removeTab(widget_->indexOf(item->view_));
  item->owner_ = nullptr;
}

TabViewItem* TabView::tabViewItemAtIndex(std::int64_t index) const {
  return index >= 0 && index < numberOfTabViewItems() ? items_[index].get() : nullptr;
}

std::int64_t TabView::indexOfTabViewItemWithIdentifier(std::string_view identifier) const {
  // The first of several equal identifiers wins. NotFound is -1, which tabViewItemAtIndex turns
  // into null, so selecting an unknown identifier does nothing.
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->identifier() == identifier) return static_cast<std::int64_t>(i);
  return NotFound;
}

TabViewItem* TabView::tabViewItemWithIdentifier(std::string_view identifier) const {
  return tabViewItemAtIndex(indexOfTabViewItemWithIdentifier(identifier));
}

void TabView::selectTabViewItemWithIdentifier(std::string_view identifier) {
  selectTabViewItemAtIndex(indexOfTabViewItemWithIdentifier(identifier));
}

void TabView::selectTabViewItemAtIndex(std::int64_t index) {
  TabViewItem* item = tabViewItemAtIndex(index);
  if (item && widget_ && item->view_) widget_->setCurrentWidget(item->view_);
}

TabViewItem* TabView::selectedTabViewItem() const {
  if (!widget_) return nullptr;
  QWidget* current = widget_->currentWidget();
  for (const auto& item : items_)
    if (current && item->view_ == current) return item.get();
  return nullptr;
}

void TabView::setSmallControlSize() {
  if (!widget_) return;
  QFont font = widget_->tabBar()->font();
  font.setPointSizeF(font.pointSizeF() * 0.85);
  widget_->tabBar()->setFont(font);
}

Rect TabView::contentRect() const {
  if (!widget_) return {};
  const double frameWidth = widget_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  const double bar = widget_->tabBar()->sizeHint().height();
  const Rect f = frame();
  // For a 300 by 200 frame, a frame width of 2 and a bar 30 high this gives (2, 32, 296, 166); a
  // frame too small for them gives 0, not a negative size.
  return {frameWidth, bar + frameWidth, std::max(0.0, f.width - 2 * frameWidth),
          std::max(0.0, f.height - bar - 2 * frameWidth)};
}

void TabView::didSelect(int) {
  Object* d = delegate();
  // Once the last tab has gone there is no current item, and the delegate is not told.
  TabViewItem* item = selectedTabViewItem();
  if (!d || !item || !d->respondsTo("tabView:didSelectTabViewItem:")) return;
  // The delegate may release the tab view during the call.
  Ref<Object> keep(this);
  runAction([&] {
    d->perform("tabView:didSelectTabViewItem:", {Ref<Object>(this), Ref<Object>(item)});
  });
}

}  // namespace ns
