#include "Ombrettes/TonvelOmbrette/TonvelPreferences.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Frameworks/TQFoundation/ValueSequenceArchive.h"
#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/ScriptBlock.h"
#include "Platform/Foundation/UserDefaults.h"

using ns::Object;
using ns::Ref;
using Controls = TonvelPreferences::Controls;

NS_REGISTER_CLASS_WITH(TonvelPreferences, Preferences, 0, [](ns::Class& c) {
  NS_OPERATION(c, "takePreferencesFrom:", &TonvelPreferences::takePreferencesFrom);
  NS_OPERATION(c, "resetChordSequence:", &TonvelPreferences::resetChordSequence);
  NS_OPERATION(c, "setWeightPrefs:", &TonvelPreferences::setWeightPrefs);
  NS_OPERATION(c, "resetRiemannLogic:", &TonvelPreferences::resetRiemannLogic);
  NS_OPERATION(c, "takeMethodFrom:", &TonvelPreferences::takeMethodFrom);
  NS_OPERATION(c, "setMethod:", &TonvelPreferences::setMethod);
  NS_OPERATION(c, "method", &TonvelPreferences::method);
  NS_OPERATION(c, "takeCalcBestPathMethodFrom:", &TonvelPreferences::takeCalcBestPathMethodFrom);
  NS_OPERATION(c, "useDuration", &TonvelPreferences::useDuration);
  NS_OPERATION(c, "includeChordSequence", &TonvelPreferences::includeChordSequence);
  NS_OPERATION(c, "loadSetType:", &TonvelPreferences::loadSetType);
  NS_OPERATION(c, "saveSetType:", &TonvelPreferences::saveSetType);
  NS_OPERATION(c, "loadRiemannSet:", &TonvelPreferences::loadRiemannSet);
  NS_OPERATION(c, "loadTonalitySet:", &TonvelPreferences::loadTonalitySet);
  NS_OPERATION(c, "loadNollSet:", &TonvelPreferences::loadNollSet);
  NS_OPERATION(c, "saveRiemannSet:", &TonvelPreferences::saveRiemannSet);
  NS_OPERATION(c, "saveTonalitySet:", &TonvelPreferences::saveTonalitySet);
  NS_OPERATION(c, "saveNollSet:", &TonvelPreferences::saveNollSet);
  NS_OPERATION(c, "loadNewSpace:", &TonvelPreferences::loadNewSpace);
  NS_OPERATION(c, "readWeightParametersFrom:", &TonvelPreferences::readWeightParametersFrom);
  NS_OPERATION(c, "writeWeightParametersTo:", &TonvelPreferences::writeWeightParametersTo);
  NS_OPERATION(c, "setTonvelSpace:", &TonvelPreferences::setTonvelSpace);
  NS_OPERATION(c, "outlets", &TonvelPreferences::outlets);
})

