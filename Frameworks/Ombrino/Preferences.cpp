/*
 * Moves settings between the controls of a panel, a dictionary of named texts and a property-list
 * file. Writing first collects the controls into the dictionary and, in file mode, then saves it;
 * reading a file replaces the dictionary and then displays it in the controls. The file flag picks
 * the route, and a null path turns a read or a write into the matching file panel. Typed values
 * pass through one shared converter on their way to and from text.
 */
#include "Frameworks/Ombrino/Preferences.h"

#include <QBoxLayout>
#include <QPushButton>
#include <algorithm>
#include <cstdlib>

#include "Frameworks/Ombrino/SettingTable.h"
#include "Frameworks/TQFoundation/MatrixParameterText.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/UserDefaults.h"

using ns::Object;
using ns::Ref;

// addPanelButtons refers to three of these actions by text, so a name changed here must change
// there too.
NS_REGISTER_CLASS_WITH(Preferences, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "showPrefsPanel:", &Preferences::showPrefsPanel);
  NS_OPERATION(c, "ok:", &Preferences::ok);
  NS_OPERATION(c, "cancel:", &Preferences::cancel);
  NS_OPERATION(c, "reset:", &Preferences::reset);
  NS_OPERATION(c, "openPrefsFile:", &Preferences::openPrefsFile);
  NS_OPERATION(c, "savePrefsFile:", &Preferences::savePrefsFile);
  NS_OPERATION(c, "savePrefsFileAs:", &Preferences::savePrefsFileAs);
})

Preferences::Preferences()
    : ownerName_(ns::Application::processName()),
      converter_(ns::make<StringConverter>()),
      table_(ns::Dictionary::mutableDictionary()) {}

// Only the main panel is closed; the further panels are held weakly and belong to others.
Preferences::~Preferences() {
  if (panel_) panel_->close();
}

// Takes the first resource of the file type. The name is set before the read, so an override of
// takePrefsFromFile already sees it, and it is cleared again if the read fails. File mode starts
// only after a successful read.
void Preferences::awakeFromNib() {
  auto found = ns::Bundle::bundleForClass(classObject()).pathsForResourcesOfType(filetype_);
  if (found.empty()) return;
  setFilename(found.front().c_str());
  if (readPrefsFromFile(found.front().c_str()))
    setUseFile(true);
  else
    setFilename(nullptr);
}

void Preferences::setOwner(Object* owner) {
  if (!owner_) owner_ = owner;
}

// An object that is not a window is ignored without using up the single assignment, so a later
// call can still set the panel.
void Preferences::setPanel(Object* panel) {
  if (panel_) return;
  auto* window = ns::as<ns::Window>(panel);
  if (!window) return;
  panel_ = window;
  watchPanel(*window);
}

void Preferences::addPanel(ns::Window& panel) {
  morePanels_.emplace_back(&panel);
  watchPanel(panel);
}

void Preferences::watchPanel(ns::Window& panel) {
  // Escape leaves the panel as Cancel would: the stored settings come back.
  panel.setCancelAction(
      [self = ns::Weak<Preferences>(this), window = ns::Weak<ns::Window>(&panel)] {
        // The window goes along as the sender, so closePanels hides just the panel in which Escape
        // was pressed. Both handles are weak because the callback keeps neither object alive.
        if (Preferences* p = self.get()) p->cancel(window.get());
      });
}

void Preferences::addPanelButtons(QBoxLayout& row, ns::Window& panel) {
  row.addStretch();
  // Only the first entry is spelled out as a pair; it fixes the element type that the other two
  // are built to.
  for (auto [title, name] : {std::pair{"Reset", "reset:"}, {"Cancel", "cancel:"}, {"OK", "ok:"}}) {
    auto* button = new QPushButton(title);
    // The button is also the context object, so the connection ends with it. The action is looked
    // up once, when the button is made, and not at each click.
    QObject::connect(button, &QPushButton::clicked, button,
                     [self = ns::Weak<Preferences>(this), window = ns::Weak<ns::Window>(&panel),
                      action = ns::checkedAction(this, name)] {
                       if (Preferences* p = self.get()) ns::sendAction(p, action, window.get());
                     });
    row.addWidget(button);
  }
}

// With a main panel A and a further panel B, sender B hides B alone, while a menu item or null as
// sender hides both.
void Preferences::closePanels(Object* sender) {
  std::vector<ns::Window*> panels;
  if (panel_) panels.push_back(panel_.get());
  for (const auto& w : morePanels_)
    if (w) panels.push_back(w.get());
  const bool fromOne = std::find(panels.begin(), panels.end(), sender) != panels.end();
  for (ns::Window* w : panels)
    if (!fromOne || w == sender) w->orderOut();
}

