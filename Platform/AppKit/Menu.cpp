/*
 * Keeps a menu's items in order and finds them by walking the list from the front, so the first
 * match wins when tags or titles repeat. Both forms of addItemWithTitle end in addItem, and the
 * pointers they return are borrowed from the menu's own references.
 */
#include "Platform/AppKit/Menu.h"

#include <algorithm>

#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"

namespace ns {

NS_REGISTER_CLASS_WITH(Menu, Object, 0, [](Class& c) {
  NS_OPERATION(c, "title", &Menu::title);
  NS_OPERATION(c, "numberOfItems", &Menu::numberOfItems);
})

MenuItem* Menu::itemWithTag(std::int64_t tag) const {
  for (const auto& i : items_)
    if (i->tag() == tag) return i.get();
  return nullptr;
}

MenuItem* Menu::itemWithTitle(std::string_view title) const {
  for (const auto& i : items_)
    if (i->title() == title) return i.get();
  return nullptr;
}

std::uint64_t Menu::indexOfItem(const MenuItem* item) const {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& i) { return i == item; });
  return it == items_.end() ? NotFound : static_cast<std::uint64_t>(it - items_.begin());
}

void Menu::addItem(MenuItem* item) {
  NS_PARAMETER_ASSERT(item != nullptr);
  items_.emplace_back(item);
}

MenuItem* Menu::addItemWithTitle(std::string title, std::string action, std::string keyEquivalent) {
  auto item = MenuItem::with(std::move(title), std::move(action), std::move(keyEquivalent));
  addItem(item);
  return item.get();  // the menu holds it
}

MenuItem* Menu::addItemWithTitle(std::string title, std::string action, std::string keyEquivalent,
                                 Object* target) {
  // The action starts empty because bindAction sets it together with the target, logging a
  // selector the target does not answer.
  MenuItem* item = addItemWithTitle(std::move(title), "", std::move(keyEquivalent));
  bindAction(*item, target, action);
  return item;
}

// Compares by identity and drops every entry of the item if it was added twice. The item may be
// destroyed here if the menu held the last reference.
void Menu::removeItem(const MenuItem* item) {
  std::erase_if(items_, [&](const auto& i) { return i == item; });
}

}  // namespace ns
