/*
 * Keeps four groups of marks as texts in the parameter table inherited from Preferences, and moves
 * them between that table, the panel cells and preference files. A static list of marks per group
 * drives the work: an index in it is also a cell's tag and the place where the keys and defaults
 * are found. Values typed into cells pass through storedFromShown, which undoes the percent scale
 * and then asks keepsRules, while values from a file are already in stored scale and face
 * keepsRules alone. The constructor fills the table before awakeFromNib reads a file or collects
 * the default cells.
 */
#include "Frameworks/OmbrinoAnalysis/AspexaPreferences.h"

#include <cmath>
#include <cstring>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/AppKit/Beep.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"

using ns::Object;
using Group = AspexaPreferences::Group;

namespace {

// One row per mark: its keys, the value its cell shows at first and its name.
struct Mark {
  // The shown default is in the scale of the cell, not of the table: 62.5 for "Diminuendo" is
  // stored as 0.625.
  std::string valueKey, nameKey;
  double shownDefault;
  const char* defaultName;  // none: the text the layout gives the cell
};

// How a group's cells show its stored values.
constexpr double scaleOf[] = {1, 100, 100, 100};

// The shown defaults climb in steps of 7, from 1 for the first mark to 1 + 7 * 18 = 127 for the
// last. The loop count has to match the length of the names list.
std::vector<Mark> absDynMarks() {
  static constexpr const char* names[] = {"ppppp", "mpppp", "pppp", "mppp",   "ppp",  "mpp", "pp",
                                          "mp",    "p",     "mf",   "f",      "mff",  "ff",  "mfff",
                                          "fff",   "mffff", "ffff", "mfffff", "fffff"};
  std::vector<Mark> marks;
  for (int i = 0; i < 19; ++i)
    marks.push_back({"Absolute Dynamics Value " + std::to_string(i + 1),
                     "Absolute Dynamics Name " + std::to_string(i + 1), 1.0 + 7 * i, names[i]});
  return marks;
}

// The keys of a group named "<Title> Value" and "<Title> Name".
std::vector<Mark> titledMarks(std::initializer_list<std::pair<const char*, double>> titles,
                              std::initializer_list<const char*> names) {
  // Names are dealt out in order, so just the last titles can go without one. The tempo group has
  // seven titles and five names, which leaves "Fermata Shift" and "Fermata Delay" with a null
  // default name.
  std::vector<Mark> marks;
  auto name = names.begin();
  for (const auto& [title, shown] : titles) {
    marks.push_back({std::string(title) + " Value", std::string(title) + " Name", shown,
                     name != names.end() ? *name++ : nullptr});
  }
  return marks;
}

const std::vector<Mark>& marksOf(Group group) {
  // The entries stand in the order of the Group enum, which indexes them directly, and "Fermata
  // Delay" has to stay at index 6 because the rules find it through fermataDelay. The list is
  // built once and not changed afterwards, so key pointers taken from it stay valid.
  static const std::vector<Mark> groups[] = {
      absDynMarks(),
      titledMarks({{"Molto Diminuendo", 50},
                   {"Diminuendo", 62.5},
                   {"Crescendo", 160},
                   {"Molto Crescendo", 200}},
                  {"molto diminuendo", "diminuendo", "crescendo", "molto crescendo"}),
      titledMarks(
          {{"Molto Ritardando", 50},
           {"Ritardando", 80},
           {"Accelerando", 125},
           {"Molto Accelerando", 200},
           {"Fermata", 50},
           {"Fermata Shift", 100},
           {"Fermata Delay", 5}},
          {"molto ritardando", "ritardando", "accelerando", "molto accelerando", "fermata"}),
      titledMarks({{"Molto Staccato", 20},
                   {"Staccato", 60},
                   {"Non Legato", 80},
                   {"Legato", 120},
                   {"Molto Legato", 150}},
                  {"molto staccato", "staccato", "non legato", "legato", "molto legato"}),
  };
  return groups[group];
}

const Mark* markAt(Group group, std::int64_t i) {
  const auto& marks = marksOf(group);
  // The range is tested while the index is still signed; a negative one cast first would turn into
  // a huge unsigned number.
  return i >= 0 && i < static_cast<std::int64_t>(marks.size()) ? &marks[static_cast<std::size_t>(i)]
                                                               : nullptr;
}

// What a value key stands for.
struct ValueKey {
  Group group;
  std::int64_t index;  // -1: the tolerance
};

std::optional<ValueKey> valueKeyNamed(std::string_view key) {
  // The map holds views into the key strings of marksOf and owns no text itself, which works
  // because those lists are never altered. Name keys are left out, so a lookup also tells value
  // keys from the rest.
  static const auto table = [] {
    std::unordered_map<std::string_view, ValueKey> t;
    for (int g = 0; g < AspexaPreferences::GroupCount; ++g) {
      const auto& marks = marksOf(static_cast<Group>(g));
      for (std::size_t i = 0; i < marks.size(); ++i)
        t.emplace(marks[i].valueKey, ValueKey{static_cast<Group>(g), std::int64_t(i)});
    }
    // The tolerance is no mark of the list. It is filed under relative dynamics with index -1,
    // which callers must test before using the index.
    t.emplace(AspexaPreferences::toleranceKey, ValueKey{AspexaPreferences::RelDyn, -1});
    return t;
  }();
  auto found = table.find(key);
  return found == table.end() ? std::nullopt : std::optional<ValueKey>(found->second);
}

// Fifteen significant digits keep decimal values short in the table: 160 percent becomes "1.6" and
// not a long binary expansion.
std::string textOf(double v) { return ns::format("%.15g", v); }

}  // namespace