namespace {

constexpr const char* summationBlockKey = "ChordSummationFormulaBlock:";
constexpr int scriptFormula = 3;
constexpr int viterbiTag = 2;

// --- cells ------------------------------------------------------------------

double numberIn(const ns::Cell* cell) {
  return cell ? ns::strtodC(cell->stringValue().c_str(), nullptr) : 0.0;
}

void showNumber(ns::Cell* cell, double v) {
  if (cell) cell->setStringValue(ns::format("%.15g", v));
}

// Every cell (i, j) with i below rows and j below columns that the matrix
// has: a count the matrix lacks is never reached.
template <class Visit>
void forEachCell(ns::Matrix* matrix, int rows, int columns, Visit visit) {
  if (!matrix) return;
  const auto r = std::min<std::int64_t>(rows, matrix->numberOfRows());
  const auto c = std::min<std::int64_t>(columns, matrix->numberOfColumns());
  for (std::int64_t i = 0; i < r; ++i)
    for (std::int64_t j = 0; j < c; ++j)
      if (ns::Cell* cell = matrix->cellAtRowColumn(i, j))
        visit(*cell, static_cast<int>(i), static_cast<int>(j));
}

template <class Visit>
void forEachCell(ns::Matrix* matrix, Visit visit) {
  if (matrix)
    forEachCell(matrix, static_cast<int>(matrix->numberOfRows()),
                static_cast<int>(matrix->numberOfColumns()), visit);
}

// Locus i is the cell at row i div t, column i mod t.
template <class Visit>
void forEachLocus(ns::Matrix* matrix, int functions, int tonalities, Visit visit) {
  forEachCell(matrix, functions, tonalities,
              [&](ns::Cell& cell, int i, int j) { visit(cell, i * tonalities + j); });
}

Ref<ns::Array> numbered(int n) {
  auto titles = ns::Array::mutableArray();
  for (int i = 0; i < n; ++i) titles->addObject(ns::String::with(std::to_string(i)));
  return titles;
}

// One size for every cell of a titled matrix and its column titles (row
// titles keep their width), so that cells and titles line up; titles are
// not edited.
// A dimension whose count changes gets numbers for titles, so the titles
// keep step with the cells.
void sizeMatrix(ns::Matrix* matrix, int rows, int columns) {
  auto* view =
      matrix ? ns::as<TQTitledScrollView>(ns::ScrollView::enclosingScrollView(*matrix)) : nullptr;
  if (!view) return;
  if (matrix->numberOfRows() != rows) view->setVerticalTitles(numbered(rows).get());
  if (matrix->numberOfColumns() != columns) view->setHorizontalTitles(numbered(columns).get());
}

// --- pop-ups ------------------------------------------------------------------

// The tag of a sender: a pop-up's selected item's, a menu item's own.
std::int64_t tagOf(Object* sender) {
  if (auto* popUp = ns::as<ns::PopUpButton>(sender))
    return popUp->selectedItem() ? popUp->selectedItem()->tag() : 0;
  if (auto* item = ns::as<ns::MenuItem>(sender)) return item->tag();
  return 0;
}

void selectTag(ns::PopUpButton* popUp, std::int64_t tag) {
  if (!popUp) return;
  const ns::Menu& menu = *popUp->menu();
  const std::uint64_t i = menu.indexOfItem(menu.itemWithTag(tag));
  if (i == ns::NotFound) return;
  popUp->selectItemAtIndex(i);
  popUp->setTitle(popUp->itemAtIndex(i)->title());
}

// --- the parameter table --------------------------------------------------------

enum class Kind { Real, Integer, Boolean, Matrix, Method };
struct Setting {
  const char* key;
  Kind kind;
  ns::Ref<ns::Cell> Controls::*cell;
  ns::Ref<ns::Matrix> Controls::*matrix;
};

// By groups: general, tonality, Riemann, weight, path, Noll.
const Setting settings[] = {
    {"Use Duration", Kind::Boolean, &Controls::myDurationSwitch, nullptr},
    {"Pitch Reference", Kind::Real, &Controls::myPitchReferenceField, nullptr},
    {"Semitone Unit", Kind::Real, &Controls::mySemitoneUnitField, nullptr},
    {"Local Level", Kind::Real, &Controls::myLocalLevelField, nullptr},
    {"Global Level", Kind::Real, &Controls::myGlobalLevelField, nullptr},
    {"Mode Distance Matrix", Kind::Matrix, nullptr, &Controls::myModeDistanceMatrix},
    {"Tonality Distance Matrix", Kind::Matrix, nullptr, &Controls::myTonalityDistanceMatrix},
    {"Function Scale Matrix", Kind::Matrix, nullptr, &Controls::myFunctionScaleMatrix},
    {"Function Distance Matrix", Kind::Matrix, nullptr,
     &Controls::myModelessFunctionDistanceMatrix},
    {"Function Enable Matrix", Kind::Matrix, nullptr, &Controls::myFunctionSwitchMatrix},
    {"Method", Kind::Method, nullptr, nullptr},
    {"Interchord Weight Profile", Kind::Real, &Controls::myWeightProfileField, nullptr},
    {"Global Weight Slope", Kind::Real, &Controls::myGlobalSlopeField, nullptr},
    {"Intrachord Weight Profile", Kind::Real, &Controls::myIntraProfileField, nullptr},
    {"Path Transition Profile", Kind::Real, &Controls::myTransitionProfileField, nullptr},
    {"Causal Cardinality", Kind::Integer, &Controls::myCausalCardField, nullptr},
    {"Final Cardinality", Kind::Integer, &Controls::myFinalCardField, nullptr},
    {"Noll Profile Matrix", Kind::Matrix, nullptr, &Controls::myNollProfileMatrix},
};

// The path of the last harmonic-space file, for the life of the process.
std::optional<std::string>& rememberedSpacePath() {
  static std::optional<std::string> path;
  return path;
}

}  // namespace