void Preferences::ok(Object* sender) {
  writePrefs();
  closePanels(sender);
}

// Edits in the controls reach the table only through collectPrefs, so displaying the table again
// is enough to discard them outside file mode. In file mode the file is read anew.
void Preferences::cancel(Object* sender) {
  readPrefs();
  closePanels(sender);
}

void Preferences::setFilename(const char* path) {
  filename_ = path ? std::optional<std::string>(path) : std::nullopt;
}

// --- parameters -------------------------------------------------------------

void Preferences::setParameterToStringValue(const char* name, const char* value) {
  if (name && value) table_->setObjectForKey(ns::String::with(value), name);
}

// The converter is shared scratch state: its text must go into the table before the next
// conversion overwrites it. The other typed setters work the same way.
void Preferences::setParameterToIntValue(const char* name, int value) {
  converter_->setIntValue(value);
  setParameterToStringValue(name, converter_->UTF8String());
}

void Preferences::setParameterToDoubleValue(const char* name, double value) {
  converter_->setDoubleValue(value);
  setParameterToStringValue(name, converter_->UTF8String());
}

void Preferences::setParameterToBoolValue(const char* name, bool value) {
  converter_->setBoolValue(value);
  setParameterToStringValue(name, converter_->UTF8String());
}

// A value that is not a string, such as a nested dictionary from a file, counts as absent.
const char* Preferences::stringValueOfParameter(const char* name) const {
  auto* value = name ? ns::as<ns::String>(table_->objectForKey(name)) : nullptr;
  return value ? value->UTF8String() : nullptr;
}

// An absent parameter is converted as empty text, so the result does not tell absent from stored.
// A caller that needs the difference asks stringValueOfParameter first, as SettingTable::display
// does.
int Preferences::intValueOfParameter(const char* name) const {
  const char* v = stringValueOfParameter(name);
  converter_->setCStringValue(v ? v : "");
  return converter_->intValue();
}

double Preferences::doubleValueOfParameter(const char* name) const {
  const char* v = stringValueOfParameter(name);
  converter_->setCStringValue(v ? v : "");
  return converter_->doubleValue();
}

bool Preferences::boolValueOfParameter(const char* name) const {
  const char* v = stringValueOfParameter(name);
  converter_->setCStringValue(v ? v : "");
  return converter_->boolValue();
}

// When the matrix gives no text, the parameter keeps its earlier value.
void Preferences::setParameterToMatrix(const char* name, Object* matrix) {
  if (auto text = matrixParameterText(matrix)) setParameterToStringValue(name, text->c_str());
}

void Preferences::getParameterForMatrix(const char* name, Object* matrix) const {
  setMatrixFromParameterText(matrix, stringValueOfParameter(name));
}

// Collects first, so the text reflects what the panel shows now and the table is updated as a side
// effect.
void Preferences::appendPrefsToString(ns::String* text) {
  collectPrefs();
  std::vector<std::string> lines;
  // The property-list text: one entry per line, braces on lines of their own.
  std::string all = ns::PropertyList::write(table_, ns::PropertyListFormat::OpenStep);
  while (!all.empty() && all.back() == '\n') all.pop_back();
  // For "{", "a = 1;" and "}" on three lines, the pieces start at 0, 2 and 9. The last one has no
  // newline after it and ends the loop.
  for (std::size_t start = 0;;) {
    std::size_t end = all.find('\n', start);
    lines.push_back(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Whole lines are sorted, braces included, so the result is no longer a property list: the
  // example becomes "a = 1;", "{", "}".
  std::sort(lines.begin(), lines.end());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) text->append("\n");
    text->append(lines[i]);
  }
}

// --- storage ----------------------------------------------------------------

void Preferences::showPrefsPanel(Object*) {
  if (panel_) panel_->makeKeyAndOrderFront();
}

void Preferences::writePrefs() {
  if (useFile_)
    writePrefsToFile(filename_ ? filename_->c_str() : nullptr);
  else
    writePrefsToDB();
}

void Preferences::collectPrefs() {
  if (const SettingTable* table = settingTable()) table->collect(*this);
}

void Preferences::displayPrefs() {
  if (const SettingTable* table = settingTable()) table->display(*this);
}

// The base stops at the parameter table and does not touch the user defaults; a subclass that
// stores there overrides this.
void Preferences::writePrefsToDB() { collectPrefs(); }

