#pragma once
// The application's five folder settings ("OmbretteDir", "OperatorDir",
// "StemmaDir", "WeightDir", "MusicFileDir"), shown in text fields of the
// preferences panel and kept in the user defaults (or a preferences file of
// type "OmbrinoPrefs"). The fields are the live state; the folder operations
// answer the field's text as typed, and an empty plug-in or operator folder
// means the program's built-in plug-ins folder. Callers that use a folder as
// a path expand a leading "~" with expandingTilde.

#include <QLineEdit>
#include <QPointer>
#include <array>

#include "Frameworks/Ombrino/Preferences.h"

class OmbrinoPreferences : public Preferences {
  NS_CLASS(OmbrinoPreferences)
 public:
  enum Folder { Ombrette, Operator, Stemma, Weight, MusicFile, FolderCount };
  struct Setting {
    const char* key;
    const char* defaultValue;
    const char* panelTitle;
  };
  // In the order the settings are collected and shown.
  static const std::array<Setting, FolderCount>& settings();

  OmbrinoPreferences();

  // The layout's contents: a panel with the five fields, their folder
  // buttons and the OK and Reset buttons.
  void makePanel();
  void setField(Folder f, QLineEdit* field) { fields_[f] = field; }
  QLineEdit* field(Folder f) const { return fields_[f].data(); }

  void awakeFromNib() override;
  void collectPrefs() override;
  void displayPrefs() override;
  void writePrefsToDB() override;
  void readPrefsFromDB() override;

  // Folder-choosing actions: an open panel for one folder; the choice goes
  // into the field and is stored only by ok:.
  void getFolder(Folder f);
  void getOmbretteDirectory(ns::Object*) { getFolder(Ombrette); }
  void getOperatorDirectory(ns::Object*) { getFolder(Operator); }
  void getStemmaDirectory(ns::Object*) { getFolder(Stemma); }
  void getWeightDirectory(ns::Object*) { getFolder(Weight); }
  void getFileDirectory(ns::Object*) { getFolder(MusicFile); }

  std::string ombretteDirectory() const { return folderOrBuiltIn(Ombrette); }
  std::string operatorDirectory() const { return folderOrBuiltIn(Operator); }
  std::string stemmaDirectory() const { return text(Stemma); }
  std::string weightDirectory() const { return text(Weight); }
  std::string fileDirectory() const { return text(MusicFile); }

  // The path with a leading "~" (alone or before "/") replaced by the home folder.
  static std::string expandingTilde(const std::string& path);

 private:
  std::string text(Folder f) const;
  void show(Folder f, const std::string& text);
  std::string folderOrBuiltIn(Folder f) const;
  std::array<QPointer<QLineEdit>, FolderCount> fields_;
};
