/*
 * Rebuilds a QMenu from its model and decides which items are enabled and which shortcuts they
 * get. refill() first retires the old submenus and actions, then creates an action per item,
 * assigns its key and validates it. Submenus are filled by their own constructor, so one refill
 * covers the whole tree.
 */
#include "Platform/AppKit/QtMenu.h"

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/Number.h"

namespace ns {

bool validateMenuItem(MenuItem& item) {
  Object* target = item.target();
  if (target && target->respondsTo("validateMenuItem:")) {
    // An item whose validation fails stays disabled.
    Ref<Object> answer;
    if (!sendAction(target, "validateMenuItem:", &item, answer)) return false;
    // A missing answer, or one that is not a Number, also disables the item.
    auto* yes = as<Number>(answer.get());
    return yes && yes->boolValue();
  }
  return item.isEnabled();
}

QKeySequence shortcutOfKeyEquivalent(const std::string& key) {
  if (key.empty()) return {};
  const QString k = QString::fromStdString(key);
  // Only a single upper-case letter adds Shift; "5" or a longer key name gets Ctrl alone.
  const bool shifted = k.size() == 1 && k[0].isLetter() && k[0].isUpper();
  return QKeySequence((shifted ? "Ctrl+Shift+" : "Ctrl+") + k);
}

void setKeyEquivalentOf(QAction& action, const std::string& key) {
  const QKeySequence shortcut = shortcutOfKeyEquivalent(key);
  QObject* window = action.parent();
  if (shortcut.isEmpty() || !window) {
    action.setShortcut(shortcut);
    return;
  }
  while (window->parent()) window = window->parent();
  // The search covers the whole tree under the topmost parent, submenus included, so the first
  // action to get a key keeps it.
  for (const QAction* other : window->findChildren<QAction*>())
    if (other != &action && other->shortcut() == shortcut) return;
  action.setShortcut(shortcut);
}

QtMenu::QtMenu(Menu* model, QWidget* parent)
    : QMenu(QString::fromStdString(model->title()), parent), model_(model) {
  connect(this, &QMenu::aboutToShow, this, &QtMenu::refill);
  refill();
}

void QtMenu::refill() {
  for (auto* sub : findChildren<QtMenu*>(Qt::FindDirectChildrenOnly)) {
    // Going, its keys are free for the new items.
    for (QAction* a : sub->findChildren<QAction*>()) a->setShortcut({});
    // The submenu stays a child until the event loop deletes it, so the search for taken keys
    // would still find its actions.
    sub->deleteLater();
  }
  clear();
  for (const Ref<MenuItem>& item : model_->items()) {
    QAction* action;
    if (item->hasSubmenu()) {
      action = addMenu(new QtMenu(item->submenu(), this));
      action->setText(QString::fromStdString(item->title()));
    } else {
      action = addAction(QString::fromStdString(item->title()));
      // The handler's copy of the reference keeps the item alive as long as the connection.
      connect(action, &QAction::triggered, this, [item] { item->sendAction(); });
    }
    setKeyEquivalentOf(*action, item->keyEquivalent());
    action->setEnabled(validateMenuItem(*item));
  }
}

}  // namespace ns
