#pragma once
// A widget inside the panel that a plug-in menu item brings to the front,
// the item found by its title; null when there is none.

#include <string>

#include "Frameworks/Ombrette/OmbretteDriver.h"

template <class Widget>
Widget* widgetOfMenuPanel(OmbretteDriver& driver, const std::string& title) {
  ns::Menu* menu = driver.ombretteMenu();
  for (std::size_t i = 0; menu && i < menu->numberOfItems(); ++i)
    if (menu->itemAtIndex(i)->title() == title)
      if (auto* panel = ns::as<ns::Window>(menu->itemAtIndex(i)->target()))
        return panel->contentView()->findChild<Widget*>();
  return nullptr;
}
