/*
 * Loads the patch plug-in through the base fixture and gives tests short helpers that type, click
 * and read results. loadArcolPatch has to succeed first: it fills the two outlet dictionaries
 * through which the helpers find their controls. Input goes through the Qt widgets behind the
 * cells, so the plug-in's own actions run as they would for a user. Results come back from the
 * text view, the tables' data sources or the analysis, and log messages gather in a list that
 * tests may clear.
 */
#pragma once
// The motif-analysis patch plug-in loaded as a built-in for a document's
// coordinator; its window and text panel are driven through their
// controls, reached by name as scripts reach them.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <string>
#include <vector>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/TQAppKit/TQTableData.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/AppKit/TextView.h"
#include "Platform/Foundation/Log.h"
#include "tests/Frameworks/Ombrette/PlugInFixture.h"

class ArcolPatchFixture : public PlugInFixture {
 protected:
  OmbretteDriver* loadArcolPatch() {
    driver = loadPlugIn("ArcolPatch");
    if (driver) {
      controller = driver->perform("windowController");
      window = ns::as<ns::Dictionary>(controller->perform("outlets").get());
      panel = window->objectForKey("textResultsPanelController");
      text = ns::as<ns::Dictionary>(panel->perform("outlets").get());
    }
    return driver;
  }

  // The window's and the text panel's controls.
  template <class T = ns::Cell>
  T* control(const char* name) const {
    return ns::as<T>(window->objectForKey(name));
  }
  template <class T = ns::Cell>
  T* textControl(const char* name) const {
    return ns::as<T>(text->objectForKey(name));
  }
  static void type(ns::Cell* field, const std::string& value) {
    auto* edit = qobject_cast<QLineEdit*>(field->control());
    edit->setText(QString::fromStdString(value));
    // setText alone does not emit editingFinished, so the signal is sent by hand, as when a user
    // leaves the field.
    emit edit->editingFinished();
  }
  static void click(ns::Cell* button) {
    qobject_cast<QAbstractButton*>(button->control())->click();
  }
  // A melody typed into its text field, which fills its table.
  void melody(int which, const std::string& tones) const {
    type(control(which == 1 ? "melodyTextField1" : "melodyTextField2"), tones);
  }
  void calculateAll() const { click(control("calculateButton")); }
  // The show action's text.
  std::string show(const char* action) const {
    panel->perform(action, {ns::Ref<ns::Object>()});
    return textControl<ns::TextView>("textView")->string();
  }
  TQTableData* tableOf(const char* view) const {
    return ns::as<TQTableData>(control<ns::TableView>(view)->dataSource());
  }
  std::vector<std::string> column(const char* view, const char* title) const {
    std::vector<std::string> texts;
    TQTableData* t = tableOf(view);
    const ns::Ref<ns::String> key = ns::String::with(title);
    // A null table ends the loop at once, so the result is then an empty list.
    for (std::int32_t r = 0; t && r < t->rowCount(); ++r)
      texts.push_back(t->objectValueForColumnIdentifierRow(key.get(), r)->description());
    return texts;
  }
  // The pointer outlives the temporary reference only while something else holds the analysis, so
  // a test that replaces the analysis takes its own Ref first.
  ns::Object* analysis() const { return controller->perform("gesamtAnalyse").get(); }

  ns::log::ScopedSink quiet{[this](ns::log::Level, std::string_view m) { logged.emplace_back(m); }};
  std::vector<std::string> logged;
  OmbretteDriver* driver = nullptr;
  ns::Ref<ns::Object> controller, panel;
  ns::Ref<ns::Dictionary> window, text;
};