NS_REGISTER_CLASS_WITH(AspexaPreferences, Preferences, 0, [](ns::Class& c) {
  using P = AspexaPreferences;
  // The selectors that name a group are bound to small wrappers that fix the group and call one
  // shared method, so a change of behaviour belongs in the shared method.
  NS_OPERATION(c, "absDynParaValueNameAt:", &P::absDynParaValueNameAt);
  NS_OPERATION(c, "absDynParaNameNameAt:", &P::absDynParaNameNameAt);
  NS_OPERATION(c, "relDynParaValueNameAt:", &P::relDynParaValueNameAt);
  NS_OPERATION(c, "relDynParaNameNameAt:", &P::relDynParaNameNameAt);
  NS_OPERATION(c, "relTpoParaValueNameAt:", &P::relTpoParaValueNameAt);
  NS_OPERATION(c, "relTpoParaNameNameAt:", &P::relTpoParaNameNameAt);
  NS_OPERATION(c, "artiParaValueNameAt:", &P::artiParaValueNameAt);
  NS_OPERATION(c, "artiParaNameNameAt:", &P::artiParaNameNameAt);
  NS_OPERATION(c, "absDynValueAt:", &P::absDynValueAt);
  NS_OPERATION(c, "relDynValueAt:", &P::relDynValueAt);
  NS_OPERATION(c, "relTpoValueAt:", &P::relTpoValueAt);
  NS_OPERATION(c, "artiValueAt:", &P::artiValueAt);
  NS_OPERATION(c, "relDynTolerance", &P::relDynTolerance);
  NS_OPERATION(c, "indexOfAbsDynName:", &P::indexOfAbsDynName);
  NS_OPERATION(c, "indexOfRelDynName:", &P::indexOfRelDynName);
  NS_OPERATION(c, "indexOfRelTpoName:", &P::indexOfRelTpoName);
  NS_OPERATION(c, "indexOfArtiName:", &P::indexOfArtiName);
  NS_OPERATION(c, "awakeFromNib", &P::awakeFromNib);
  NS_OPERATION(c, "collectPrefs", &P::collectPrefs);
  NS_OPERATION(c, "displayPrefs", &P::displayPrefs);
  NS_OPERATION(c, "takeAbsDynValueFrom:", &P::takeAbsDynValueFrom);
  NS_OPERATION(c, "takeRelDynValueFrom:", &P::takeRelDynValueFrom);
  NS_OPERATION(c, "takeRelTpoValueFrom:", &P::takeRelTpoValueFrom);
  NS_OPERATION(c, "takeArtiValueFrom:", &P::takeArtiValueFrom);
  NS_OPERATION(c, "resetAbsDynPrefValues:", &P::resetAbsDynPrefValues);
  NS_OPERATION(c, "resetAbsDynPrefNames:", &P::resetAbsDynPrefNames);
  NS_OPERATION(c, "resetRelDynPrefValues:", &P::resetRelDynPrefValues);
  NS_OPERATION(c, "resetRelDynPrefNames:", &P::resetRelDynPrefNames);
  NS_OPERATION(c, "resetRelTpoPrefValues:", &P::resetRelTpoPrefValues);
  NS_OPERATION(c, "resetRelTpoPrefNames:", &P::resetRelTpoPrefNames);
  NS_OPERATION(c, "resetArtiPrefValues:", &P::resetArtiPrefValues);
  NS_OPERATION(c, "resetArtiPrefNames:", &P::resetArtiPrefNames);
  NS_OPERATION(c, "showPrefs:", &P::showPrefs);
})