TonvelPreferences::TonvelPreferences() { setFiletype("TonvelPrefs"); }

Ref<ns::Dictionary> TonvelPreferences::outlets() const {
  const Controls& c = controls_;
  const std::pair<const char*, ns::Object*> named[] = {
      {"myFunctionScaleMatrix", c.myFunctionScaleMatrix.get()},
      {"myModelessFunctionDistanceMatrix", c.myModelessFunctionDistanceMatrix.get()},
      {"myModeDistanceMatrix", c.myModeDistanceMatrix.get()},
      {"myTonalityDistanceMatrix", c.myTonalityDistanceMatrix.get()},
      {"myFunctionSwitchMatrix", c.myFunctionSwitchMatrix.get()},
      {"myNollProfileMatrix", c.myNollProfileMatrix.get()},
      {"myPitchReferenceField", c.myPitchReferenceField.get()},
      {"mySemitoneUnitField", c.mySemitoneUnitField.get()},
      {"myLocalLevelField", c.myLocalLevelField.get()},
      {"myGlobalLevelField", c.myGlobalLevelField.get()},
      {"myCausalCardField", c.myCausalCardField.get()},
      {"myFinalCardField", c.myFinalCardField.get()},
      {"myCausalSpanField", c.myCausalSpanField.get()},
      {"myFinalSpanField", c.myFinalSpanField.get()},
      {"myWeightProfileField", c.myWeightProfileField.get()},
      {"myTransitionProfileField", c.myTransitionProfileField.get()},
      {"myGlobalSlopeField", c.myGlobalSlopeField.get()},
      {"myIntraProfileField", c.myIntraProfileField.get()},
      {"myDurationSwitch", c.myDurationSwitch.get()},
      {"mySaveChordSeqSwitch", c.mySaveChordSeqSwitch.get()},
      {"tonvelFileNameTextField", c.tonvelFileNameTextField.get()},
      {"summationFormulaNumberTextField", c.summationFormulaNumberTextField.get()},
      {"myMethodPopUpBtn", c.myMethodPopUpBtn.get()},
      {"summationFormulaNumberPopUpButton", c.summationFormulaNumberPopUpButton.get()},
      {"calcBestPathMethodPopUpButton", c.calcBestPathMethodPopUpButton.get()},
  };
  auto table = ns::Dictionary::mutableDictionary();
  for (const auto& [name, control] : named)
    if (control) table->setObjectForKey(control, name);
  return table;
}

TonvelOmbretteDriver* TonvelPreferences::driver() const {
  return ns::as<TonvelOmbretteDriver>(owner());
}

ChordSequence* TonvelPreferences::sequence() const {
  TonvelOmbretteDriver* d = driver();
  return d ? d->chordSequence() : nullptr;
}

void TonvelPreferences::awakeFromNib() {
  Preferences::awakeFromNib();
  if (!useFile()) takePreferencesFrom(sequence());
}

