#pragma once
// A window's toolbar (NSToolbar) over a QToolBar. Its delegate makes the
// items: "toolbar:itemForItemIdentifier:willBeInsertedIntoToolbar:" (the
// toolbar, the identifier, a boolean), "toolbarDefaultItemIdentifiers:" and
// "toolbarAllowedItemIdentifiers:" (the toolbar). The four standard items
// (customize, flexible space, space, separator) are made here.
//
// A toolbar that autosaves its configuration keeps its item identifiers and
// display mode in the user defaults under "NSToolbar Configuration <id>"
// and starts from them (an identifier the delegate no longer allows is
// left out). The user customises it from the toolbar's context menu: every
// allowed item can be added or removed, and the defaults restored. A removed
// item is dropped: putting it back asks the delegate for a new one.
//
// An item shows its view when it has one, else its image (its label when
// there is no image); in the label-only mode an item with a view shows its
// menu form instead.

#include <QPointer>
#include <string>
#include <vector>

#include "Platform/AppKit/Geometry.h"
#include "Platform/AppKit/Image.h"
#include "Platform/AppKit/MenuItem.h"
#include "Platform/Foundation/Array.h"

class QAction;
#include <QToolBar>
class QWidget;

namespace ns {

inline constexpr const char* ToolbarCustomizeToolbarItemIdentifier =
    "NSToolbarCustomizeToolbarItem";
inline constexpr const char* ToolbarFlexibleSpaceItemIdentifier = "NSToolbarFlexibleSpaceItem";
inline constexpr const char* ToolbarSpaceItemIdentifier = "NSToolbarSpaceItem";
inline constexpr const char* ToolbarSeparatorItemIdentifier = "NSToolbarSeparatorItem";

class ToolbarItem : public Object {
  NS_CLASS(ToolbarItem)
 public:
  ToolbarItem() = default;
  explicit ToolbarItem(std::string identifier) : identifier_(std::move(identifier)) {}
  ~ToolbarItem() override;

  const std::string& itemIdentifier() const { return identifier_; }
  const std::string& label() const { return label_; }
  void setLabel(std::string label) { label_ = std::move(label); }
  const std::string& paletteLabel() const { return paletteLabel_; }
  void setPaletteLabel(std::string label) { paletteLabel_ = std::move(label); }
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string tip) { toolTip_ = std::move(tip); }
  Image* image() const { return image_.get(); }
  void setImage(Image* image) { image_ = image; }
  Object* target() const { return target_.get(); }
  void setTarget(Object* target) { target_ = target; }
  const std::string& action() const { return action_; }
  void setAction(std::string action) { action_ = std::move(action); }

  // The item's own control; the toolbar takes the widget. owner, when given,
  // is kept as long as the item (the model object of the widget).
  QWidget* view() const { return view_; }
  void setView(QWidget* view, Object* owner = nullptr);
  Object* viewOwner() const { return viewOwner_.get(); }
  Size minSize() const { return minSize_; }
  void setMinSize(Size size) { minSize_ = size; }
  Size maxSize() const { return maxSize_; }
  void setMaxSize(Size size) { maxSize_ = size; }
  MenuItem* menuFormRepresentation() const { return menuForm_.get(); }
  void setMenuFormRepresentation(MenuItem* item) { menuForm_ = item; }

  // Sends the action to the target with the item as sender.
  bool sendAction();

 private:
  std::string identifier_, label_, paletteLabel_, toolTip_, action_;
  Ref<Image> image_;
  Weak<Object> target_;
  QPointer<QWidget> view_;
  Ref<Object> viewOwner_;
  Size minSize_, maxSize_;
  Ref<MenuItem> menuForm_;
};

class Toolbar : public Object {
  NS_CLASS(Toolbar)
 public:
  enum class DisplayMode { Default = 0, IconAndLabel = 1, IconOnly = 2, LabelOnly = 3 };

  explicit Toolbar(std::string identifier = {});
  ~Toolbar() override;

  const std::string& identifier() const { return identifier_; }
  // Not retained. Setting it makes the items when the toolbar has none.
  Object* delegate() const { return delegate_.get(); }
  void setDelegate(Object* delegate);
  bool allowsUserCustomization() const { return customizable_; }
  void setAllowsUserCustomization(bool allows) { customizable_ = allows; }
  bool autosavesConfiguration() const { return autosaves_; }
  void setAutosavesConfiguration(bool autosaves);
  DisplayMode displayMode() const { return mode_; }
  void setDisplayMode(DisplayMode mode);

  QToolBar* widget() const { return widget_; }
  const std::vector<Ref<ToolbarItem>>& items() const { return items_; }
  Ref<Array> itemIdentifiers() const;
  ToolbarItem* itemWithIdentifier(std::string_view identifier) const;

  // Asks the delegate for a new item and shows it at the index (clamped).
  void insertItemWithItemIdentifierAtIndex(const std::string& identifier, std::size_t index);
  void removeItemAtIndex(std::size_t index);
  // Back to the delegate's default items.
  void resetToDefaultItems();

  Ref<Array> defaultItemIdentifiers();
  Ref<Array> allowedItemIdentifiers();

  // The customisation menu (the toolbar's context menu), filled now.
  Ref<Menu> customizationMenu();
  void runCustomizationPalette(Object* sender);

  // The key of the saved configuration.
  std::string configurationKey() const { return "NSToolbar Configuration " + identifier_; }
  // Chosen from the customisation menu.
  void toggleItem(MenuItem* sender);
  void restoreDefaultItems(MenuItem* sender) { resetToDefaultItems(); }

 private:
  Ref<ToolbarItem> makeItem(const std::string& identifier, bool willBeInserted);
  QAction* showItem(ToolbarItem& item, QAction* before);
  void showAll();
  // Takes the items' views out of their actions and deletes the actions.
  void dropActions();
  void saveConfiguration() const;
  void loadItems();

  std::string identifier_;
  Weak<Object> delegate_;
  bool customizable_ = false;
  bool autosaves_ = false;
  DisplayMode mode_ = DisplayMode::Default;
  QPointer<QToolBar> widget_;
  std::vector<Ref<ToolbarItem>> items_;
  std::vector<QPointer<QAction>> actions_;
};

}  // namespace ns
