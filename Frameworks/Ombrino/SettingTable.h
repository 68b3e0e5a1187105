#pragma once
// The controls of a plug-in's table of setting rows, and every loop over
// them: the layout of a panel's rows, the outlets by name, the parameter
// table (collect and display), the model (take and reset), the matrices'
// sizes and the settings-set files. A loop passes over a row whose control
// the layout did not make; a matrix is read and written within the cells it
// has, whatever the model's counts.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Frameworks/Ombrino/Preferences.h"
#include "Frameworks/Ombrino/SettingRow.h"
#include "Platform/AppKit/NibRegistry.h"

class QFormLayout;

class SettingTable {
 public:
  explicit SettingTable(std::span<const SettingRow> rows);

  std::span<const SettingRow> rows() const { return rows_; }

  // Lays the panel's rows out in the form in table order; pop-ups send their
  // action to the target.
  void layOut(int panel, QFormLayout& form, ns::NibLoading& nib, ns::Object* target);
  // A control the layout adds beside the rows, among the outlets.
  void addOutlet(const char* name, ns::Object* control);
  // The control of an outlet, or null.
  ns::Object* control(std::string_view outlet) const;
  template <class C>
  C* control(std::string_view outlet) const {
    return ns::as<C>(control(outlet));
  }
  // Every control by its outlet name.
  ns::Ref<ns::Dictionary> outlets() const;
  // The value a row's single control holds (a pop-up's selected tag; a
  // pop-up without a selection is a programming error), and showing one.
  double value(std::string_view outlet) const;
  void showValue(std::string_view outlet, double value) const;

  // The parameter table: collect writes every kept row's control into it;
  // display shows the rows whose keys it holds, leaving the others as they are.
  void collect(Preferences& prefs) const;
  void display(const Preferences& prefs) const;

  // The model: take shows its values, reset writes the controls into it,
  // the rows of one part only when one is given.
  void take(const ns::Object& model) const;
  void reset(ns::Object& model, std::optional<int> part = {}) const;
  // Each matrix of the model's counts, titled by numbers where a count
  // changes, keeping the cells it still has.
  void sizeMatrices(const ns::Object& model) const;

  // A settings-set file's values, in table order and each matrix row by row
  // at its current size: their type codes ('d' a real, 'i' an integer or a
  // switch), the values the controls show, and back into the controls.
  std::string setTypes(std::string_view file) const;
  std::vector<double> setValues(std::string_view file) const;
  void showSetValues(std::string_view file, std::span<const double> values) const;

 private:
  struct Outlet {
    const char* name;
    ns::Ref<ns::Object> control;
  };
  // The row of an outlet, or none.
  std::optional<std::size_t> rowOf(std::string_view outlet) const;
  double valueOf(const SettingRow& row, ns::Object& control) const;
  void show(const SettingRow& row, ns::Object& control, double value) const;

  std::span<const SettingRow> rows_;
  std::vector<ns::Ref<ns::Object>> controls_;  // by row, null until laid out
  std::vector<Outlet> extras_;
};
