/*
 * Builds a toolbar's items by asking the delegate, shows them as actions of a QToolBar and stores
 * the arrangement in the user defaults. items_ and actions_ run in step: the action at an index
 * displays the item at that index, so an edit has to touch both. setDelegate and
 * setAutosavesConfiguration lead to loadItems, which rebuilds from the stored identifiers or,
 * without them, from the delegate's defaults; both routes add items through
 * insertItemWithItemIdentifierAtIndex. The context menu and the Customize item open a menu whose
 * entries come back as toggleItem or restoreDefaultItems.
 */
#include "Platform/AppKit/Toolbar.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/QtMenu.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/UserDefaults.h"

namespace ns {

NS_REGISTER_CLASS(ToolbarItem, Object, 0)
NS_REGISTER_CLASS_WITH(Toolbar, Object, 0, [](Class& c) {
  // The customization menu and the Customize item send these selectors by name, so the strings
  // must match those in customizationMenu and makeItem.
  NS_OPERATION(c, "toggleItem:", &Toolbar::toggleItem);
  NS_OPERATION(c, "restoreDefaultItems:", &Toolbar::restoreDefaultItems);
  NS_OPERATION(c, "runCustomizationPalette:", &Toolbar::runCustomizationPalette);
})

namespace {

// saveConfiguration writes both keys and loadItems reads them. Under another identifiers key
// loadItems would find no list and start from the defaults.
constexpr const char* itemIdentifiersKey = "TB Item Identifiers";
constexpr const char* displayModeKey = "TB Display Mode";

bool isStandard(std::string_view id) {
  return id == ToolbarCustomizeToolbarItemIdentifier || id == ToolbarFlexibleSpaceItemIdentifier ||
         id == ToolbarSpaceItemIdentifier || id == ToolbarSeparatorItemIdentifier;
}

// Spacing items may stand more than once; every other item once.
bool isSpacing(std::string_view id) {
  return id == ToolbarFlexibleSpaceItemIdentifier || id == ToolbarSpaceItemIdentifier ||
         id == ToolbarSeparatorItemIdentifier;
}

// Copies the strings of a delegate's or stored answer into a new array and skips other objects;
// anything but an array gives an empty list. Callers can therefore cast each element to String
// without a check.
Ref<Array> identifiersFrom(Object* answer) {
  auto list = Array::mutableArray();
  if (auto* array = as<Array>(answer))
    for (const auto& o : *array)
      if (auto* text = as<String>(o.get())) list->addObject(String::with(text->str()));
  return list;
}

bool contains(const Array& list, std::string_view id) {
  for (const auto& o : list)
    if (auto* text = as<String>(o.get()); text && text->str() == id) return true;
  return false;
}

Qt::ToolButtonStyle styleOf(Toolbar::DisplayMode mode) {
  switch (mode) {
    case Toolbar::DisplayMode::IconOnly:
      return Qt::ToolButtonIconOnly;
    case Toolbar::DisplayMode::LabelOnly:
      return Qt::ToolButtonTextOnly;
    default:
      return Qt::ToolButtonTextUnderIcon;
  }
}

}  // namespace

ToolbarItem::~ToolbarItem() {
  // A view inside a holder belongs to that parent; only one without a parent is deleted here.
  // view_ turns null by itself when Qt has already deleted the widget.
  if (view_ && !view_->parent()) delete view_.data();
}

void ToolbarItem::setView(QWidget* view, Object* owner) {
  view_ = view;
  viewOwner_ = owner;
}

bool ToolbarItem::sendAction() { return ns::sendAction(target(), action_, this); }

Toolbar::Toolbar(std::string identifier)
    : identifier_(std::move(identifier)), widget_(new QToolBar) {
  widget_->setMovable(false);
  widget_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The lambda holds a bare this, so the destructor has to cut the connection: the widget may live
  // on in a window.
  QObject::connect(widget_, &QWidget::customContextMenuRequested, widget_,
                   [this](const QPoint&) { runCustomizationPalette(nullptr); });
}

Toolbar::~Toolbar() {
  if (!widget_) return;
  QObject::disconnect(widget_, nullptr, widget_, nullptr);
  // These connections hold references to items and would still send their actions from a widget
  // that outlives the toolbar.
  for (auto& action : actions_)
    if (action) QObject::disconnect(action, nullptr, nullptr, nullptr);
  if (!widget_->parent()) delete widget_.data();
}

void Toolbar::setDelegate(Object* delegate) {
  delegate_ = delegate;
  if (items_.empty()) loadItems();
}

void Toolbar::setAutosavesConfiguration(bool autosaves) {
  autosaves_ = autosaves;
  if (autosaves && delegate()) loadItems();
}

void Toolbar::setDisplayMode(DisplayMode mode) {
  mode_ = mode;
  showAll();
  saveConfiguration();
}

Ref<Array> Toolbar::itemIdentifiers() const {
  auto list = Array::mutableArray();
  for (const auto& item : items_) list->addObject(String::with(item->itemIdentifier()));
  return list;
}

ToolbarItem* Toolbar::itemWithIdentifier(std::string_view identifier) const {
  for (const auto& item : items_)
    if (item->itemIdentifier() == identifier) return item.get();
  return nullptr;
}

Ref<Array> Toolbar::defaultItemIdentifiers() {
  Object* d = delegate();
  if (!d || !d->respondsTo("toolbarDefaultItemIdentifiers:")) return Array::mutableArray();
  return identifiersFrom(d->perform("toolbarDefaultItemIdentifiers:", {Ref<Object>(this)}).get());
}

Ref<Array> Toolbar::allowedItemIdentifiers() {
  Object* d = delegate();
  if (!d || !d->respondsTo("toolbarAllowedItemIdentifiers:")) return defaultItemIdentifiers();
  return identifiersFrom(d->perform("toolbarAllowedItemIdentifiers:", {Ref<Object>(this)}).get());
}

Ref<ToolbarItem> Toolbar::makeItem(const std::string& identifier, bool willBeInserted) {
  if (isStandard(identifier)) {
    auto item = make<ToolbarItem>(identifier);
    // The spacing items need no label or action, as showItem draws them by identifier alone.
    if (identifier == ToolbarCustomizeToolbarItemIdentifier) {
      item->setLabel("Customize");
      item->setPaletteLabel("Customize");
      item->setTarget(this);
      item->setAction("runCustomizationPalette:");
    }
    return item;
  }
  Object* d = delegate();
  static constexpr const char* selector =
      "toolbar:itemForItemIdentifier:willBeInsertedIntoToolbar:";
  // A null result means no item: with no delegate, no such method or an answer of another class,
  // the insertion is skipped.
  if (!d || !d->respondsTo(selector)) return nullptr;
  Ref<Object> answer = d->perform(
      selector, {Ref<Object>(this), String::with(identifier), Number::withBool(willBeInserted)});
  return Ref<ToolbarItem>(as<ToolbarItem>(answer.get()));
}

QAction* Toolbar::showItem(ToolbarItem& item, QAction* before) {
  const std::string& id = item.itemIdentifier();
  if (id == ToolbarSeparatorItemIdentifier) return widget_->insertSeparator(before);
  if (id == ToolbarFlexibleSpaceItemIdentifier || id == ToolbarSpaceItemIdentifier) {
    auto* space = new QWidget;
    if (id == ToolbarFlexibleSpaceItemIdentifier)
      space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
      space->setFixedWidth(8);
    return widget_->insertWidget(before, space);
  }
  const QString label = QString::fromStdString(item.label());
  // In label-only mode an item with a view falls through to the plain action below, and its view
  // is not placed.
  if (item.view() && mode_ != DisplayMode::LabelOnly) {
    QWidget* view = item.view();
    if (item.minSize().width > 0) view->setMinimumWidth(static_cast<int>(item.minSize().width));
    if (item.maxSize().width > 0) view->setMaximumWidth(static_cast<int>(item.maxSize().width));
    if (item.minSize().height > 0) view->setMinimumHeight(static_cast<int>(item.minSize().height));
    if (item.maxSize().height > 0) view->setMaximumHeight(static_cast<int>(item.maxSize().height));
    view->setToolTip(QString::fromStdString(item.toolTip()));
    // The holder goes with its action; the view is taken out before.
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return widget_->insertWidget(before, holder);
  }
  auto* action = new QAction(label, widget_);
  action->setToolTip(
      QString::fromStdString(item.toolTip().empty() ? item.label() : item.toolTip()));
  if (item.image()) action->setIcon(QIcon(item.image()->pixmap()));
  widget_->insertAction(before, action);
  if (MenuItem* form = item.menuFormRepresentation(); form && form->submenu() && item.view()) {
    // The label-only mode shows a view item's menu form.
    action->setMenu(new QtMenu(form->submenu(), widget_));
    // The button exists from insertAction on, so it can be looked up only now. InstantPopup opens
    // the menu at a plain click.
    if (auto* button = qobject_cast<QToolButton*>(widget_->widgetForAction(action)))
      button->setPopupMode(QToolButton::InstantPopup);
  } else {
    // The connection keeps the item alive as long as the action, until that is deleted or
    // disconnected.
    Ref<ToolbarItem> keep(&item);
    QObject::connect(action, &QAction::triggered, action, [keep] { keep->sendAction(); });
  }
  // An item without image shows its label even among icons.
  if (!item.image())
    if (auto* button = qobject_cast<QToolButton*>(widget_->widgetForAction(action)))
      button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return action;
}

// Deleting an action deletes its holder and whatever is inside, so the views are taken out first.
// items_ stays as it is; the caller refills actions_ or clears items_ too.
void Toolbar::dropActions() {
  for (const auto& item : items_)
    if (item->view()) item->view()->setParent(nullptr);
  for (auto& action : actions_) delete action.data();
  actions_.clear();
}

void Toolbar::showAll() {
  if (!widget_) return;
  dropActions();
  // Comes before the items: the toolbar passes a style change on to its existing buttons, which
  // would undo the text-only style of items without image.
  widget_->setToolButtonStyle(styleOf(mode_));
  for (const auto& item : items_) actions_.emplace_back(showItem(*item, nullptr));
}

void Toolbar::insertItemWithItemIdentifierAtIndex(const std::string& identifier,
                                                  std::size_t index) {
  if (!isSpacing(identifier) && itemWithIdentifier(identifier)) return;
  Ref<ToolbarItem> item = makeItem(identifier, true);
  if (!item || !widget_) return;
  // The action now at the index becomes the following neighbour. With three items, index 1 inserts
  // before the second action, while 7 is clamped to 3 and gives null, which appends.
  index = std::min(index, items_.size());
  QAction* before = index < actions_.size() ? actions_[index].data() : nullptr;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
  actions_.insert(actions_.begin() + static_cast<std::ptrdiff_t>(index),
                  QPointer<QAction>(showItem(*item, before)));
  saveConfiguration();
}

void Toolbar::removeItemAtIndex(std::size_t index) {
  if (index >= items_.size()) return;
  // Holds the item until the end, so that the item, and with it its now parentless view, outlasts
  // the action and its holder.
  Ref<ToolbarItem> keep = items_[index];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  if (keep->view()) keep->view()->setParent(nullptr);  // goes with the item
  delete actions_[index].data();
  actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(index));
  saveConfiguration();
}

