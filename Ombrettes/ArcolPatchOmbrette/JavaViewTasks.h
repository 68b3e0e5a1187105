#pragma once
// The viewer processes one formatter started. A model is written, in ISO
// 8859-1 and replacing the file as a whole, to "orbit.jvx" in a folder of
// the user's own (mode 0700) in the temporary folder; the viewer is the
// program run with the arguments "javaview", "CodeBase=<code base>" and the
// model's path, never through a shell, in an environment that holds
// CLASSPATH (the code base's three jars) and, when set, DISPLAY,
// WAYLAND_DISPLAY, XAUTHORITY and XDG_RUNTIME_DIR. Finished viewers are
// reaped; the others are terminated when the list goes.
//
// A code base that is no absolute folder (after "~") or holds ":", a
// missing jar or program, and a model that cannot be written raise naming
// it, and nothing starts.

#include <QtGlobal>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QObject;

class JavaViewTasks {
 public:
  // The name of what the refusals raise.
  static constexpr const char* exceptionName = "JavaView";
  static constexpr const char* modelFileName = "orbit.jvx";

  JavaViewTasks();
  ~JavaViewTasks();
  JavaViewTasks(const JavaViewTasks&) = delete;
  JavaViewTasks& operator=(const JavaViewTasks&) = delete;

  void showModel(const std::string& program, const std::string& codeBase, std::string_view model);
  std::vector<qint64> processIds() const;

  // The folder the models go to, made when missing; raises when it cannot
  // be made or is not the user's own.
  static std::string modelFolder();

 private:
  std::unique_ptr<QObject> processes_;
};
