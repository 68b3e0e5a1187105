#pragma once
// The named values of mark shaping, kept in the Preferences table ("AXPrefs"
// files): per group of marks (absolute dynamics, relative dynamics, relative
// tempo, articulation) a value and a name per mark, and the tolerance of
// relative dynamics. Every default is in the table from the start; the
// panels' matrices (cells found by tag) show and edit them, the factor groups
// in percent. A value stored is always finite and within its group's rules
// (markRules); a cell or file that breaks them changes nothing.
//
// Since the class lives in a linked library, its resource file of the type
// is looked for in the program's Resources/ folder.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "Frameworks/Ombrino/Preferences.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/TextView.h"

class AspexaPreferences : public Preferences {
  NS_CLASS(AspexaPreferences)
 public:
  enum Group { AbsDyn, RelDyn, RelTpo, Arti, GroupCount };
  static constexpr std::int64_t notFound = std::numeric_limits<std::int64_t>::max();
  static constexpr const char* toleranceKey = "Relative Dynamics Tolerance Value";
  static constexpr std::int64_t fermataDelay = 6;  // its index among the tempo marks
  static constexpr double longestFermataDelay = 0.499999;

  AspexaPreferences();

  static std::int64_t countOf(Group group);
  // The keys of mark i of a group; the empty text outside the group.
  static const char* valueKeyOf(Group group, std::int64_t i);
  static const char* nameKeyOf(Group group, std::int64_t i);

  const char* absDynParaValueNameAt(std::int64_t i) const { return valueKeyOf(AbsDyn, i); }
  const char* absDynParaNameNameAt(std::int64_t i) const { return nameKeyOf(AbsDyn, i); }
  const char* relDynParaValueNameAt(std::int64_t i) const { return valueKeyOf(RelDyn, i); }
  const char* relDynParaNameNameAt(std::int64_t i) const { return nameKeyOf(RelDyn, i); }
  const char* relTpoParaValueNameAt(std::int64_t i) const { return valueKeyOf(RelTpo, i); }
  const char* relTpoParaNameNameAt(std::int64_t i) const { return nameKeyOf(RelTpo, i); }
  const char* artiParaValueNameAt(std::int64_t i) const { return valueKeyOf(Arti, i); }
  const char* artiParaNameNameAt(std::int64_t i) const { return nameKeyOf(Arti, i); }

  // The stored value; 0 for a missing key or an index outside the group.
  double valueAt(Group group, std::int64_t i) const;
  double absDynValueAt(std::int64_t i) const { return valueAt(AbsDyn, i); }
  double relDynValueAt(std::int64_t i) const { return valueAt(RelDyn, i); }
  double relTpoValueAt(std::int64_t i) const { return valueAt(RelTpo, i); }
  double artiValueAt(std::int64_t i) const { return valueAt(Arti, i); }
  double relDynTolerance() const { return doubleValueOfParameter(toleranceKey); }

  // The first index whose stored name is the text (a missing name is the
  // empty text), compared exactly; the not-found index for none.
  std::int64_t indexOfName(Group group, const char* name) const;
  std::int64_t indexOfAbsDynName(const char* name) const { return indexOfName(AbsDyn, name); }
  std::int64_t indexOfRelDynName(const char* name) const { return indexOfName(RelDyn, name); }
  std::int64_t indexOfRelTpoName(const char* name) const { return indexOfName(RelTpo, name); }
  std::int64_t indexOfArtiName(const char* name) const { return indexOfName(Arti, name); }

  // --- panels -------------------------------------------------------------
  // The layouts connect the matrices (cells tagged by index) when they make
  // them; a group whose matrices are absent is neither collected nor shown.
  void setValueMatrix(Group group, ns::Matrix* matrix);
  void setNameMatrix(Group group, ns::Matrix* matrix);
  ns::Matrix* valueMatrix(Group group) const { return values_[group].get(); }
  ns::Matrix* nameMatrix(Group group) const { return names_[group].get(); }
  void setAbsDynSlideMatrix(ns::Matrix* matrix) { myAbsDynSlideMatrix = matrix; }
  ns::Matrix* absDynSlideMatrix() const { return myAbsDynSlideMatrix.get(); }
  void setRelDynToleranceField(ns::Cell* field) { myRelDynToleranceField = field; }
  ns::Cell* relDynToleranceField() const { return myRelDynToleranceField.get(); }
  void setPrefText(ns::TextView* text) { prefText = text; }
  ns::TextView* prefTextView() const { return prefText.get(); }

  // The resource file when one can be taken, else the defaults shown and
  // collected; a refused resource file is logged.
  void awakeFromNib() override;
  void collectPrefs() override;
  void displayPrefs() override;
  // Panel to table for one group: a cell that holds no number within the
  // group's rules keeps the stored value, shown back with a beep.
  void collectGroup(Group group);
  // Table to panel for one group.
  void displayGroup(Group group);
  void takeAbsDynValueFrom(ns::Object*) { collectGroup(AbsDyn); }
  void takeRelDynValueFrom(ns::Object*) { collectGroup(RelDyn); }
  void takeRelTpoValueFrom(ns::Object*) { collectGroup(RelTpo); }
  void takeArtiValueFrom(ns::Object*) { collectGroup(Arti); }
  // The defaults into the cells; the table follows at the next collect.
  void resetValues(Group group);
  void resetNames(Group group);
  void resetAbsDynPrefValues(ns::Object*) { resetValues(AbsDyn); }
  void resetAbsDynPrefNames(ns::Object*) { resetNames(AbsDyn); }
  void resetRelDynPrefValues(ns::Object*) { resetValues(RelDyn); }
  void resetRelDynPrefNames(ns::Object*) { resetNames(RelDyn); }
  void resetRelTpoPrefValues(ns::Object*) { resetValues(RelTpo); }
  void resetRelTpoPrefNames(ns::Object*) { resetNames(RelTpo); }
  void resetArtiPrefValues(ns::Object*) { resetValues(Arti); }
  void resetArtiPrefNames(ns::Object*) { resetNames(Arti); }
  // The whole table, collected first, as text in prefText.
  void showPrefs(ns::Object* sender);

  // A value key's stored value from the value a cell shows, or none when it
  // breaks the rules: finite; tempo and fermata factors above 0, the others
  // not negative; a fermata delay of 50 or more is 0.499999, a negative one
  // 0; the tolerance is taken as its absolute value.
  static std::optional<double> storedFromShown(const char* valueKey, double shown);
  // Whether a stored value of the key keeps the rules.
  static bool keepsRules(const char* valueKey, double stored);

 protected:
  // A file is taken only as a dictionary whose values are texts or numbers
  // and whose value keys hold numbers within the rules; anything else raises
  // naming the file and the first bad key, changing nothing. Keys the file
  // lacks keep their values.
  bool takePrefsFromFile(ns::Object* read, const char* path, const std::string& reason) override;

 private:
  void putDefaults();
  void showBack(ns::Cell& cell, const char* valueKey, double scale);

  ns::Ref<ns::Cell> myRelDynToleranceField;
  std::array<ns::Ref<ns::Matrix>, GroupCount> values_, names_;
  ns::Ref<ns::Matrix> myAbsDynSlideMatrix;
  ns::Ref<ns::TextView> prefText;
};