void TonvelPreferences::collectPrefs() {
  for (const Setting& s : settings) {
    ns::Cell* cell = s.cell ? (controls_.*s.cell).get() : nullptr;
    switch (s.kind) {
      case Kind::Real:
        if (cell) setParameterToDoubleValue(s.key, numberIn(cell));
        break;
      case Kind::Integer:
        if (cell) setParameterToIntValue(s.key, static_cast<int>(numberIn(cell)));
        break;
      case Kind::Boolean:
        if (cell) setParameterToBoolValue(s.key, cell->state() != 0);
        break;
      case Kind::Matrix:
        if (ns::Matrix* m = (controls_.*s.matrix).get()) setParameterToMatrix(s.key, m);
        break;
      case Kind::Method:
        if (controls_.myMethodPopUpBtn) setParameterToIntValue(s.key, method());
        break;
    }
  }
}

void TonvelPreferences::displayPrefs() {
  for (const Setting& s : settings) {
    // A key the table lacks leaves its control as it is.
    if (!stringValueOfParameter(s.key)) continue;
    ns::Cell* cell = s.cell ? (controls_.*s.cell).get() : nullptr;
    switch (s.kind) {
      case Kind::Real:
        showNumber(cell, doubleValueOfParameter(s.key));
        break;
      case Kind::Integer:
        showNumber(cell, intValueOfParameter(s.key));
        break;
      case Kind::Boolean:
        if (cell) cell->setState(boolValueOfParameter(s.key) ? 1 : 0);
        break;
      case Kind::Matrix:
        if (ns::Matrix* m = (controls_.*s.matrix).get()) getParameterForMatrix(s.key, m);
        break;
      case Kind::Method:
        setMethod(intValueOfParameter(s.key));
        break;
    }
  }
}

TonvelPreferences* TonvelPreferences::takePreferencesFrom(Object* object) {
  auto* s = ns::as<ChordSequence>(object);
  if (!s) return this;
  // A reset may have given the sequence other counts.
  sizeMatricesToSpace(*s);
  const Controls& c = controls_;
  const int m = s->modeCount(), f = s->functionCount(), p = s->pcCount();
  const int g = s->modelessFunctionCount(), t = s->tonalityCount();
  forEachCell(c.myModeDistanceMatrix.get(), m, m, [&](ns::Cell& cell, int i, int j) {
    showNumber(&cell, s->modeDistanceFromTo(i, j));
  });
  forEachCell(c.myTonalityDistanceMatrix.get(), 2, 7, [&](ns::Cell& cell, int i, int j) {
    showNumber(&cell, s->tonalityDistanceAt(i, j));
  });
  showNumber(c.myPitchReferenceField.get(), s->pitchReference());
  showNumber(c.mySemitoneUnitField.get(), s->semitoneUnit());
  showNumber(c.myLocalLevelField.get(), s->localLevel());
  showNumber(c.myGlobalLevelField.get(), s->globalLevel());
  setMethod(s->method());
  forEachCell(c.myFunctionScaleMatrix.get(), f, p,
              [&](ns::Cell& cell, int i, int j) { showNumber(&cell, s->scaleValueAt(i, j)); });
  forEachCell(c.myModelessFunctionDistanceMatrix.get(), g, g, [&](ns::Cell& cell, int i, int j) {
    showNumber(&cell, s->functionDistanceFromTo(i, j));
  });
  forEachLocus(c.myFunctionSwitchMatrix.get(), f, t, [&](ns::Cell& cell, int locus) {
    cell.setState(s->useFunctionAtLocus(locus) ? 1 : 0);
  });
  showNumber(c.myWeightProfileField.get(), s->weightProfile());
  showNumber(c.myGlobalSlopeField.get(), s->globalSlope());
  showNumber(c.myIntraProfileField.get(), s->intraProfile());
  showNumber(c.myTransitionProfileField.get(), s->transitionProfile());
  showNumber(c.myCausalCardField.get(), s->causalDepth());
  showNumber(c.myFinalCardField.get(), s->finalDepth());
  forEachCell(c.myNollProfileMatrix.get(), TonvelNollRowCount, TonvelMorphemeCount,
              [&](ns::Cell& cell, int i, int j) { showNumber(&cell, s->nollProfileAt(i, j)); });
  if (TonvelOmbretteDriver* d = driver()) d->update();
  collectPrefs();
  return this;
}

