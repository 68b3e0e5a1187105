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
    auto* yes = as<Number>(answer.get());
    return yes && yes->boolValue();
  }
  return item.isEnabled();
}

QtMenu::QtMenu(Menu* model, QWidget* parent)
    : QMenu(QString::fromStdString(model->title()), parent), model_(model) {
  connect(this, &QMenu::aboutToShow, this, &QtMenu::refill);
  refill();
}

void QtMenu::refill() {
  for (auto* sub : findChildren<QtMenu*>(Qt::FindDirectChildrenOnly)) sub->deleteLater();
  clear();
  for (const Ref<MenuItem>& item : model_->items()) {
    QAction* action;
    if (item->hasSubmenu()) {
      action = addMenu(new QtMenu(item->submenu(), this));
      action->setText(QString::fromStdString(item->title()));
    } else {
      action = addAction(QString::fromStdString(item->title()));
      connect(action, &QAction::triggered, this, [item] { item->sendAction(); });
    }
    if (!item->keyEquivalent().empty())
      action->setShortcut(QKeySequence("Ctrl+" + QString::fromStdString(item->keyEquivalent())));
    action->setEnabled(validateMenuItem(*item));
  }
}

}  // namespace ns
