// The driver's script interpreter, reached by class name and named
// operations only: this library links no scripting library.
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/UserDefaults.h"

using ns::Object;
using ns::Ref;

namespace {

// Gives the driver a script console in a tab of its own and runs script files in it. The view and
// its interpreter are made on demand, through class names and named operations, so each entry
// point has to cope with their absence. Loading goes from the file panel or the remembered path to
// loadScript, which gets the interpreter, reads the text, turns it into a block and runs it. The
// interpreter is handed the driver and the distributor by name, and dropInterpreterView takes both
// back before the view goes.
constexpr const char* viewClassName = "ScriptInterpreterView";
constexpr const char* systemClassName = "ScriptSystem";

// The file's text: UTF-8 when it is, else read as Latin-1.
std::optional<std::string> readScript(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  // An empty file is no error: inserting nothing sets the fail bit on bytes, not on in, so the
  // result is empty text.
  if (!in || in.bad()) {
    error = "The script file " + path + " could not be read";
    return std::nullopt;
  }
  std::string text = bytes.str();
  if (ns::isValidUtf8(text)) return text;
  std::string utf8;
  // Unsigned, so that bytes from 0x80 up compare as 128 to 255 and not as negative numbers.
  for (unsigned char ch : text) {
    if (ch < 0x80) {
      utf8 += static_cast<char>(ch);
    } else {
      // Each Latin-1 byte from 0x80 up becomes two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then
      // 0x80 | 0x29 = 0xA9.
      utf8 += static_cast<char>(0xC0 | (ch >> 6));
      utf8 += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return utf8;
}

}  // namespace

std::string OmbretteDriver::scriptsDirectory() const {
  const char* home = std::getenv("HOME");
  // Without HOME the path starts at "/Library".
  return std::string(home ? home : "") + "/Library/Application Support/Ombrino/" + ombretteName() +
         "/Scripts";
}

Object* OmbretteDriver::scriptInterpreterViewCreateIfNecessary(bool create) {
  ns::Class* viewClass = ns::Class::named(viewClassName);
  if (!viewClass) return nullptr;
  // The kept view counts only while its tab is still there; if the tab has been removed, a new
  // view is built when create is true.
  if (interpreterView_ && tabView_ && tabView_->tabViewItemWithIdentifier(interpreterTab))
    return interpreterView_.get();
  if (!create || !tabView_) return nullptr;
  ns::TabViewItem* model = tabView_->tabViewItemWithIdentifier("Evaluation");
  // The tab is used only for its view's geometry, so the new view starts with the frame of its
  // neighbour; any first tab will do.
  if (!model) model = tabView_->tabViewItemAtIndex(0);
  Ref<ns::View> view(ns::as<ns::View>(viewClass->instantiate().get()));
  // The checks come before the tab is added, so a view without an interpreter leaves the tab view
  // and interpreterView_ untouched.
  if (!view || !view->respondsTo("interpreter")) return nullptr;
  if (model && model->view()) {
    const QRect f = model->view()->geometry();
    view->setFrame({double(f.x()), double(f.y()), double(f.width()), double(f.height())});
  }
  Ref<Object> interpreter = view->perform("interpreter");
  if (!interpreter) return nullptr;
  interpreter->perform("setShouldJournal:", {ns::Number::withBool(false)});
  // Scripts reach the driver and the distributor under these two names. dropInterpreterView must
  // clear the same names.
  interpreter->perform("setObject:forIdentifier:",
                       {Ref<Object>(this), ns::String::with("ombretteDriver")});
  interpreter->perform("setObject:forIdentifier:",
                       {Ref<Object>(distributor()), ns::String::with("distributor")});
  const Ref<Object> label = viewClass->respondsToClassOperation("label")
                                ? viewClass->performClassOperation("label")
                                : Ref<Object>(ns::String::with(interpreterTab));
  auto item = ns::make<ns::TabViewItem>(interpreterTab);
  item->setLabel(label->description());
  item->setView(view->widget());
  tabView_->addTabViewItem(item.get());
  interpreterView_ = view;
  return interpreterView_.get();
}

Object* OmbretteDriver::scriptInterpreterCreateIfNecessary(bool create) {
  Object* view = scriptInterpreterViewCreateIfNecessary(create);
  // The view keeps its interpreter, so the answer outlives this call.
  return view ? view->perform("interpreter").get() : nullptr;
}

void OmbretteDriver::showInterpreterView(Object*) {
  // A view is returned only when tabView_ exists, so the selection below needs no check of its
  // own.
  if (!scriptInterpreterViewCreateIfNecessary(true)) return ns::beep();
  tabView_->selectTabViewItemWithIdentifier(interpreterTab);
}

void OmbretteDriver::loadScriptAction(Object*) {
  // Uses the same defaults key as loadMostRecentScriptAction, which is how that action finds the
  // last choice.
  loadScriptFromStandardDirectoryKeyTypes(scriptsDirectory(), lastScriptKey(),
                                          ns::Array::with({ns::String::with("lua")}).get());
}

void OmbretteDriver::loadMostRecentScriptAction(Object*) {
  ns::UserDefaults* defaults = ns::UserDefaults::standardUserDefaults();
  Ref<ns::String> path = defaults ? defaults->stringForKey(lastScriptKey()) : nullptr;
  // With nothing remembered the action does nothing; it opens no file panel.
  if (path && !path->str().empty()) loadScript(path->str());
}

Ref<ns::String> OmbretteDriver::loadScriptFromStandardDirectoryKeyTypes(
    const std::string& directory, const std::string& key, const ns::Array* types) {
  ns::UserDefaults* defaults = ns::UserDefaults::standardUserDefaults();
  ns::OpenPanelRequest request;
  request.title = "Load Script";
  if (types)
    for (const auto& t : *types) request.fileTypes.push_back(t->description());
  Ref<ns::String> remembered = defaults ? defaults->stringForKey(key) : nullptr;
  if (remembered && !remembered->str().empty()) {
    // The panel opens where the last script was: "/a/b/run.lua" gives directory "/a/b" and file
    // name "run.lua". The directory argument serves only when nothing is remembered.
    const std::filesystem::path last(remembered->str());
    request.directory = last.parent_path().string();
    request.fileName = last.filename().string();
  } else {
    request.directory = directory;
  }
  const std::optional<std::string> chosen = ns::PanelService::current().runOpenPanel(request);
  // The choice is stored before loading, so a script that fails can be tried again as the most
  // recent one. Cancelling the panel forgets the remembered path.
  if (defaults) {
    if (chosen)
      defaults->setObjectForKey(ns::String::with(*chosen).get(), key);
    else
      defaults->removeObjectForKey(key);
  }
  // Null stands for both a cancelled panel and a script that did not load.
  if (!chosen || !loadScript(*chosen)) return nullptr;
  return ns::String::with(*chosen);
}

Ref<ns::String> OmbretteDriver::loadScript(const std::string& path) {
  ns::runAlertPanel("Deprecation Warning",
                    "The script interpreter is only available on system versions before 10.10 "
                    "with an older version of this application.",
                    {"OK"});
  // Creates the console tab if needed, without selecting it. The file is read only once the
  // interpreter and its "sys" object are known to exist.
  Object* interpreter = scriptInterpreterCreateIfNecessary(true);
  ns::Class* systemClass = ns::Class::named(systemClassName);
  if (!interpreter || !systemClass) return nullptr;
  const Ref<Object> system =
      interpreter->perform("objectForIdentifier:found:", {ns::String::with("sys"), Ref<Object>()});
  if (!system || !system->classObject().isSubclassOf(*systemClass)) return nullptr;
  std::string error;
  const std::optional<std::string> text = readScript(path, error);
  if (!text) {
    ns::log::error(error);
    ns::beep();
    return nullptr;
  }
  const Ref<Object> block = system->perform("blockFromString:", {ns::String::with(*text)});
  if (!block) return nullptr;
  // Prefers the guarded form when the block offers it. The script gets its own path as argument,
  // and its result is dropped: a returned path says that the block was run, not what it answered.
  const char* run = block->respondsTo("guardedValue:") ? "guardedValue:" : "value:";
  block->perform(run, {ns::String::with(path)});
  return ns::String::with(path);
}

void OmbretteDriver::dropInterpreterView() {
  if (!interpreterView_) return;
  // The local reference keeps the view alive to the end of the method, while the tab and the
  // parent widget let go of it.
  Ref<ns::View> view = std::move(interpreterView_);
  const Ref<Object> interpreter = view->perform("interpreter");
  if (interpreter) {
    // Undoes the names set at creation, so scripts can no longer reach the driver through them.
    interpreter->perform("setObject:forIdentifier:",
                         {Ref<Object>(), ns::String::with("ombretteDriver")});
    interpreter->perform("setObject:forIdentifier:",
                         {Ref<Object>(), ns::String::with("distributor")});
  }
  if (tabView_)
    if (ns::TabViewItem* item = tabView_->tabViewItemWithIdentifier(interpreterTab))
      tabView_->removeTabViewItem(item);
  // Out of the window, which may go at once: a line typed in the console may
  // be closing the driver, and the console's widget must outlive its key.
  if (QWidget* widget = view->widget()) widget->setParent(nullptr);
}