AspexaPreferences::AspexaPreferences() {
  setFiletype("AXPrefs");
  // This has to come before any file is read: a file overwrites just the keys it holds, and a
  // refused one leaves the table as it stands.
  putDefaults();
}

std::int64_t AspexaPreferences::countOf(Group group) {
  return static_cast<std::int64_t>(marksOf(group).size());
}

// The returned text belongs to the static mark list; the caller must not free it.
const char* AspexaPreferences::valueKeyOf(Group group, std::int64_t i) {
  const Mark* m = markAt(group, i);
  return m ? m->valueKey.c_str() : "";
}

const char* AspexaPreferences::nameKeyOf(Group group, std::int64_t i) {
  const Mark* m = markAt(group, i);
  return m ? m->nameKey.c_str() : "";
}

// The result is in stored scale: with the defaults in place, "Crescendo" gives 1.6 and not 160.
double AspexaPreferences::valueAt(Group group, std::int64_t i) const {
  const Mark* m = markAt(group, i);
  return m ? doubleValueOfParameter(m->valueKey.c_str()) : 0;
}

std::int64_t AspexaPreferences::indexOfName(Group group, const char* name) const {
  // The not-found index is the largest 64-bit number, so callers must compare with notFound and
  // not test for a negative result.
  if (!name) return notFound;
  const auto& marks = marksOf(group);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    // The stored names are compared, not the defaults, so a renamed mark is found under its new
    // name. When two marks share a name, the lower index wins.
    const char* stored = stringValueOfParameter(marks[i].nameKey.c_str());
    if (std::strcmp(stored ? stored : "", name) == 0) return static_cast<std::int64_t>(i);
  }
  return notFound;
}

// --- rules -------------------------------------------------------------------

std::optional<double> AspexaPreferences::storedFromShown(const char* valueKey, double shown) {
  const auto key = valueKeyNamed(valueKey ? valueKey : "");
  if (!key || !std::isfinite(shown)) return std::nullopt;
  // The tolerance has no percent scale and leaves before the rule check, since a finite absolute
  // value cannot break the rule: -10 is taken as 10.
  if (key->index < 0) return std::fabs(shown);
  double stored = shown / scaleOf[key->group];
  // The fermata delay is bent into its range where other marks would be refused: 5 becomes 0.05,
  // -3 becomes 0, and 50 or more becomes the longest delay. This has to precede keepsRules, which
  // would turn the raw value away.
  if (key->group == RelTpo && key->index == fermataDelay)
    stored = shown >= 50 ? longestFermataDelay : std::max(stored, 0.0);
  if (!keepsRules(valueKey, stored)) return std::nullopt;
  return stored;
}

bool AspexaPreferences::keepsRules(const char* valueKey, double stored) {
  const auto key = valueKeyNamed(valueKey ? valueKey : "");
  // Infinities and NaN are refused here, so the comparisons below see finite numbers only.
  if (!key || !std::isfinite(stored)) return false;
  // Nothing is bent here: a file with a fermata delay of 0.6 is refused, whereas a cell showing 60
  // is cut to the longest delay.
  if (key->group == RelTpo && key->index == fermataDelay)
    return stored >= 0 && stored <= longestFermataDelay;
  if (key->group == RelTpo) return stored > 0;
  return stored >= 0;
}

