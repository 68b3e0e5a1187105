#pragma once
// Shows a model menu in Qt: the QMenu is refilled from the model each time
// it opens, so the model stays the one source of truth. An item whose target
// answers "validateMenuItem:" is enabled by that answer.

#include <QMenu>

#include "Platform/AppKit/Menu.h"

namespace ns {

class QtMenu : public QMenu {
 public:
  QtMenu(Menu* model, QWidget* parent = nullptr);
  Menu* model() const { return model_.get(); }
  // Refills the QMenu from the model now (also done on every opening).
  void refill();

 private:
  Ref<Menu> model_;
};

// Whether the item is enabled after asking its target to validate it.
bool validateMenuItem(MenuItem& item);

}  // namespace ns
