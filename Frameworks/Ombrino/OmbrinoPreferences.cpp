#include "Frameworks/Ombrino/OmbrinoPreferences.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <cstdlib>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/UserDefaults.h"

NS_REGISTER_CLASS_WITH(OmbrinoPreferences, Preferences, 0, [](ns::Class& c) {
  NS_OPERATION(c, "getOmbretteDirectory:", &OmbrinoPreferences::getOmbretteDirectory);
  NS_OPERATION(c, "getOperatorDirectory:", &OmbrinoPreferences::getOperatorDirectory);
  NS_OPERATION(c, "getStemmaDirectory:", &OmbrinoPreferences::getStemmaDirectory);
  NS_OPERATION(c, "getWeightDirectory:", &OmbrinoPreferences::getWeightDirectory);
  NS_OPERATION(c, "getFileDirectory:", &OmbrinoPreferences::getFileDirectory);
})

const std::array<OmbrinoPreferences::Setting, OmbrinoPreferences::FolderCount>&
OmbrinoPreferences::settings() {
  static const std::array<Setting, FolderCount> table{{
      {"OmbretteDir", "", "Locate Ombrette Directory"},
      {"OperatorDir", "", "Locate Operator Directory"},
      {"StemmaDir", "~/Library/Ombrino/Stemmata", "Locate Stemma Directory"},
      {"WeightDir", "~/Library/Ombrino/Weights", "Locate Weight Directory"},
      {"MusicFileDir", "~/Library/Predicates", "Locate Music Files Directory"},
  }};
  return table;
}

OmbrinoPreferences::OmbrinoPreferences() { setFiletype("OmbrinoPrefs"); }

void OmbrinoPreferences::makePanel() {
  auto window = ns::make<ns::Window>();
  window->setTitle("Preferences");
  auto* form = new QFormLayout;
  const char* labels[] = {"Ombrettes", "Operators", "Stemmata", "Weights", "Music files"};
  for (int f = 0; f < FolderCount; ++f) {
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit;
    auto* choose = new QPushButton("Set...");
    QObject::connect(choose, &QPushButton::clicked, edit,
                     [this, f] { ns::runAction([&] { getFolder(static_cast<Folder>(f)); }); });
    row->addWidget(edit);
    row->addWidget(choose);
    form->addRow(labels[f], row);
    fields_[f] = edit;
  }
  auto* buttons = new QHBoxLayout;
  addPanelButtons(*buttons, *window);
  form->addRow(buttons);
  static_cast<QBoxLayout*>(window->contentView()->layout())->addLayout(form);
  setPanel(window);
}

std::string OmbrinoPreferences::text(Folder f) const {
  return fields_[f] ? fields_[f]->text().toStdString() : std::string();
}

void OmbrinoPreferences::show(Folder f, const std::string& text) {
  if (fields_[f]) fields_[f]->setText(QString::fromStdString(text));
}

std::string OmbrinoPreferences::folderOrBuiltIn(Folder f) const {
  std::string t = text(f);
  return t.empty() ? ns::Bundle::mainBundle().builtInPlugInsPath() : t;
}

void OmbrinoPreferences::awakeFromNib() {
  Preferences::awakeFromNib();
  if (useFile()) return;
  for (int f = 0; f < FolderCount; ++f) {
    auto stored = getDefaultValueWithName(settings()[f].key);
    show(static_cast<Folder>(f), stored ? *stored : settings()[f].defaultValue);
  }
}

void OmbrinoPreferences::collectPrefs() {
  for (int f = 0; f < FolderCount; ++f)
    setParameterToStringValue(settings()[f].key, text(static_cast<Folder>(f)).c_str());
}

void OmbrinoPreferences::displayPrefs() {
  for (int f = 0; f < FolderCount; ++f) {
    const char* value = stringValueOfParameter(settings()[f].key);
    show(static_cast<Folder>(f), value ? value : "");
  }
}

void OmbrinoPreferences::writePrefsToDB() {
  Preferences::writePrefsToDB();
  for (int f = 0; f < FolderCount; ++f)
    writeDefaultWithName(text(static_cast<Folder>(f)).c_str(), settings()[f].key);
  ns::UserDefaults::standardUserDefaults()->synchronize();
}

void OmbrinoPreferences::readPrefsFromDB() {
  Preferences::readPrefsFromDB();
  // A setting the user defaults do not hold goes back to its default.
  for (int f = 0; f < FolderCount; ++f) {
    auto stored = getDefaultValueWithName(settings()[f].key);
    show(static_cast<Folder>(f), stored ? *stored : settings()[f].defaultValue);
  }
}

void OmbrinoPreferences::getFolder(Folder f) {
  ns::OpenPanelRequest request;
  request.title = settings()[f].panelTitle;
  request.canChooseFiles = false;
  request.canChooseDirectories = true;
  request.treatsPackagesAsDirectories = false;
  if (auto chosen = ns::PanelService::current().runOpenPanel(request)) show(f, *chosen);
}

std::string OmbrinoPreferences::expandingTilde(const std::string& path) {
  return ns::expandingTilde(path);
}