void TonvelPreferences::resetChordSequence(Object* sender) {
  ChordSequence* s = sequence();
  if (!s) return;
  const Controls& c = controls_;
  const int m = s->modeCount(), f = s->functionCount(), p = s->pcCount();
  const int g = s->modelessFunctionCount(), t = s->tonalityCount();
  forEachCell(c.myModeDistanceMatrix.get(), m, m, [&](ns::Cell& cell, int i, int j) {
    s->setModeDistanceFromTo(numberIn(&cell), i, j);
  });
  forEachCell(c.myTonalityDistanceMatrix.get(), 2, 7, [&](ns::Cell& cell, int i, int j) {
    s->setTonalityDistanceAt(numberIn(&cell), i, j);
  });
  s->setPitchReference(numberIn(c.myPitchReferenceField.get()));
  s->setSemitoneUnit(numberIn(c.mySemitoneUnitField.get()));
  s->setLocalLevel(numberIn(c.myLocalLevelField.get()));
  s->setGlobalLevel(numberIn(c.myGlobalLevelField.get()));
  forEachCell(c.myFunctionScaleMatrix.get(), f, p,
              [&](ns::Cell& cell, int i, int j) { s->setScaleValueAt(numberIn(&cell), i, j); });
  forEachCell(c.myModelessFunctionDistanceMatrix.get(), g, g, [&](ns::Cell& cell, int i, int j) {
    s->setFunctionDistanceFromTo(numberIn(&cell), i, j);
  });
  forEachLocus(c.myFunctionSwitchMatrix.get(), f, t, [&](ns::Cell& cell, int locus) {
    s->setUseFunctionAtLocus(cell.state() != 0, locus);
  });
  s->setMethod(method());
  setWeightPrefs(sender);
  s->setCausalDepth(static_cast<int>(numberIn(c.myCausalCardField.get())));
  s->setFinalDepth(static_cast<int>(numberIn(c.myFinalCardField.get())));
  forEachCell(c.myNollProfileMatrix.get(), TonvelNollRowCount, TonvelMorphemeCount,
              [&](ns::Cell& cell, int i, int j) { s->setNollProfileAt(numberIn(&cell), i, j); });
  if (TonvelOmbretteDriver* d = driver()) d->update();
}

TonvelPreferences* TonvelPreferences::setWeightPrefs(Object*) {
  ChordSequence* s = sequence();
  if (!s) return this;
  s->setWeightProfile(numberIn(controls_.myWeightProfileField.get()));
  s->setGlobalSlope(numberIn(controls_.myGlobalSlopeField.get()));
  s->setIntraProfile(numberIn(controls_.myIntraProfileField.get()));
  s->setTransitionProfile(numberIn(controls_.myTransitionProfileField.get()));
  if (TonvelOmbretteDriver* d = driver()) d->update();
  return this;
}

Ref<Object> TonvelPreferences::summationBlock(const std::string& text, std::string& error) const {
  TonvelOmbretteDriver* d = driver();
  Object* interpreter = d ? d->scriptInterpreterCreateIfNecessary(true) : nullptr;
  if (!interpreter) {
    error = "There is no script interpreter";
    return nullptr;
  }
  Ref<Object> result = interpreter->perform("execute:", {ns::String::with(text)});
  if (auto* block = ns::as<ScriptBlock>(result.get())) {
    if (block->numArgs() == 1) return result;
    error = "Block does not have exactly one argument";
    return nullptr;
  }
  // A failed run answers the interpreter's error, which has already
  // written its message and call stack to the console.
  const ns::Class* errorClass = ns::Class::named("ScriptError");
  if (result && errorClass && result->isKindOfClass(*errorClass)) {
    const Ref<Object> message = result->perform("message");
    error = message ? message->description() : "The script failed";
  } else {
    error = "The return value is not a block of the script interpreter";
  }
  return nullptr;
}

