#pragma once
// Shows a model menu in Qt: the QMenu is refilled from the model each time
// it opens, so the model stays the one source of truth. An item whose target
// answers "validateMenuItem:" is enabled by that answer. A key equivalent is
// Ctrl and the key, with Shift when the key is an upper-case letter; within
// one window a key works once, so a later item holding the key of an
// earlier one shows none.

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

// The shortcut of a key equivalent ("s" Ctrl+S, "S" Ctrl+Shift+S); none for
// the empty text.
QKeySequence shortcutOfKeyEquivalent(const std::string& key);
// Gives the action the key equivalent's shortcut unless another action of
// the window the action's widget lies in holds it already.
void setKeyEquivalentOf(QAction& action, const std::string& key);

}  // namespace ns
