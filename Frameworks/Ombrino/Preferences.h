#pragma once
// The base of every preferences object: a table of named text parameters
// with typed access (values are stored as StringConverter writes them), kept
// in a preferences file (a property-list dictionary of texts, of the object's
// file type) or in the user defaults, with a panel. Awakening switches to
// file mode when the bundle that holds the class has a resource of the file
// type. A file that cannot be read leaves the table as it was. A panel
// closes on OK, Cancel and Escape.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Dictionary.h"

class QBoxLayout;
class SettingTable;

class Preferences : public ns::Object {
  NS_CLASS(Preferences)
 public:
  Preferences();
  ~Preferences() override;

  virtual void awakeFromNib();

  void setOwner(ns::Object* owner);
  ns::Object* owner() const { return owner_.get(); }
  const char* ownerName() const { return ownerName_.c_str(); }
  // Only a window, and only once.
  void setPanel(ns::Object* panel);
  ns::Window* panel() const { return panel_.get(); }
  // A further panel of these settings, owned elsewhere (a plug-in may
  // spread its settings over several): Escape in it is Cancel.
  void addPanel(ns::Window& panel);
  // Reset, Cancel and OK at the end of the row, sent with the panel as
  // sender.
  void addPanelButtons(QBoxLayout& row, ns::Window& panel);
  void setFilename(const char* path);
  // The empty text when there is none.
  std::string filename() const { return filename_.value_or(""); }
  const std::string& filetype() const { return filetype_; }
  void setUseFile(bool use) { useFile_ = use; }
  bool useFile() const { return useFile_; }
  ns::Dictionary* parameterTable() const { return table_.get(); }

  // Parameters; a missing name or value is ignored.
  void setParameterToStringValue(const char* name, const char* value);
  void setParameterToIntValue(const char* name, int value);
  void setParameterToDoubleValue(const char* name, double value);
  void setParameterToBoolValue(const char* name, bool value);
  // A matrix as the text "{a, b, c, }", row by row: a MathMatrix (found by
  // name) gives its reals, a matrix of cells the states of its buttons as
  // booleans and the texts of its other cells.
  void setParameterToMatrix(const char* name, ns::Object* matrix);
  // None when absent; valid while the parameter stays unchanged.
  const char* stringValueOfParameter(const char* name) const;
  int intValueOfParameter(const char* name) const;
  double doubleValueOfParameter(const char* name) const;
  bool boolValueOfParameter(const char* name) const;
  // Fills the matrix row by row; missing entries give 0.0, off or the empty
  // text.
  void getParameterForMatrix(const char* name, ns::Object* matrix) const;
  // The table's lines, sorted, appended to the mutable text.
  void appendPrefsToString(ns::String* text);

  // The rows of the settings, for a subclass that keeps them in one table
  // (SettingTable.h); none by default.
  virtual const SettingTable* settingTable() const { return nullptr; }
  // Hooks for subclasses: the panel into the parameter table and back, by
  // default the setting table's rows.
  virtual void collectPrefs();
  virtual void displayPrefs();
  virtual void makeParametersUnique() {}

  // Panel actions and storage.
  void showPrefsPanel(ns::Object* sender);
  // OK keeps the settings, Cancel (and Escape) brings back the stored ones;
  // both close the panel that sends them, every panel for another sender.
  void ok(ns::Object* sender);
  void cancel(ns::Object* sender);
  void reset(ns::Object* sender) { readPrefs(); }
  void writePrefs();
  virtual void writePrefsToDB();
  // Each answers the object on success and null otherwise.
  Preferences* writePrefsToFile(const char* path);
  void readPrefs();
  virtual void readPrefsFromDB();
  Preferences* readPrefsFromFile(const char* path);
  Preferences* openPrefsFile(ns::Object* sender);
  Preferences* savePrefsFile(ns::Object* sender);
  Preferences* savePrefsFileAs(ns::Object* sender);

  // The user defaults, as UTF-8 texts; none when absent.
  std::optional<std::string> getDefaultValueWithName(const char* name) const;
  void writeDefaultWithName(const char* value, const char* name);

 protected:
  void setFiletype(std::string type) { filetype_ = std::move(type); }
  // What a file gave (none when unreadable, with the reader's reason) into
  // the table; false leaves everything as it was. By default a dictionary
  // replaces the table and anything else is logged. A subclass may raise.
  virtual bool takePrefsFromFile(ns::Object* read, const char* path, const std::string& reason);
  // Where a panel for files of the type starts: the folder of the
  // preferences file (up to its last "/"), else the first resource of the
  // type in the bundle of the class, else the empty text.
  std::string panelFolderForType(std::string_view type) const;

 private:
  std::string ownerName_;
  ns::Weak<ns::Object> owner_;
  std::optional<std::string> filename_;
  std::string filetype_ = "prefs";
  // Escape in the panel cancels, and the panel closes with OK and Cancel.
  void watchPanel(ns::Window& panel);
  void closePanels(ns::Object* sender);

  ns::Ref<ns::Window> panel_;
  std::vector<ns::Weak<ns::Window>> morePanels_;
  ns::Ref<StringConverter> converter_;
  ns::Ref<ns::Dictionary> table_;
  bool useFile_ = false;
};
