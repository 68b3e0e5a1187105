/*
 * Sounds the system beep and counts every request, even without a QApplication.
 */
#include "Platform/AppKit/Beep.h"

#include <QApplication>

namespace ns {

namespace {
std::uint64_t beeps = 0;
}

void beep() {
  ++beeps;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

std::uint64_t beepCount() { return beeps; }

}  // namespace ns
