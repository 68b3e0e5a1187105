/*
 * Exposes a menu item's properties as named operations and passes its action on to the action
 * funnel. The members defined here rather than in the header sit where Menu is a complete type, as
 * the header only declares it.
 */
#include "Platform/AppKit/MenuItem.h"

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/Foundation/Binding.h"

namespace ns {

NS_REGISTER_CLASS_WITH(MenuItem, Object, 0, [](Class& c) {
  NS_OPERATION(c, "title", &MenuItem::title);
  NS_OPERATION(c, "tag", &MenuItem::tag);
  NS_OPERATION(c, "state", &MenuItem::state);
  NS_OPERATION(c, "representedObject", &MenuItem::representedObject);
  NS_OPERATION(c, "submenu", &MenuItem::submenu);
})

MenuItem::MenuItem() = default;
MenuItem::MenuItem(std::string title, std::string action, std::string keyEquivalent)
    : title_(std::move(title)), action_(std::move(action)), key_(std::move(keyEquivalent)) {}
MenuItem::~MenuItem() = default;

Ref<MenuItem> MenuItem::with(std::string title, std::string action, std::string keyEquivalent) {
  return make<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
}

void MenuItem::setSubmenu(Menu* m) { submenu_ = m; }

// The ns:: is needed, since the member's name hides the free function. The enabled state is not
// consulted.
bool MenuItem::sendAction() { return ns::sendAction(target(), action_, this); }

}  // namespace ns