void TonvelPreferences::resetRiemannLogic(Object* sender) {
  ChordSequence* s = sequence();
  if (!s) return;
  ns::PopUpButton* popUp = controls_.summationFormulaNumberPopUpButton.get();
  int formula = static_cast<int>(tagOf(popUp));
  if (formula == scriptFormula) {
    const std::string text = controls_.summationFormulaNumberTextField
                                 ? controls_.summationFormulaNumberTextField->stringValue()
                                 : std::string();
    ns::Dictionary* blocks = s->scriptBlocks();
    std::string error;
    if (text.empty()) {
      blocks->removeObjectForKey(ns::String::with(summationBlockKey).get());
    } else if (Ref<Object> block = summationBlock(text, error)) {
      blocks->setObjectForKey(block.get(), summationBlockKey);
    } else {
      formula = s->summationFormulaNumber;
      const ns::MenuItem* item = popUp->menu()->itemWithTag(scriptFormula);
      const std::string title = item ? item->title() : "";
      selectTag(popUp, formula);
      ns::runAlertPanel("TonvelOmbrette Theory Settings Error",
                        "Change Block text and reselect '" + title +
                            "' in PopUpButton. Error description: " + error,
                        {"OK"});
    }
  }
  s->summationFormulaNumber = formula;
  resetChordSequence(sender);
}

TonvelPreferences* TonvelPreferences::takeMethodFrom(Object* sender) {
  if (ChordSequence* s = sequence()) s->setMethod(static_cast<int>(tagOf(sender)));
  if (TonvelOmbretteDriver* d = driver()) d->update();
  return this;
}

TonvelPreferences* TonvelPreferences::setMethod(int number) {
  selectTag(controls_.myMethodPopUpBtn.get(), number);
  return this;
}

int TonvelPreferences::method() const {
  ns::PopUpButton* popUp = controls_.myMethodPopUpBtn.get();
  if (!popUp || !popUp->selectedItem()) ns::failParameterAssertion("myMethodPopUpBtn != nil");
  return static_cast<int>(popUp->selectedItem()->tag());
}

void TonvelPreferences::takeCalcBestPathMethodFrom(Object* sender) {
  const bool viterbi = tagOf(sender) == viterbiTag;
  if (ChordSequence* s = sequence())
    s->setCalcBestPathSelector(viterbi ? ChordSequence::defaultBestPathSelector : "");
  for (ns::Cell* field : {controls_.myCausalCardField.get(), controls_.myFinalCardField.get()})
    if (field && field->control()) field->control()->setEnabled(!viterbi);
}

bool TonvelPreferences::useDuration() const {
  return controls_.myDurationSwitch && controls_.myDurationSwitch->state() != 0;
}

bool TonvelPreferences::includeChordSequence() const {
  return controls_.mySaveChordSeqSwitch && controls_.mySaveChordSeqSwitch->state() != 0;
}

// --- settings sets ------------------------------------------------------------