void Toolbar::resetToDefaultItems() {
  // Must precede the clearing of items_, which dropActions walks to detach the views.
  dropActions();
  items_.clear();
  const Ref<Array> defaults = defaultItemIdentifiers();
  for (const auto& id : *defaults)
    insertItemWithItemIdentifierAtIndex(as<String>(id.get())->str(), items_.size());
  // Successful insertions have saved already; this call also stores an empty list when there are
  // no defaults.
  saveConfiguration();
}

void Toolbar::loadItems() {
  Dictionary* saved =
      autosaves_ && UserDefaults::standardUserDefaults()
          ? UserDefaults::standardUserDefaults()->dictionaryForKey(configurationKey())
          : nullptr;
  auto* ids = saved ? as<Array>(saved->objectForKey(itemIdentifiersKey)) : nullptr;
  if (!ids) return resetToDefaultItems();
  // A number outside 0 to 3 is no DisplayMode and leaves mode_ unchanged.
  if (auto* mode = as<Number>(saved->objectForKey(displayModeKey)))
    if (auto m = mode->longLongValue(); m >= 0 && m <= 3) mode_ = static_cast<DisplayMode>(m);
  const Ref<Array> allowed = allowedItemIdentifiers();
  // Taken as a copy before any insertion, because each insertion saves. With a, b and c stored,
  // the stored list is just a after the first one.
  const Ref<Array> wanted = identifiersFrom(ids);
  dropActions();
  items_.clear();
  widget_->setToolButtonStyle(styleOf(mode_));
  for (const auto& o : *wanted) {
    const std::string& id = as<String>(o.get())->str();
    if (isStandard(id) || contains(*allowed, id))
      insertItemWithItemIdentifierAtIndex(id, items_.size());
  }
}

