// The coordinator's toolbar (Distributor(ToolbarController)): "Inspector",
// "Ombrettes" pulling down the plug-in menu, and "ToggleOwnInspector" switching
// between the coordinator's own inspector and the global one.
#include <QCheckBox>
#include <QToolButton>

#include "Frameworks/Ombrino/Distributor.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/QtMenu.h"
#include "Platform/Foundation/String.h"

using ns::Ref;

namespace {

// Wraps plain C strings as string objects, keeping their order, which is also the order of the
// default items.
Ref<ns::Array> texts(std::initializer_list<const char*> list) {
  auto array = ns::Array::mutableArray();
  for (const char* t : list) array->addObject(ns::String::with(t));
  return array;
}

// Gives an item the same text in the toolbar and in the customization palette.
Ref<ns::ToolbarItem> labelled(const std::string& identifier, const char* label, const char* tip) {
  auto item = ns::make<ns::ToolbarItem>(identifier);
  item->setLabel(label);
  item->setPaletteLabel(label);
  item->setToolTip(tip);
  return item;
}

}  // namespace

void Distributor::setupToolbarWithWindow(ns::Window* window) {
  auto toolbar = ns::make<ns::Toolbar>("DistributorToolbar");
  toolbar->setAllowsUserCustomization(true);
  // The mode before the saved configuration is read, so that it cannot be
  // saved over with no items.
  toolbar->setDisplayMode(ns::Toolbar::DisplayMode::IconOnly);
  // The delegate supplies the items, so it is in place before the saved configuration is turned on
  // and may ask for them.
  toolbar->setDelegate(this);
  toolbar->setAutosavesConfiguration(true);
  if (window) window->setToolbar(toolbar.get());
}

// The own-inspector switch is left out here; users can add it from the allowed items.
Ref<ns::Array> Distributor::toolbarDefaultItemIdentifiers(ns::Toolbar*) {
  return texts({"Inspector", "Ombrettes"});
}

Ref<ns::Array> Distributor::toolbarAllowedItemIdentifiers(ns::Toolbar*) {
  return texts({"Inspector", "Ombrettes", "ToggleOwnInspector",
                ns::ToolbarCustomizeToolbarItemIdentifier, ns::ToolbarFlexibleSpaceItemIdentifier,
                ns::ToolbarSpaceItemIdentifier, ns::ToolbarSeparatorItemIdentifier});
}

// Builds a new item at each call, so the same identifier can serve several windows and the
// palette. Identifiers other than the three handled here give null.
Ref<ns::ToolbarItem> Distributor::toolbarItemForItemIdentifierWillBeInsertedIntoToolbar(
    ns::Toolbar*, const std::string& identifier, bool) {
  if (identifier == "Inspector") {
    auto item = labelled(identifier, "Inspector", "Show General Purpose Object Inspector");
    item->setImage(ns::Image::imageNamed("Find"));
    ns::bindAction(*item, this, "showInspector:");
    return item;
  }
  if (identifier == "ToggleOwnInspector") {
    auto item =
        labelled(identifier, "Own/Global Inspector", "Toggle between own and global Inspector");
    auto* box = new QCheckBox("Own Inspector");
    box->setGeometry(0, 0, 120, 30);
    // Read once, when the item is built; an inspector created or removed elsewhere does not update
    // the box through this line.
    box->setChecked(hasOwnInspector());
    auto cell = ns::make<ns::Cell>(box);
    // Both references are weak: the connection lives as long as the box, and must neither keep the
    // coordinator or the cell alive nor call a coordinator that is gone.
    ns::Weak<Distributor> self(this);
    ns::Weak<ns::Cell> sender(cell.get());
    // Qt emits clicked for user action but not for setChecked, so setting the box from code does
    // not switch inspectors.
    QObject::connect(box, &QCheckBox::clicked, box, [self, sender] {
      if (self) ns::runAction([&] { self->toggleOwnInspectorStateFromSender(sender.get()); });
    });
    item->setView(box, cell.get());
    item->setMinSize({30, 30});
    item->setMaxSize({100, 30});
    ns::bindAction(*item, this, "toggleOwnInspector:");
    auto form = ns::MenuItem::with("Own Inspector");
    // The menu form uses the plain toggle, which needs no state from its sender.
    ns::bindAction(*form, this, "toggleOwnInspector:");
    item->setMenuFormRepresentation(form.get());
    return item;
  }
  if (identifier != "Ombrettes") return nullptr;
  auto item = labelled(identifier, "Ombrettes", "Menu for local Ombrettes");
  // A pull-down of the plug-in menu, submenus and all; like every toolbar
  // control it leaves the keyboard focus where it was.
  ns::Menu* plugIns = ombrettesMenuCell_ ? ombrettesMenuCell_->submenu() : nullptr;
  auto* button = new QToolButton;
  button->setText("Ombrettes");
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setFocusPolicy(Qt::NoFocus);
  // QToolButton::setMenu does not take ownership, so the button is also handed to the menu itself.
  // With no plug-in menu yet, the button simply has nothing to pull down.
  if (plugIns) button->setMenu(new ns::QtMenu(plugIns, button));
  button->setGeometry(0, 0, 150, 30);
  item->setView(button);
  item->setMinSize({150, 30});
  item->setMaxSize({250, 30});
  auto form = ns::MenuItem::with(item->label());
  // Shares the very menu the button shows, so both offer the same plug-ins.
  form->setSubmenu(plugIns);
  item->setMenuFormRepresentation(form.get());
  return item;
}