std::vector<TonvelPreferences::SetValue> TonvelPreferences::setValues(
    const std::string& type) const {
  std::vector<SetValue> values;
  auto add = [&](char t, Holds holds, ns::Cell* cell) { values.push_back({t, holds, cell}); };
  // Matrices row by row, at their current sizes.
  auto addMatrix = [&](ns::Matrix* m, char t, Holds holds) {
    forEachCell(m, [&](ns::Cell& cell, int, int) { add(t, holds, &cell); });
  };
  const Controls& c = controls_;
  if (type == "RieSet") {
    for (ns::Cell* field : {c.myPitchReferenceField.get(), c.mySemitoneUnitField.get(),
                            c.myLocalLevelField.get(), c.myGlobalLevelField.get()})
      add('d', Holds::Number, field);
    addMatrix(c.myFunctionScaleMatrix.get(), 'd', Holds::Number);
    addMatrix(c.myModelessFunctionDistanceMatrix.get(), 'd', Holds::Number);
    addMatrix(c.myFunctionSwitchMatrix.get(), 'i', Holds::Switch);
    add('i', Holds::Method, nullptr);
  } else if (type == "TonSet") {
    addMatrix(c.myModeDistanceMatrix.get(), 'd', Holds::Number);
    addMatrix(c.myTonalityDistanceMatrix.get(), 'd', Holds::Number);
  } else if (type == "NollSet") {
    addMatrix(c.myNollProfileMatrix.get(), 'd', Holds::Number);
  }
  return values;
}

TonvelPreferences* TonvelPreferences::loadSetType(const std::string& type) {
  const std::vector<SetValue> entries = setValues(type);
  if (entries.empty()) return nullptr;
  ns::OpenPanelRequest request;
  request.directory = panelFolderForType(type);
  request.fileTypes = {type};
  request.treatsPackagesAsDirectories = true;
  const std::optional<std::string> chosen = ns::PanelService::current().runOpenPanel(request);
  if (!chosen) return nullptr;
  const std::optional<std::string> bytes = ns::AtomicFile::read(*chosen);
  if (!bytes) ns::Exception::raise(ns::FileOperationException, "cannot read " + *chosen);
  std::string types;
  for (const SetValue& v : entries) types += v.type;
  // Every value is decoded before the first cell changes.
  const std::vector<double> values = ValueSequenceArchive::decode(*ns::Data::with(*bytes), types);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const SetValue& v = entries[k];
    switch (v.holds) {
      case Holds::Number:
        showNumber(v.cell, values[k]);
        break;
      case Holds::Switch:
        if (v.cell) v.cell->setState(values[k] != 0 ? 1 : 0);
        break;
      case Holds::Method:
        setMethod(static_cast<int>(values[k]));
        break;
    }
  }
  return this;
}