void Toolbar::saveConfiguration() const {
  UserDefaults* defaults = UserDefaults::standardUserDefaults();
  // Without an identifier, different toolbars would share one key.
  if (!autosaves_ || !defaults || identifier_.empty()) return;
  auto config = Dictionary::mutableDictionary();
  config->setObjectForKey(itemIdentifiers().get(), itemIdentifiersKey);
  config->setObjectForKey(Number::withInt(static_cast<int>(mode_)).get(), displayModeKey);
  defaults->setObjectForKey(config.get(), configurationKey());
}

Ref<Menu> Toolbar::customizationMenu() {
  auto menu = Menu::withTitle("Customize Toolbar");
  if (!customizable_) return menu;
  const Ref<Array> allowed = allowedItemIdentifiers();
  for (const auto& o : *allowed) {
    const std::string& id = as<String>(o.get())->str();
    if (id == ToolbarCustomizeToolbarItemIdentifier) continue;
    ToolbarItem* present = itemWithIdentifier(id);
    std::string title = id;
    // An item not in the toolbar is listed by its raw identifier, since none is made just to read
    // its label.
    if (present && !present->paletteLabel().empty()) title = present->paletteLabel();
    if (id == ToolbarFlexibleSpaceItemIdentifier) title = "Flexible Space";
    if (id == ToolbarSpaceItemIdentifier) title = "Space";
    if (id == ToolbarSeparatorItemIdentifier) title = "Separator";
    MenuItem* entry = menu->addItemWithTitle(title, "toggleItem:", "");
    entry->setTarget(this);
    // The identifier travels as the represented object, where toggleItem finds it; the title is
    // for display only.
    entry->setRepresentedObject(String::with(id).get());
    // Spacing entries stay unticked, as choosing one adds another.
    entry->setState(present && !isSpacing(id) ? 1 : 0);
  }
  menu->addItemWithTitle("Use Default Items", "restoreDefaultItems:", "")->setTarget(this);
  return menu;
}

void Toolbar::runCustomizationPalette(Object*) {
  if (!customizable_ || !widget_) return;
  Ref<Menu> menu = customizationMenu();
  QtMenu shown(menu.get(), widget_);
  shown.exec(QCursor::pos());
}

void Toolbar::toggleItem(MenuItem* sender) {
  auto* id = sender ? as<String>(sender->representedObject()) : nullptr;
  if (!id) return;
  // Spacing skips the search and is appended again; for others, a present item is removed and an
  // absent one goes to the end.
  if (!isSpacing(id->str()))
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (items_[i]->itemIdentifier() == id->str()) return removeItemAtIndex(i);
  insertItemWithItemIdentifierAtIndex(id->str(), items_.size());
}

}  // namespace ns