// --- life cycle --------------------------------------------------------------

void AspexaPreferences::putDefaults() {
  for (int g = 0; g < GroupCount; ++g)
    for (const Mark& m : marksOf(static_cast<Group>(g))) {
      // The result is dereferenced without a test, so each default in the mark list must keep the
      // rules of its group. "Ritardando" with 80 is stored as "0.8".
      setParameterToStringValue(
          m.valueKey.c_str(), textOf(*storedFromShown(m.valueKey.c_str(), m.shownDefault)).c_str());
      setParameterToStringValue(m.nameKey.c_str(), m.defaultName ? m.defaultName : "");
    }
  // The tolerance is outside the mark list and needs its own line. resetValues shows the same 10,
  // so the two must change together.
  setParameterToStringValue(toleranceKey, "10");
}

void AspexaPreferences::awakeFromNib() {
  try {
    Preferences::awakeFromNib();
  } catch (const ns::Exception& e) {
    // At start a refused file is only logged; the defaults stay.
    ns::log::error(e.reason());
    // Dropping the refused file also makes the useFile test below fail, which leads on to the
    // defaults.
    setFilename(nullptr);
    setUseFile(false);
  }
  // With a file in use the method must stop here, or the reset and collect below would replace the
  // file's values with the defaults.
  if (useFile()) return;
  for (int g = 0; g < GroupCount; ++g) {
    resetValues(static_cast<Group>(g));
    resetNames(static_cast<Group>(g));
  }
  // Collecting also brings in the texts that the layout gave to name cells without a default name,
  // as resetNames leaves those cells alone.
  collectPrefs();
}

bool AspexaPreferences::takePrefsFromFile(Object* read, const char* path,
                                          const std::string& reason) {
  const std::string file = std::string("The preferences file \"") + path + "\"";
  auto* table = ns::as<ns::Dictionary>(read);
  if (!table) ns::Exception::raise("AXPrefs", file + " cannot be taken: " + reason + ".");
  // Entries are gathered here first and written after the last one has passed, so an exception
  // halfway leaves the table untouched.
  std::vector<std::pair<std::string, std::string>> taken;
  for (const auto& [key, value] : *table) {
    const auto* name = ns::as<ns::String>(key.get());
    std::optional<std::string> text;
    if (const auto* s = ns::as<ns::String>(value.get())) text = s->str();
    if (const auto* n = ns::as<ns::Number>(value.get())) text = textOf(n->doubleValue());
    bool good = name && text;
    // Only value keys must hold a number within the rules; other keys are taken with whatever text
    // they carry. The test of good comes first because name may be null.
    if (good && valueKeyNamed(name->str())) {
      const auto v = ns::numberInTextC(*text);
      good = v && keepsRules(name->UTF8String(), *v);
    }
    if (!good)
      ns::Exception::raise("AXPrefs", file + " cannot be taken: the value of \"" +
                                          (name ? name->str() : key->description()) +
                                          "\" is no value these preferences take.");
    taken.emplace_back(name->str(), *text);
  }
  for (const auto& [key, text] : taken) setParameterToStringValue(key.c_str(), text.c_str());
  return true;
}

// --- panels ------------------------------------------------------------------

void AspexaPreferences::setValueMatrix(Group group, ns::Matrix* matrix) { values_[group] = matrix; }

void AspexaPreferences::setNameMatrix(Group group, ns::Matrix* matrix) { names_[group] = matrix; }

void AspexaPreferences::collectPrefs() {
  for (int g = 0; g < GroupCount; ++g) collectGroup(static_cast<Group>(g));
}

void AspexaPreferences::displayPrefs() {
  for (int g = 0; g < GroupCount; ++g) displayGroup(static_cast<Group>(g));
}

// After a refused entry the cell would disagree with the table, so the stored value is written
// back in the cell's scale: 0.8 with scale 100 shows 80.
void AspexaPreferences::showBack(ns::Cell& cell, const char* valueKey, double scale) {
  ns::beep();
  cell.setDoubleValue(doubleValueOfParameter(valueKey) * scale);
}

