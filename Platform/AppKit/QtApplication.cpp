#include "Platform/AppKit/QtApplication.h"

#include "Platform/AppKit/ActionFunnel.h"

namespace ns {

QtApplication::QtApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QtApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  runAction([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace ns
