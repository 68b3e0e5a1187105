#pragma once
// A pop-up button (NSPopUpButton): a list of items of which one is
// selected, shown as a Qt combo box. Each item's key equivalent becomes a
// shortcut of the window that holds the box, as in menus (QtMenu.h);
// choosing an item sends its own action to its target when it has one, else
// the button's action to the button's target, with the button as sender.

#include <QComboBox>
#include <QPointer>
#include <string>

#include "Platform/AppKit/Menu.h"

namespace ns {

class PopUpButton : public Object {
  NS_CLASS(PopUpButton)
 public:
  PopUpButton();
  ~PopUpButton() override;

  // The box may be placed in a window's layout; it goes with the button.
  QComboBox* widget() const { return box_.data(); }
  Menu* menu() const { return menu_.get(); }
  // Shows the items of the menu from now on (kept, not copied).
  void setMenu(Menu* menu);

  void removeAllItems();
  MenuItem* addItem(std::string title, std::string keyEquivalent, std::int64_t tag);
  std::size_t numberOfItems() const { return menu_->numberOfItems(); }
  MenuItem* itemAtIndex(std::size_t i) const { return menu_->itemAtIndex(i); }

  // NotFound when nothing is selected.
  std::uint64_t indexOfSelectedItem() const;
  MenuItem* selectedItem() const;
  void selectItemAtIndex(std::uint64_t i);

  // The text shown on the button.
  std::string title() const { return title_; }
  void setTitle(std::string t);

  Object* target() const { return target_.get(); }
  void setTarget(Object* t) { target_ = t; }
  const std::string& action() const { return action_; }
  void setAction(std::string a) { action_ = std::move(a); }

  // As if the user chose item i.
  void choose(std::uint64_t i);

 private:
  void sync();
  Ref<Menu> menu_;
  QPointer<QComboBox> box_;
  std::string title_;
  std::string action_;
  Weak<Object> target_;
  bool syncing_ = false;
};

}  // namespace ns
