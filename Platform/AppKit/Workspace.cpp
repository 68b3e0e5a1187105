#include "Platform/AppKit/Workspace.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <filesystem>

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/String.h"

namespace ns::Workspace {

bool launchApplication(const std::string& bundlePath) {
  Ref<Bundle> bundle = Bundle::bundleWithPath(bundlePath);
  if (!bundle) return false;
  // An application bundle's executable is a program, not a shared object.
  std::string name = std::filesystem::path(bundle->bundlePath()).stem().string();
  if (auto* exe = as<String>(bundle->objectForInfoDictionaryKey("CFBundleExecutable")))
    name = exe->str();
  std::string program = bundle->bundlePath() + "/Contents/Linux/" + name;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(program, ec)) return false;
  return QProcess::startDetached(QString::fromStdString(program), {});
}

bool openURL(const std::string& address) {
  QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) return false;
  return QDesktopServices::openUrl(url);
}

}  // namespace ns::Workspace
