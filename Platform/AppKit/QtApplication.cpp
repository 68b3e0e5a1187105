/*
 * Delivers Qt events inside runAction; handled starts as false, which is the answer when a raised
 * failure cuts the delivery short.
 */
#include "Platform/AppKit/QtApplication.h"

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/FileDescriptor.h"

namespace ns {

QtApplication::QtApplication(int& argc, char** argv) : QApplication(argc, argv) {
  ignoreFileSizeSignal();
}

bool QtApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  runAction([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace ns