// A null path asks the user through savePrefsFileAs, which comes back here with the chosen path,
// so the detour runs once. A failed write is logged and answered with null, but the table has
// already been collected.
Preferences* Preferences::writePrefsToFile(const char* path) {
  if (!path) return savePrefsFileAs(nullptr);
  collectPrefs();
  try {
    ns::PropertyList::writeFile(path, table_);
  } catch (const ns::Exception& e) {
    ns::log::error(std::string("Preferences not written to ") + path + ": " + e.reason());
    return nullptr;
  }
  return this;
}

void Preferences::readPrefs() {
  if (useFile_)
    readPrefsFromFile(filename_ ? filename_->c_str() : nullptr);
  else
    readPrefsFromDB();
}

void Preferences::readPrefsFromDB() {
  // Must come before the display, so that the controls show whatever an override adjusted.
  makeParametersUnique();
  displayPrefs();
}

Preferences* Preferences::readPrefsFromFile(const char* path) {
  if (!path) return openPrefsFile(nullptr);
  Ref<ns::Object> read;
  // Stands for a file that was read but holds something else; an exception from the reader
  // replaces it.
  std::string reason = "it holds no dictionary";
  try {
    read = ns::PropertyList::readFile(path, ns::PropertyListMutability::MutableContainers);
  } catch (const ns::Exception& e) {
    reason = e.reason();
  }
  // A failed read keeps the parameters the object had.
  if (!takePrefsFromFile(read.get(), path, reason)) return nullptr;
  makeParametersUnique();
  displayPrefs();
  return this;
}

bool Preferences::takePrefsFromFile(Object* read, const char* path, const std::string& reason) {
  auto* table = ns::as<ns::Dictionary>(read);
  if (!table) {
    ns::log::error(std::string("Preferences not read from ") + path + ": " + reason);
    return false;
  }
  // The file's dictionary replaces the table instead of being merged, so keys it lacks are gone.
  // The copy is mutable because the setters write into it.
  table_ = ns::as<ns::Dictionary>(table->mutableCopy());
  return true;
}

Preferences* Preferences::openPrefsFile(Object*) {
  ns::OpenPanelRequest request;
  request.title = "Open Preferences";
  request.treatsPackagesAsDirectories = true;
  request.fileTypes = {filetype_};
  request.directory = panelFolderForType(filetype_);
  // Reached with neither a file name nor a resource. With HOME as /home/u and the owner name Foo,
  // the panel starts in /home/u/Library/Foo.
  if (request.directory.empty()) {
    const char* home = std::getenv("HOME");
    request.directory = std::string(home ? home : "") + "/Library/" + ownerName_;
  }
  // A file refused, or a read that raises, leaves the file name as it was.
  auto restore = ns::scopeExit([this, previous = filename_] { filename_ = previous; });
  auto chosen = ns::PanelService::current().runOpenPanel(request);
  if (!chosen) return nullptr;
  setFilename(chosen->c_str());
  if (!readPrefsFromFile(chosen->c_str())) return nullptr;
  // From here the new name stays. Every earlier way out, a cancelled panel included, puts the
  // previous one back.
  restore.release();
  setUseFile(true);
  return this;
}

std::string Preferences::panelFolderForType(std::string_view type) const {
  if (filename_) {
    // For "/a/b.prefs" the last slash is at 2 and the answer is "/a/". A name without a slash is
    // answered whole.
    std::size_t slash = filename_->rfind('/');
    return slash == std::string::npos ? *filename_ : filename_->substr(0, slash + 1);
  }
  auto found = ns::Bundle::bundleForClass(classObject()).pathsForResourcesOfType(type);
  return found.empty() ? std::string() : found.front();
}

Preferences* Preferences::savePrefsFile(Object*) {
  if (!filename_) return savePrefsFileAs(nullptr);
  if (writePrefsToFile(filename_->c_str())) {
    setUseFile(true);
    return this;
  }
  // Without a name, the next save asks for a file again.
  setFilename(nullptr);
  return nullptr;
}

Preferences* Preferences::savePrefsFileAs(Object*) {
  ns::SavePanelRequest request;
  request.requiredFileType = filetype_;
  request.treatsPackagesAsDirectories = true;
  auto chosen = ns::PanelService::current().runSavePanel(request);
  if (!chosen) return nullptr;
  // The name must be set before savePrefsFile, which would otherwise call back here.
  setFilename(chosen->c_str());
  return savePrefsFile(nullptr);
}

std::optional<std::string> Preferences::getDefaultValueWithName(const char* name) const {
  if (!name) return std::nullopt;
  auto value = ns::UserDefaults::standardUserDefaults()->stringForKey(name);
  return value ? std::optional<std::string>(value->str()) : std::nullopt;
}

void Preferences::writeDefaultWithName(const char* value, const char* name) {
  if (value && name)
    ns::UserDefaults::standardUserDefaults()->setObjectForKey(ns::String::with(value), name);
}
