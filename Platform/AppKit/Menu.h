#pragma once
// A menu (NSMenu) as a model object: a title and an ordered list of items.

#include <string>
#include <vector>

#include "Platform/AppKit/MenuItem.h"
#include "Platform/Foundation/Array.h"

namespace ns {

class Menu : public Object {
  NS_CLASS(Menu)
 public:
  Menu() = default;
  explicit Menu(std::string title) : title_(std::move(title)) {}
  static Ref<Menu> withTitle(std::string title) { return make<Menu>(std::move(title)); }

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }

  std::size_t numberOfItems() const { return items_.size(); }
  const std::vector<Ref<MenuItem>>& items() const { return items_; }
  MenuItem* itemAtIndex(std::size_t i) const {
    return i < items_.size() ? items_[i].get() : nullptr;
  }
  // The first item with the tag, or null.
  MenuItem* itemWithTag(std::int64_t tag) const;
  MenuItem* itemWithTitle(std::string_view title) const;
  // NotFound when the menu does not hold the item.
  std::uint64_t indexOfItem(const MenuItem* item) const;

  void addItem(MenuItem* item);
  MenuItem* addItemWithTitle(std::string title, std::string action, std::string keyEquivalent);
  // The same, its action bound to target through bindAction (NibRegistry.h).
  MenuItem* addItemWithTitle(std::string title, std::string action, std::string keyEquivalent,
                             Object* target);
  void removeItem(const MenuItem* item);
  void removeAllItems() { items_.clear(); }

 private:
  std::string title_;
  std::vector<Ref<MenuItem>> items_;
};

}  // namespace ns
