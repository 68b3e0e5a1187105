#include "Platform/AppKit/Application.h"

#include <QCoreApplication>
#include <fstream>

#include "Platform/Foundation/Number.h"

namespace ns {

NS_REGISTER_CLASS(Application, Object, 0)

Application& Application::shared() {
  static Application* app = [] {
    auto* a = new Application;  // lives for the whole run
    return a;
  }();
  return *app;
}

bool Application::isMainWindowDocumentEdited() const {
  Object* d = mainWindowDocument();
  if (!d || !d->respondsTo("isDocumentEdited")) return false;
  auto answer = as<Number>(d->perform("isDocumentEdited"));
  return answer && answer->boolValue();
}

std::string Application::processName() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationName().toStdString();
  std::ifstream comm("/proc/self/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

}  // namespace ns