void AspexaPreferences::collectGroup(Group group) {
  if (group == RelDyn && myRelDynToleranceField) {
    // A field without a number yields NaN, which storedFromShown refuses, so missing and forbidden
    // input take the same way to showBack.
    const auto stored =
        storedFromShown(toleranceKey, myRelDynToleranceField->realValue().value_or(NAN));
    if (stored)
      setParameterToStringValue(toleranceKey, textOf(*stored).c_str());
    else
      showBack(*myRelDynToleranceField, toleranceKey, 1);
  }
  const auto& marks = marksOf(group);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const char* key = marks[i].valueKey.c_str();
    // A mark without a matrix or a cell is skipped and keeps its stored value.
    if (ns::Cell* cell = values_[group] ? values_[group]->cellWithTag(std::int64_t(i)) : nullptr) {
      const auto stored = storedFromShown(key, cell->realValue().value_or(NAN));
      if (stored)
        setParameterToStringValue(key, textOf(*stored).c_str());
      else
        showBack(*cell, key, scaleOf[group]);
      // The slider is set from the table after either outcome, so it shows the accepted value or
      // the one kept.
      if (ns::Cell* slider = group == AbsDyn && myAbsDynSlideMatrix
                                 ? myAbsDynSlideMatrix->cellWithTag(std::int64_t(i))
                                 : nullptr)
        slider->setDoubleValue(doubleValueOfParameter(key));
    }
    // Names are taken as they are, empty and repeated ones included.
    if (ns::Cell* cell = names_[group] ? names_[group]->cellWithTag(std::int64_t(i)) : nullptr)
      setParameterToStringValue(marks[i].nameKey.c_str(), cell->stringValue().c_str());
  }
}

void AspexaPreferences::displayGroup(Group group) {
  if (group == RelDyn && myRelDynToleranceField)
    myRelDynToleranceField->setDoubleValue(relDynTolerance());
  const auto& marks = marksOf(group);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const auto tag = static_cast<std::int64_t>(i);
    const double stored = doubleValueOfParameter(marks[i].valueKey.c_str());
    if (ns::Cell* cell = values_[group] ? values_[group]->cellWithTag(tag) : nullptr)
      cell->setDoubleValue(stored * scaleOf[group]);
    // The slider takes the stored value unscaled, which agrees with the value cell because
    // absolute dynamics has scale 1.
    if (ns::Cell* slider = group == AbsDyn && myAbsDynSlideMatrix
                               ? myAbsDynSlideMatrix->cellWithTag(tag)
                               : nullptr)
      slider->setDoubleValue(stored);
    // A missing name leaves the text of the cell as it was.
    const char* name = stringValueOfParameter(marks[i].nameKey.c_str());
    if (ns::Cell* cell = names_[group] ? names_[group]->cellWithTag(tag) : nullptr; cell && name)
      cell->setStringValue(name);
  }
}

void AspexaPreferences::resetValues(Group group) {
  // This stands before the early return, so the tolerance is reset even when the group has no
  // value matrix.
  if (group == RelDyn && myRelDynToleranceField) myRelDynToleranceField->setDoubleValue(10);
  if (!values_[group]) return;
  const auto& marks = marksOf(group);
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (ns::Cell* cell = values_[group]->cellWithTag(std::int64_t(i)))
      cell->setDoubleValue(marks[i].shownDefault);
}

void AspexaPreferences::resetNames(Group group) {
  if (!names_[group]) return;
  const auto& marks = marksOf(group);
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (ns::Cell* cell = names_[group]->cellWithTag(std::int64_t(i)); cell && marks[i].defaultName)
      cell->setStringValue(marks[i].defaultName);
}

void AspexaPreferences::showPrefs(Object*) {
  // Collecting first puts pending cell edits into the text; it can also beep and restore cells
  // whose entry is refused.
  collectPrefs();
  auto text = ns::String::mutableWith("");
  appendPrefsToString(text.get());
  if (prefText) prefText->setString(text->str());
}
