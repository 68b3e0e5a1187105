#pragma once
// One row per setting of a plug-in's preferences: the control that shows it
// and where (outlet name, label, panel), the key the parameter table keeps
// it under, the settings-set file that carries it, and how the plug-in's
// model reads and writes it. A SettingTable makes the controls of a table of
// such rows and runs every loop over them, so that a setting is named once.
//
//   {.outlet = "myPitchReferenceField", .label = "Pitch Reference:",
//    .panel = General, .control = SettingControl::Field, .key = "Pitch Reference",
//    .setFile = "RieSet",
//    .model = setting::value<&ChordSequence::pitchReference, &ChordSequence::setPitchReference>()},

#include <span>
#include <type_traits>

#include "Platform/Foundation/Object.h"

enum class SettingControl {
  Field,         // a text field holding a real
  IntegerField,  // a text field holding an integer
  Switch,        // a check box
  FieldMatrix,   // a titled matrix of text fields holding reals
  SwitchMatrix,  // a titled matrix of check boxes
  PopUp,         // a pop-up button: the selected item's tag is the value
};

// A pop-up's item.
struct SettingChoice {
  const char* title;
  int tag;
};

// A matrix's row or column titles: the names, or without names the numbers
// 0 to count - 1.
struct SettingTitles {
  std::span<const char* const> names;
  int count = 0;
  int size() const { return names.empty() ? count : static_cast<int>(names.size()); }
};

// How the model reads and writes a setting: a single value at (0, 0), or
// the cells of a matrix within the rows and columns the model answers.
struct SettingModel {
  double (*get)(const ns::Object& model, int row, int column) = nullptr;
  void (*set)(ns::Object& model, double value, int row, int column) = nullptr;
  int (*rows)(const ns::Object& model) = nullptr;
  int (*columns)(const ns::Object& model) = nullptr;
};

struct SettingRow {
  const char* outlet;  // the control's name among the outlets
  const char* label;   // its label in the panel (a check box's title)
  int panel = 0;       // which of the plug-in's panels shows it
  SettingControl control = SettingControl::Field;
  const char* key = nullptr;                    // its key in the parameter table; none: not kept
  const char* setFile = nullptr;                // the settings-set file type that carries it
  int part = 0;                                 // the plug-in's own grouping of its settings
  SettingModel model = {};                      // none: the model does not hold it
  std::span<const SettingChoice> choices = {};  // a pop-up's items
  const char* action = nullptr;                 // a pop-up's action, sent to the preferences
  SettingTitles rowTitles = {}, columnTitles = {};
  bool enabled = true;
};

// SettingModel from the model's member functions.
namespace setting {
namespace detail {
template <class F>
struct MemberOf;
template <class M, class R, class... P>
struct MemberOf<R (M::*)(P...) const> {
  using type = M;
};
template <class M, class R, class First, class... P>
struct MemberOf<R (M::*)(First, P...)> {
  using type = M;
  using first = First;
};

// A count, or the model's member that answers it.
template <auto N, class M>
int extent(const M& model) {
  if constexpr (std::is_member_function_pointer_v<decltype(N)>)
    return (model.*N)();
  else
    return N;
}
}  // namespace detail

// One value: Get() reads it, Set(value) writes it.
template <auto Get, auto Set>
constexpr SettingModel value() {
  using M = typename detail::MemberOf<decltype(Get)>::type;
  using V = typename detail::MemberOf<decltype(Set)>::first;
  return {[](const ns::Object& m, int, int) {
            return static_cast<double>((static_cast<const M&>(m).*Get)());
          },
          [](ns::Object& m, double v, int, int) { (static_cast<M&>(m).*Set)(static_cast<V>(v)); }};
}

// Rows x Columns cells (each a count or the model's member that answers
// it): Get(row, column) reads one, Set(value, row, column) writes it.
template <auto Get, auto Set, auto Rows, auto Columns>
constexpr SettingModel cells() {
  using M = typename detail::MemberOf<decltype(Get)>::type;
  using V = typename detail::MemberOf<decltype(Set)>::first;
  return {[](const ns::Object& m, int i, int j) {
            return static_cast<double>((static_cast<const M&>(m).*Get)(i, j));
          },
          [](ns::Object& m, double v, int i, int j) {
            (static_cast<M&>(m).*Set)(static_cast<V>(v), i, j);
          },
          [](const ns::Object& m) { return detail::extent<Rows>(static_cast<const M&>(m)); },
          [](const ns::Object& m) { return detail::extent<Columns>(static_cast<const M&>(m)); }};
}
}  // namespace setting
