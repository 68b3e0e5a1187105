#pragma once
// A tab view (NSTabView) over a QTabWidget: items with an identifier, a
// label and a view. The delegate is told "tabView:didSelectTabViewItem:"
// when the selection changes. The widget goes with the tab view unless a
// window or layout took it.

#include <QPointer>
#include <QTabWidget>
#include <string>
#include <vector>

#include "Platform/AppKit/View.h"

namespace ns {

class TabViewItem : public Object {
  NS_CLASS(TabViewItem)
 public:
  TabViewItem() = default;
  explicit TabViewItem(std::string identifier) : identifier_(std::move(identifier)) {}

  const std::string& identifier() const { return identifier_; }
  const std::string& label() const { return label_; }
  void setLabel(std::string label);
  // Null once the widget has gone with its tab view.
  QWidget* view() const { return view_; }
  // The tab view takes the widget when the item is added.
  void setView(QWidget* view);

 private:
  friend class TabView;
  std::string identifier_, label_;
  QPointer<QWidget> view_;
  QPointer<QTabWidget> owner_;
};

class TabView : public View {
  NS_CLASS(TabView)
 public:
  static constexpr std::int64_t NotFound = -1;

  TabView();
  explicit TabView(const Rect& frame);
  ~TabView() override;

  QWidget* widget() const override;
  QTabWidget* tabWidget() const { return widget_; }

  Object* delegate() const { return delegate_.get(); }
  void setDelegate(Object* d) { delegate_ = d; }

  void addTabViewItem(TabViewItem* item);
  void removeTabViewItem(TabViewItem* item);
  std::int64_t numberOfTabViewItems() const { return static_cast<std::int64_t>(items_.size()); }
  TabViewItem* tabViewItemAtIndex(std::int64_t index) const;
  std::int64_t indexOfTabViewItemWithIdentifier(std::string_view identifier) const;
  TabViewItem* tabViewItemWithIdentifier(std::string_view identifier) const;
  void selectTabViewItemWithIdentifier(std::string_view identifier);
  void selectTabViewItemAtIndex(std::int64_t index);
  TabViewItem* selectedTabViewItem() const;

  // The small control size: the tabs' font at the small system size.
  void setSmallControlSize();
  // Where the items' views lie, in the tab view's own coordinates.
  Rect contentRect() const;

 private:
  void didSelect(int index);
  QPointer<QTabWidget> widget_;
  std::vector<Ref<TabViewItem>> items_;
  Weak<Object> delegate_;
};

}  // namespace ns