TonvelPreferences* TonvelPreferences::saveSetType(const std::string& type) {
  const std::vector<SetValue> entries = setValues(type);
  if (entries.empty()) return nullptr;
  ns::SavePanelRequest request;
  request.requiredFileType = type;
  request.treatsPackagesAsDirectories = true;
  const std::optional<std::string> chosen = ns::PanelService::current().runSavePanel(request);
  if (!chosen) return nullptr;
  std::string types;
  std::vector<double> values;
  for (const SetValue& v : entries) {
    types += v.type;
    switch (v.holds) {
      case Holds::Number:
        values.push_back(numberIn(v.cell));
        break;
      case Holds::Switch:
        values.push_back(v.cell && v.cell->state() != 0 ? 1 : 0);
        break;
      case Holds::Method:
        values.push_back(method());
        break;
    }
  }
  const Ref<ns::Data> data = ValueSequenceArchive::encode(types, values);
  const auto& b = data->bytes();
  ns::AtomicFile::write(*chosen,
                        std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  return this;
}

// --- harmonic spaces -------------------------------------------------------------

void TonvelPreferences::loadNewSpace(Object*) {
  ns::UserDefaults* defaults = ns::UserDefaults::standardUserDefaults();
  std::optional<std::string>& remembered = rememberedSpacePath();
  if (!remembered) {
    const Ref<ns::String> stored = defaults ? defaults->stringForKey(spaceDirectoryKey) : nullptr;
    remembered = stored ? stored->str() : std::string(defaultSpaceDirectory);
  }
  ns::OpenPanelRequest request;
  request.title = "Load Harmonic Space";
  request.directory = ns::expandingTilde(*remembered);
  request.fileTypes = {"tonvelSpace", "lua"};
  const std::optional<std::string> chosen = ns::PanelService::current().runOpenPanel(request);
  remembered = chosen;
  if (defaults) {
    if (chosen)
      defaults->setObjectForKey(ns::String::with(*chosen).get(), spaceDirectoryKey);
    else
      defaults->removeObjectForKey(spaceDirectoryKey);
  }
  if (!chosen) return;
  TonvelOmbretteDriver* d = driver();
  const bool ran = d && d->loadScript(*chosen);
  if (!ran) ns::beep();
  if (ns::Cell* field = controls_.tonvelFileNameTextField.get())
    field->setStringValue(ran ? std::filesystem::path(*chosen).filename().string() : "Error");
}

void TonvelPreferences::setTonvelSpace(ns::Dictionary* space) {
  if (!space) return;
  ChordSequence* s = sequence();
  if (auto* loci = ns::as<ns::Array>(space->objectForKey("Loci"));
      loci && s &&
      static_cast<std::int64_t>(loci->count()) !=
          static_cast<std::int64_t>(s->tonalityCount()) * s->functionCount())
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "ChordSequence -setTonvelSpace: number of Loci entries does not reflect "
                         "tonalityCount*functionCount");
  auto titles = [&](const char* key) { return ns::as<ns::Array>(space->objectForKey(key)); };
  auto view = [](ns::Matrix* m) { return m ? tqTitledScrollView(*m) : nullptr; };
  const Controls& c = controls_;
  if (ns::Array* a = titles("PitchClasses"))
    if (auto* v = view(c.myFunctionScaleMatrix.get())) v->setHorizontalTitles(a);
  if (ns::Array* a = titles("Functions")) {
    if (auto* v = view(c.myFunctionScaleMatrix.get())) v->setVerticalTitles(a);
    if (auto* v = view(c.myFunctionSwitchMatrix.get())) v->setVerticalTitles(a);
  }
  if (ns::Array* a = titles("Tonalities"))
    if (auto* v = view(c.myFunctionSwitchMatrix.get())) v->setHorizontalTitles(a);
  if (ns::Array* a = titles("Modes"))
    if (auto* v = view(c.myModeDistanceMatrix.get())) v->setHorizontalTitlesVerticalTitles(a, a);
  if (ns::Array* a = titles("ModelessFunctions"))
    if (auto* v = view(c.myModelessFunctionDistanceMatrix.get()))
      v->setHorizontalTitlesVerticalTitles(a, a);
  if (s) sizeMatricesToSpace(*s);
}

void TonvelPreferences::sizeMatricesToSpace(const ChordSequence& s) {
  const Controls& c = controls_;
  sizeMatrix(c.myFunctionScaleMatrix.get(), s.functionCount(), s.pcCount());
  sizeMatrix(c.myFunctionSwitchMatrix.get(), s.functionCount(), s.tonalityCount());
  sizeMatrix(c.myModeDistanceMatrix.get(), s.modeCount(), s.modeCount());
  sizeMatrix(c.myModelessFunctionDistanceMatrix.get(), s.modelessFunctionCount(),
             s.modelessFunctionCount());
}

// --- weights ----------------------------------------------------------------------

void TonvelPreferences::readWeightParametersFrom(Weight* weight) {
  if (!weight) return;
  const Ref<ns::Array> keys = parameterTable()->allKeys();
  for (const auto& key : *keys) {
    const std::string k = key->description();
    if (const char* value = weight->stringValueOfParameter(k.c_str()))
      setParameterToStringValue(k.c_str(), value);
  }
  displayPrefs();
}

void TonvelPreferences::writeWeightParametersTo(Weight* weight) {
  if (!weight) return;
  collectPrefs();
  for (const auto& [key, value] : *parameterTable())
    weight->setParameterToStringValue(key->description().c_str(), value->description().c_str());
}
