#pragma once
// A widget inside the panel that a plug-in menu item brings to the front,
// the item found by its title; null when there is none.

#include <string>

#include "Frameworks/Ombrette/OmbretteDriver.h"

template <class Widget>
Widget* widgetOfMenuPanel(OmbretteDriver& driver, const std::string& title) {
  ns::Menu* menu = driver.ombretteMenu();
  ns::MenuItem* item = menu ? menu->itemWithTitle(title) : nullptr;
  auto* panel = item ? ns::as<ns::Window>(item->target()) : nullptr;
  return panel ? panel->contentView()->findChild<Widget*>() : nullptr;
}
