// The driver's toolbar: "Import", "Evaluation", "InspectWeight" and the
// pop-up "Custom" with the plug-in's own menu items.
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrino/DistributorProtocols.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/AppKit/Toolbar.h"
#include "Platform/Foundation/Binding.h"

using ns::Object;
using ns::Ref;

namespace {

// The identifier is what the toolbar asks for and must match the names in the two identifier lists
// below; the action is the operation name sent to the driver.
struct ButtonItem {
  const char* identifier;
  const char* label;
  const char* toolTip;
  const char* image;
  const char* action;
};

constexpr ButtonItem buttonItems[] = {
    {"Import", "Import", "Import Predicates", "Find", "showImportView:"},
    {"Evaluation", "Evaluation", "Main Evaluation View", "calculate", "showEvaluationView:"},
    {"InspectWeight", "Inspect Weight", "Show calculated Weight in Inspector", "OB_Weight_File",
     "showWeightInInspector:"},
};

constexpr const char* customItem = "Custom";

Ref<ns::Array> texts(std::initializer_list<const char*> list) {
  auto array = ns::Array::mutableArray();
  for (const char* t : list) array->addObject(ns::String::with(t));
  return array;
}

}  // namespace

void OmbretteDriver::setupToolbar() {
  toolbar_ = ns::make<ns::Toolbar>(ombretteName());
  toolbar_->setAllowsUserCustomization(true);
  toolbar_->setDisplayMode(ns::Toolbar::DisplayMode::IconOnly);
  toolbar_->setDelegate(this);
  toolbar_->setAutosavesConfiguration(true);
  // The delegate is in place before the window gets the toolbar, so items asked for from then on
  // can be built by this driver.
  if (myWindow_) myWindow_->setToolbar(toolbar_.get());
}

// Does nothing without a coordinator that offers a global inspector. The weight is selected before
// the panel is shown, and a null weight is handed on as it is.
void OmbretteDriver::showWeightInInspector(Object* sender) {
  auto* appKit = dynamic_cast<DistributorAppKit*>(distributor());
  Object* inspector = appKit ? appKit->globalInspector() : nullptr;
  if (!inspector) return;
  inspector->perform("setSelectedObject:", {Ref<Object>(weight())});
  inspector->perform("showInspectorPanel:", {Ref<Object>(sender)});
}

Ref<ns::ToolbarItem> OmbretteDriver::toolbarItemForItemIdentifierWillBeInsertedIntoToolbar(
    ns::Toolbar*, const std::string& identifier, bool) {
  for (const ButtonItem& b : buttonItems) {
    if (identifier != b.identifier) continue;
    auto item = ns::make<ns::ToolbarItem>(identifier);
    item->setLabel(b.label);
    item->setPaletteLabel(b.label);
    item->setToolTip(b.toolTip);
    item->setImage(ns::Image::imageNamed(b.image));
    ns::bindAction(*item, this, b.action);
    return item;
  }
  // Identifiers that are neither in the table nor "Custom" get no item.
  if (identifier != customItem) return nullptr;
  // The plug-in's current custom items, made into a menu of their own.
  auto menu = ns::Menu::withTitle(customItem);
  auto popUp = ns::make<ns::PopUpButton>();
  // The insert calls take no menu and fill the one the driver holds. The new menu is therefore put
  // in its place for their duration and the plug-in's own put back afterwards; a return between
  // the two exchanges would leave the driver with the toolbar's menu.
  Ref<ns::Menu> plugInMenu = exchangeOmbretteMenu(menu);
  insertCustomMenuCells();
  insertStandardMenuCells();
  exchangeOmbretteMenu(plugInMenu);
  popUp->setMenu(menu.get());
  popUp->widget()->setGeometry(0, 0, 150, 30);
  auto item = ns::make<ns::ToolbarItem>(identifier);
  item->setLabel(customItem);
  item->setPaletteLabel(customItem);
  item->setToolTip("Custom Ombrette Menu");
  item->setView(popUp->widget(), popUp.get());
  item->setMinSize({150, 30});
  item->setMaxSize({250, 30});
  auto form = ns::MenuItem::with(item->label());
  // The pop-up and the menu form share one menu, so both offer the same items; the form stands in
  // where the toolbar can't show the view.
  form->setSubmenu(menu.get());
  item->setMenuFormRepresentation(form.get());
  return item;
}

Ref<ns::Array> OmbretteDriver::toolbarDefaultItemIdentifiers(ns::Toolbar*) {
  return texts({"Import", "Evaluation", customItem, "InspectWeight"});
}

// Has to contain every default identifier. The last four are the toolbar's standard items, for
// which the method building the items answers nullptr.
Ref<ns::Array> OmbretteDriver::toolbarAllowedItemIdentifiers(ns::Toolbar*) {
  return texts({"Import", "Evaluation", "InspectWeight", customItem,
                ns::ToolbarCustomizeToolbarItemIdentifier, ns::ToolbarFlexibleSpaceItemIdentifier,
                ns::ToolbarSpaceItemIdentifier, ns::ToolbarSeparatorItemIdentifier});
}
