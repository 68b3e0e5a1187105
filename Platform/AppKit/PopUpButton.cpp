/*
 * Mirrors a model menu in a combo box and turns a choice into an action. Changes made through the
 * button alter the menu first and then call sync(), which rebuilds the box and its shortcuts; the
 * box's index is the only record of the selection. A click and a shortcut both end in choose(),
 * and syncing_ keeps the box's own updates from being taken for choices.
 */
#include "Platform/AppKit/PopUpButton.h"

#include <QAction>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/QtMenu.h"
#include "Platform/Foundation/Binding.h"

namespace ns {

NS_REGISTER_CLASS_WITH(PopUpButton, Object, 0, [](Class& c) {
  NS_OPERATION(c, "selectedItem", &PopUpButton::selectedItem);
  NS_OPERATION(c, "indexOfSelectedItem", &PopUpButton::indexOfSelectedItem);
  NS_OPERATION(c, "title", &PopUpButton::title);
})

PopUpButton::PopUpButton() : menu_(Menu::withTitle("")), box_(new QComboBox) {
  QObject::connect(box_.data(), &QComboBox::activated, box_.data(), [this](int i) {
    if (!syncing_) choose(static_cast<std::uint64_t>(i));
  });
}

PopUpButton::~PopUpButton() {
  // The box may sit in a window that outlives the button; it must not call back.
  delete box_.data();
}

void PopUpButton::removeAllItems() {
  menu_->removeAllItems();
  sync();
}

MenuItem* PopUpButton::addItem(std::string title, std::string keyEquivalent, std::int64_t tag) {
  MenuItem* item = menu_->addItemWithTitle(std::move(title), "", std::move(keyEquivalent));
  item->setTag(tag);
  sync();
  return item;
}

std::uint64_t PopUpButton::indexOfSelectedItem() const {
  int i = box_ ? box_->currentIndex() : -1;
  return i < 0 ? NotFound : static_cast<std::uint64_t>(i);
}

MenuItem* PopUpButton::selectedItem() const {
  auto i = indexOfSelectedItem();
  return i == NotFound ? nullptr : menu_->itemAtIndex(i);
}

// An index past the end leaves the selection as it is. No action is sent from here; choose() does
// that.
void PopUpButton::selectItemAtIndex(std::uint64_t i) {
  if (i >= numberOfItems() || !box_) return;
  syncing_ = true;
  box_->setCurrentIndex(static_cast<int>(i));
  syncing_ = false;
}

void PopUpButton::setTitle(std::string t) {
  title_ = std::move(t);
  // The combo box displays the current item's text, so the title appears as its tool tip.
  if (box_) box_->setToolTip(QString::fromStdString(title_));
}

void PopUpButton::setMenu(Menu* menu) {
  menu_ = menu ? Ref<Menu>(menu) : Menu::withTitle("");
  sync();
}

void PopUpButton::choose(std::uint64_t i) {
  selectItemAtIndex(i);
  MenuItem* item = menu_->itemAtIndex(i);
  if (item && !item->action().empty())
    sendAction(item->target(), item->action(), this);
  else
    sendAction(target(), action_, this);
}

// The earlier selection is not kept: Qt selects the first item added to an empty box, and an empty
// menu leaves none.
void PopUpButton::sync() {
  if (!box_) return;
  syncing_ = true;
  box_->clear();
  // clear() removes the items but not these actions, whose handlers hold indexes into the previous
  // list.
  for (QAction* a : box_->actions()) {
    box_->removeAction(a);
    delete a;
  }
  for (std::size_t i = 0; i < menu_->numberOfItems(); ++i) {
    MenuItem* item = menu_->itemAtIndex(i);
    box_->addItem(QString::fromStdString(item->title()));
    if (item->keyEquivalent().empty()) continue;
    auto* shortcut = new QAction(box_.data());
    setKeyEquivalentOf(*shortcut, item->keyEquivalent());
    shortcut->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QAction::triggered, box_.data(), [this, i] { choose(i); });
    box_->addAction(shortcut);
  }
  syncing_ = false;
}

}  // namespace ns
