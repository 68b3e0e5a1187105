/*
 * Writes a model to a file and runs an external viewer on it as a separate process. Starting goes
 * through a fixed order: code base, jars and program are checked first, then the file is written,
 * and only then is a process made, so a refusal on the way leaves none behind. The running viewers
 * are the children of one QObject, which serves as the list; they remove themselves when finished,
 * and the destructor ends the rest.
 */
#include "Ombrettes/ArcolPatchOmbrette/JavaViewTasks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QObject>
#include <QProcess>
#include <cerrno>
#include <cstring>

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Latin1.h"
#include "Platform/Foundation/Paths.h"

namespace {

[[noreturn]] void refuse(const std::string& reason) {
  ns::Exception::raise(JavaViewTasks::exceptionName, reason);
}

// stat follows symbolic links, so a link to a regular file counts as one.
bool isRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The code base as the class path and the viewer take it.
std::string checkedCodeBase(const std::string& written) {
  const std::string codeBase = ns::expandingTilde(written);
  struct stat info {};
  if (codeBase.empty() || codeBase[0] != '/' || ::stat(codeBase.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode))
    refuse("The viewer's code base \"" + written + "\" is not an absolute folder.");
  // The class path separates its entries by ":".
  if (codeBase.find(':') != std::string::npos)
    refuse("The viewer's code base \"" + codeBase + "\" holds \":\", which the class path cannot.");
  return codeBase;
}

QProcessEnvironment viewerEnvironment(const std::string& codeBase) {
  // Starts out empty rather than as a copy of this process's environment, so the viewer sees only
  // what is inserted below.
  QProcessEnvironment environment;
  std::string classPath;
  for (const char* jar : {"javaview.jar", "jvx.jar", "vgpapp.jar"}) {
    const std::string path = codeBase + "/jars/" + jar;
    if (!isRegularFile(path)) refuse("The viewer's jar " + path + " is missing.");
    classPath += (classPath.empty() ? "" : ":") + path;
  }
  environment.insert("CLASSPATH", QString::fromStdString(classPath));
  // What the viewer needs to open its window on this display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR"})
    if (qEnvironmentVariableIsSet(name)) environment.insert(name, qEnvironmentVariable(name));
  return environment;
}

// Ends a viewer, at once if it will not go when asked.
void end(QProcess& viewer) {
  // Blocks for up to two seconds after each of the two signals, so a stubborn viewer can hold up
  // the destructor for about four.
  if (viewer.state() == QProcess::NotRunning) return;
  viewer.terminate();
  if (viewer.waitForFinished(2000)) return;
  viewer.kill();
  viewer.waitForFinished(2000);
}

}  // namespace

JavaViewTasks::JavaViewTasks() : processes_(std::make_unique<QObject>()) {}

JavaViewTasks::~JavaViewTasks() {
  // A viewer that finishes during this loop is only marked by deleteLater, so the pointers in the
  // list stay valid until the parent deletes its children.
  for (QProcess* viewer : processes_->findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
    end(*viewer);
}

std::string JavaViewTasks::modelFolder() {
  const std::string folder =
      QDir::tempPath().toStdString() + "/ArcolPatch-" + std::to_string(::getuid());
  // An existing folder is no error yet; the checks below apply to it just as to a new one.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    refuse("The folder " + folder +
           " for the viewer's model cannot be made: " + std::strerror(errno) + ".");
  // Another user may have made it first, or put a link there.
  struct stat info {};
  // lstat does not follow a link, so a link fails the folder test. Any right for group or others
  // refuses it too: 0750 & 077 leaves 050.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 077) != 0)
    refuse("The folder " + folder +
           " for the viewer's model is not a folder that only you may use.");
  return folder;
}

void JavaViewTasks::showModel(const std::string& program, const std::string& codeBaseText,
                              std::string_view model) {
  const std::string codeBase = checkedCodeBase(codeBaseText);
  const QProcessEnvironment environment = viewerEnvironment(codeBase);
  if (!isRegularFile(program) || ::access(program.c_str(), X_OK) != 0)
    refuse("The viewer program " + program + " is missing or cannot be run.");
  const std::string path = modelFolder() + "/" + modelFileName;
  ns::AtomicFile::write(path, ns::encodeLatin1(model));

  auto* viewer = new QProcess(processes_.get());
  viewer->setProgram(QString::fromStdString(program));
  viewer->setArguments(
      {"javaview", QString::fromStdString("CodeBase=" + codeBase), QString::fromStdString(path)});
  viewer->setProcessEnvironment(environment);
  viewer->setStandardInputFile(QProcess::nullDevice());
  viewer->setStandardOutputFile(QProcess::nullDevice());
  viewer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The deletion waits for the event loop, so a finished viewer can still be a child for a while;
  // processIds therefore tests the state as well.
  QObject::connect(viewer, &QProcess::finished, viewer, &QObject::deleteLater);
  viewer->start();
  if (!viewer->waitForStarted()) {
    const std::string reason = viewer->errorString().toStdString();
    // A process that never started does not emit finished, so it is deleted by hand, after its
    // error text has been copied.
    delete viewer;
    refuse("The viewer program " + program + " could not be started: " + reason + ".");
  }
}

std::vector<qint64> JavaViewTasks::processIds() const {
  std::vector<qint64> ids;
  for (QProcess* viewer : processes_->findChildren<QProcess*>(Qt::FindDirectChildrenOnly))
    if (viewer->state() != QProcess::NotRunning) ids.push_back(viewer->processId());
  return ids;
}
