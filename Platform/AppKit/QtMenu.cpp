#include "Platform/AppKit/QtMenu.h"

#include "Platform/Foundation/Number.h"

namespace ns {

bool validateMenuItem(MenuItem& item) {
  Object* target = item.target();
  if (target && target->respondsTo("validateMenuItem:")) {
    auto answer = as<Number>(target->perform("validateMenuItem:", {Ref<Object>(&item)}));
    return answer && answer->boolValue();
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
