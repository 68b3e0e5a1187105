/*
 * Keeps the plug-in's settings panels and the driver's chord sequence in step, with one table of
 * rows describing every control, its parameter key, its set file and its accessors in the
 * sequence. takePreferencesFrom carries values from the sequence to the controls,
 * resetChordSequence carries them back, and loading a set or a weight's parameters changes the
 * controls until such a reset. The sequence is looked up through the owner, so the owner must be
 * set before values can flow. The summation formula and the best-path method bypass the table and
 * are written to the sequence by their own actions.
 */
#include "Ombrettes/TonvelOmbrette/TonvelPreferences.h"

#include <QWidget>
#include <filesystem>
#include <optional>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Frameworks/OmbrinoAnalysis/HarmonicPrimitives.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Frameworks/TQFoundation/ValueSequenceArchive.h"
#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/AppKit/PopUpButton.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/ScriptBlock.h"
#include "Platform/Foundation/UserDefaults.h"

using ns::Object;
using ns::Ref;

// The selectors are the names by which actions find these methods: the table's action strings,
// such as "takeMethodFrom:", must match an entry here, so a rename has to be made in both places.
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

// The sequence's scriptBlocks hold the user's summation block under this key, colon included.
constexpr const char* summationBlockKey = "ChordSummationFormulaBlock:";
// These two must equal the tags in the choices below, since the actions compare the selected tag
// with them.
constexpr int scriptFormula = 3;
constexpr int viterbiTag = 2;

// The tag of a sender: a pop-up's selected item's, a menu item's own.
std::int64_t tagOf(Object* sender) {
  // A pop-up with nothing selected answers 0, which is also the tag of the first summation choice.
  if (auto* popUp = ns::as<ns::PopUpButton>(sender))
    return popUp->selectedItem() ? popUp->selectedItem()->tag() : 0;
  if (auto* item = ns::as<ns::MenuItem>(sender)) return item->tag();
  return 0;
}

// --- the settings -------------------------------------------------------------

using CS = ChordSequence;
using setting::cells;
using setting::value;
using Control = SettingControl;
using P = TonvelPreferences;

// Titles follow the function and row indices of the matrices, so their order matters. They hold
// until setTonvelSpace puts in those of a space.
constexpr const char* functionNames[] = {"T", "D", "S", "t", "d", "s"};
constexpr const char* modelessNames[] = {"T", "D", "S"};
constexpr const char* tonalityNames[] = {"Fourths", "Fifths"};
constexpr SettingTitles numbered(int count) { return {{}, count}; }

// Tags and positions differ: Viterbi is listed first but has tag 2, so a choice must be identified
// by its tag and not by its index.
constexpr SettingChoice bestPathChoices[] = {{"Viterbi", viterbiTag}, {"Local Search", 1}};
constexpr SettingChoice methodChoices[] = {
    {"Third Streams", 1}, {"Noll", 2}, {"Harmonic Profile", 3}, {"Profile Streams", 4}};
// The tag is stored unchanged as the sequence's summationFormulaNumber, so renumbering a choice
// changes what is calculated.
constexpr SettingChoice summationChoices[] = {
    {"exp(v), 0 at 0", 0}, {"v", 1}, {"exp(v)", 2}, {"Script Block", scriptFormula}};

// Locus i * t + j is the cell at row i, column j of the enabled-loci matrix.
int locus(const CS& s, int function, int tonality) {
  // With 12 tonalities, row 2 and column 5 give 2 * 12 + 5 = 29. The Loci of a harmonic space are
  // counted by the same product of functions and tonalities.
  return function * s.tonalityCount() + tonality;
}
// Getter, setter, row count and column count, written out because a locus is one index and not a
// row and a column. The casts rely on the settings being handed a ChordSequence, as all calls in
// this class do. Any value but 0 switches a locus on.
constexpr SettingModel loci = {
    [](const ns::Object& m, int i, int j) -> double {
      const auto& s = static_cast<const CS&>(m);
      return s.useFunctionAtLocus(locus(s, i, j)) ? 1 : 0;
    },
    [](ns::Object& m, double v, int i, int j) {
      auto& s = static_cast<CS&>(m);
      s.setUseFunctionAtLocus(v != 0, locus(s, i, j));
    },
    [](const ns::Object& m) { return static_cast<const CS&>(m).functionCount(); },
    [](const ns::Object& m) { return static_cast<const CS&>(m).tonalityCount(); }};

// The outlet is the name the methods use to find the control, so both must change together. The
// key names the parameter, setFile the set a row is saved in, and part the group that a partial
// reset picks out. A row without a model has no accessor in the sequence: the duration switch, for
// one, is read by useDuration. Changing the rows of a setFile changes the types that its saved
// files are decoded with.
const SettingRow tonvelSettings[] = {
    {.outlet = "myPitchReferenceField",
     .label = "Pitch Reference:",
     .panel = P::General,
     .key = "Pitch Reference",
     .setFile = "RieSet",
     .model = value<&CS::pitchReference, &CS::setPitchReference>()},
    {.outlet = "mySemitoneUnitField",
     .label = "Semitone Unit:",
     .panel = P::General,
     .key = "Semitone Unit",
     .setFile = "RieSet",
     .model = value<&CS::semitoneUnit, &CS::setSemitoneUnit>()},
    {.outlet = "myLocalLevelField",
     .label = "Local Level:",
     .panel = P::General,
     .key = "Local Level",
     .setFile = "RieSet",
     .model = value<&CS::localLevel, &CS::setLocalLevel>()},
    {.outlet = "myGlobalLevelField",
     .label = "Global Level:",
     .panel = P::General,
     .key = "Global Level",
     .setFile = "RieSet",
     .model = value<&CS::globalLevel, &CS::setGlobalLevel>()},
    {.outlet = "myDurationSwitch",
     .label = "Use durations when making chords",
     .panel = P::General,
     .control = Control::Switch,
     .key = "Use Duration"},
    {.outlet = "mySaveChordSeqSwitch",
     .label = "Save the chord sequence with the weight",
     .panel = P::General,
     .control = Control::Switch},
    // A new chord sequence searches its best path by Viterbi.
    {.outlet = "calcBestPathMethodPopUpButton",
     .label = "Best Path:",
     .panel = P::General,
     .control = Control::PopUp,
     .choices = bestPathChoices,
     .action = "takeCalcBestPathMethodFrom:"},
    {.outlet = "myCausalCardField",
     .label = "Causal Cardinality:",
     .panel = P::General,
     .control = Control::IntegerField,
     .key = "Causal Cardinality",
     .model = value<&CS::causalDepth, &CS::setCausalDepth>(),
     .enabled = false},
    {.outlet = "myFinalCardField",
     .label = "Final Cardinality:",
     .panel = P::General,
     .control = Control::IntegerField,
     .key = "Final Cardinality",
     .model = value<&CS::finalDepth, &CS::setFinalDepth>(),
     .enabled = false},
    {.outlet = "myCausalSpanField", .label = "Causal Span:", .panel = P::General},
    {.outlet = "myFinalSpanField", .label = "Final Span:", .panel = P::General},
    {.outlet = "myWeightProfileField",
     .label = "Interchord Weight Profile:",
     .panel = P::General,
     .key = "Interchord Weight Profile",
     .part = P::WeightProfile,
     .model = value<&CS::weightProfile, &CS::setWeightProfile>()},
    {.outlet = "myGlobalSlopeField",
     .label = "Global Weight Slope:",
     .panel = P::General,
     .key = "Global Weight Slope",
     .part = P::WeightProfile,
     .model = value<&CS::globalSlope, &CS::setGlobalSlope>()},
    {.outlet = "myIntraProfileField",
     .label = "Intrachord Weight Profile:",
     .panel = P::General,
     .key = "Intrachord Weight Profile",
     .part = P::WeightProfile,
     .model = value<&CS::intraProfile, &CS::setIntraProfile>()},
    {.outlet = "myTransitionProfileField",
     .label = "Path Transition Profile:",
     .panel = P::General,
     .key = "Path Transition Profile",
     .part = P::WeightProfile,
     .model = value<&CS::transitionProfile, &CS::setTransitionProfile>()},

    {.outlet = "myFunctionScaleMatrix",
     .label = "Function Scale:",
     .panel = P::Riemann,
     .control = Control::FieldMatrix,
     .key = "Function Scale Matrix",
     .setFile = "RieSet",
     .model = cells<&CS::scaleValueAt, &CS::setScaleValueAt, &CS::functionCount, &CS::pcCount>(),
     .rowTitles = {functionNames},
     .columnTitles = numbered(12)},
    {.outlet = "myModelessFunctionDistanceMatrix",
     .label = "Function Distances:",
     .panel = P::Riemann,
     .control = Control::FieldMatrix,
     .key = "Function Distance Matrix",
     .setFile = "RieSet",
     .model = cells<&CS::functionDistanceFromTo, &CS::setFunctionDistanceFromTo,
                    &CS::modelessFunctionCount, &CS::modelessFunctionCount>(),
     .rowTitles = {modelessNames},
     .columnTitles = {modelessNames}},
    {.outlet = "myFunctionSwitchMatrix",
     .label = "Enabled Loci:",
     .panel = P::Riemann,
     .control = Control::SwitchMatrix,
     .key = "Function Enable Matrix",
     .setFile = "RieSet",
     .model = loci,
     .rowTitles = {functionNames},
     .columnTitles = numbered(12)},
    {.outlet = "myMethodPopUpBtn",
     .label = "Method:",
     .panel = P::Riemann,
     .control = Control::PopUp,
     .key = "Method",
     .setFile = "RieSet",
     .model = value<&CS::method, &CS::setMethod>(),
     .choices = methodChoices,
     .action = "takeMethodFrom:"},
    {.outlet = "summationFormulaNumberPopUpButton",
     .label = "Summation:",
     .panel = P::Riemann,
     .control = Control::PopUp,
     .choices = summationChoices,
     .action = "resetRiemannLogic:"},
    {.outlet = "summationFormulaNumberTextField", .label = "Block:", .panel = P::Riemann},

    {.outlet = "myModeDistanceMatrix",
     .label = "Mode Distances:",
     .panel = P::Tonality,
     .control = Control::FieldMatrix,
     .key = "Mode Distance Matrix",
     .setFile = "TonSet",
     .model = cells<&CS::modeDistanceFromTo, &CS::setModeDistanceFromTo, &CS::modeCount,
                    &CS::modeCount>(),
     .rowTitles = numbered(2),
     .columnTitles = numbered(2)},
    {.outlet = "myTonalityDistanceMatrix",
     .label = "Tonality Distances:",
     .panel = P::Tonality,
     .control = Control::FieldMatrix,
     .key = "Tonality Distance Matrix",
     .setFile = "TonSet",
     .model = cells<&CS::tonalityDistanceAt, &CS::setTonalityDistanceAt, 2, 7>(),
     .rowTitles = {tonalityNames},
     .columnTitles = numbered(7)},

    {.outlet = "myNollProfileMatrix",
     .label = "Noll Profile:",
     .panel = P::Noll,
     .control = Control::FieldMatrix,
     .key = "Noll Profile Matrix",
     .setFile = "NollSet",
     .model = cells<&CS::nollProfileAt, &CS::setNollProfileAt, int{TonvelNollRowCount},
                    int{TonvelMorphemeCount}>(),
     .rowTitles = numbered(TonvelNollRowCount),
     .columnTitles = numbered(TonvelMorphemeCount)},
};

// The path of the last harmonic-space file, for the life of the process.
std::optional<std::string>& rememberedSpacePath() {
  // Empty both before the first load and after a cancelled panel; in either case loadNewSpace
  // looks in the user defaults again.
  static std::optional<std::string> path;
  return path;
}

}  // namespace

std::span<const SettingRow> TonvelPreferences::settingRows() { return tonvelSettings; }

// Binds the settings to the table, which has static storage and so outlives every instance.
TonvelPreferences::TonvelPreferences() : settings_(tonvelSettings) { setFiletype("TonvelPrefs"); }

TonvelOmbretteDriver* TonvelPreferences::driver() const {
  // Null when the owner is not this plug-in's driver; the methods here test for that before using
  // it.
  return ns::as<TonvelOmbretteDriver>(owner());
}

ChordSequence* TonvelPreferences::sequence() const {
  // Looked up on each call and not kept, so a sequence that the driver exchanges is picked up at
  // once.
  TonvelOmbretteDriver* d = driver();
  return d ? d->chordSequence() : nullptr;
}

void TonvelPreferences::awakeFromNib() {
  Preferences::awakeFromNib();
  // With a preferences file in use its values stand; otherwise the controls start from the
  // sequence's own values.
  if (!useFile()) takePreferencesFrom(sequence());
}

// Sequence to controls. An object of another class, or none, changes nothing. The matrices are
// sized before the values are taken so that each value has its cell, and collectPrefs then brings
// the parameter table up to the new controls.
TonvelPreferences* TonvelPreferences::takePreferencesFrom(Object* object) {
  auto* s = ns::as<ChordSequence>(object);
  if (!s) return this;
  // A reset may have given the sequence other counts.
  settings_.sizeMatrices(*s);
  settings_.take(*s);
  if (TonvelOmbretteDriver* d = driver()) d->update();
  collectPrefs();
  return this;
}

// Controls to sequence, the reverse of takePreferencesFrom; the argument is not read. The driver's
// update then sets its step buttons by the sequence's flags.
void TonvelPreferences::resetChordSequence(Object*) {
  ChordSequence* s = sequence();
  if (!s) return;
  settings_.reset(*s);
  if (TonvelOmbretteDriver* d = driver()) d->update();
}

TonvelPreferences* TonvelPreferences::setWeightPrefs(Object*) {
  ChordSequence* s = sequence();
  if (!s) return this;
  // Restricted to the rows whose part is WeightProfile. Edits to the other settings stay in the
  // panels, so the weight can be redone without disturbing the logic and path it builds on.
  settings_.reset(*s, WeightProfile);
  if (TonvelOmbretteDriver* d = driver()) d->update();
  return this;
}

// Runs the text and answers its result if that is a block of one argument. In every other case it
// returns null with the reason in error, and the caller decides what the user sees.
Ref<Object> TonvelPreferences::summationBlock(const std::string& text, std::string& error) const {
  TonvelOmbretteDriver* d = driver();
  // The interpreter is created here when there is none yet, so the first block may start it.
  Object* interpreter = d ? d->scriptInterpreterCreateIfNecessary(true) : nullptr;
  if (!interpreter) {
    error = "There is no script interpreter";
    return nullptr;
  }
  Ref<Object> result = interpreter->perform("execute:", {ns::String::with(text)});
  if (auto* block = ns::as<ScriptBlock>(result.get())) {
    // The block stands in for a formula of the single value v, hence exactly one argument.
    if (block->numArgs() == 1) return result;
    error = "Block does not have exactly one argument";
    return nullptr;
  }
  // A failed run answers the interpreter's error, which has already
  // written its message and call stack to the console.
  const ns::Class* errorClass = ns::Class::named("ScriptError");
  // The error class is looked up by name and may be missing, in which case the result falls
  // through to the message for a wrong return value.
  if (result && errorClass && result->isKindOfClass(*errorClass)) {
    const Ref<Object> message = result->perform("message");
    error = message ? message->description() : "The script failed";
  } else {
    // Reached by a null result as well as by a text that evaluates to, say, a number.
    error = "The return value is not a block of the script interpreter";
  }
  return nullptr;
}

// Settles the summation formula first and then hands all other settings to the sequence. A block
// is stored just after it has been checked, so a faulty text leaves the earlier block in place.
void TonvelPreferences::resetRiemannLogic(Object* sender) {
  ChordSequence* s = sequence();
  if (!s) return;
  auto* popUp = settings_.control<ns::PopUpButton>("summationFormulaNumberPopUpButton");
  // Read from the pop-up itself and not from the sender, so any control may send this action.
  int formula = static_cast<int>(tagOf(popUp));
  if (formula == scriptFormula) {
    auto* field = settings_.control<ns::Cell>("summationFormulaNumberTextField");
    const std::string text = field ? field->stringValue() : std::string();
    ns::Dictionary* blocks = s->scriptBlocks();
    std::string error;
    if (text.empty()) {
      // An empty text drops the stored block, while the formula number is still set to 3.
      blocks->removeObjectForKey(ns::String::with(summationBlockKey).get());
    } else if (Ref<Object> block = summationBlock(text, error)) {
      blocks->setObjectForKey(block.get(), summationBlockKey);
    } else {
      // Falls back to the number in use. If formula 1 was active and the text gives a block of two
      // arguments, formula becomes 1 again, the pop-up returns to "v", and the alert asks the user
      // to choose "Script Block" once more. The pop-up exists here because its selected item
      // supplied the 3.
      formula = s->summationFormulaNumber;
      const ns::MenuItem* item = popUp->menu()->itemWithTag(scriptFormula);
      const std::string title = item ? item->title() : "";
      // Put back before the alert, so that choosing the script entry again is a real change of the
      // selection.
      settings_.showValue("summationFormulaNumberPopUpButton", formula);
      ns::runAlertPanel("TonvelOmbrette Theory Settings Error",
                        "Change Block text and reselect '" + title +
                            "' in PopUpButton. Error description: " + error,
                        {"OK"});
    }
  }
  // Stored here because the summation row has no model for the reset below to use. After a failed
  // block this writes back the same number, and the other settings are still taken over.
  s->summationFormulaNumber = formula;
  resetChordSequence(sender);
}

TonvelPreferences* TonvelPreferences::takeMethodFrom(Object* sender) {
  // Writes the method alone; edits in the other controls wait for the next reset.
  if (ChordSequence* s = sequence()) s->setMethod(static_cast<int>(tagOf(sender)));
  if (TonvelOmbretteDriver* d = driver()) d->update();
  return this;
}

TonvelPreferences* TonvelPreferences::setMethod(int number) {
  // Changes the pop-up and not the sequence, which receives the number with the next
  // resetChordSequence.
  settings_.showValue("myMethodPopUpBtn", number);
  return this;
}

int TonvelPreferences::method() const {
  // Answers what the pop-up shows, which may be ahead of the sequence.
  return static_cast<int>(settings_.value("myMethodPopUpBtn"));
}

void TonvelPreferences::takeCalcBestPathMethodFrom(Object* sender) {
  // Any tag other than Viterbi's, including the 0 of an empty selection, selects the other search.
  const bool viterbi = tagOf(sender) == viterbiTag;
  if (ChordSequence* s = sequence())
    s->setCalcBestPathSelector(viterbi ? ChordSequence::defaultBestPathSelector : "");
  // The two cardinalities can be edited just when Viterbi is not chosen. The table creates them
  // disabled to match the starting method, so a new starting method needs both places changed.
  for (const char* outlet : {"myCausalCardField", "myFinalCardField"})
    if (auto* field = settings_.control<ns::Cell>(outlet); field && field->control())
      field->control()->setEnabled(!viterbi);
}

bool TonvelPreferences::useDuration() const {
  auto* box = settings_.control<ns::Cell>("myDurationSwitch");
  // A missing switch counts as off.
  return box && box->state() != 0;
}

bool TonvelPreferences::includeChordSequence() const {
  auto* box = settings_.control<ns::Cell>("mySaveChordSeqSwitch");
  return box && box->state() != 0;
}

// --- settings sets ------------------------------------------------------------

TonvelPreferences* TonvelPreferences::loadSetType(const std::string& type) {
  const std::string types = settings_.setTypes(type);
  // A type that no row belongs to is turned away before a panel opens. Null therefore means an
  // unknown type or a cancelled panel, while a file that cannot be read raises an exception.
  if (types.empty()) return nullptr;
  ns::OpenPanelRequest request;
  request.directory = panelFolderForType(type);
  request.fileTypes = {type};
  // Lets the user reach set files that lie inside a package.
  request.treatsPackagesAsDirectories = true;
  const std::optional<std::string> chosen = ns::PanelService::current().runOpenPanel(request);
  if (!chosen) return nullptr;
  const std::optional<std::string> bytes = ns::AtomicFile::read(*chosen);
  if (!bytes) ns::Exception::raise(ns::FileOperationException, "cannot read " + *chosen);
  // Every value is decoded before the first cell changes.
  const std::vector<double> values = ValueSequenceArchive::decode(*ns::Data::with(*bytes), types);
  // Fills the controls; the sequence keeps its values until resetChordSequence runs.
  settings_.showSetValues(type, values);
  return this;
}

TonvelPreferences* TonvelPreferences::saveSetType(const std::string& type) {
  const std::string types = settings_.setTypes(type);
  if (types.empty()) return nullptr;
  ns::SavePanelRequest request;
  request.requiredFileType = type;
  request.treatsPackagesAsDirectories = true;
  const std::optional<std::string> chosen = ns::PanelService::current().runSavePanel(request);
  if (!chosen) return nullptr;
  // Saves what the controls show, applied or not. The types string describes the values and is the
  // same one that loadSetType decodes with, so the two must come from the same rows.
  const Ref<ns::Data> data = ValueSequenceArchive::encode(types, settings_.setValues(type));
  // A reference into data, which has to stay alive until the write is done. The view is given its
  // size because the bytes may contain zeros.
  const auto& b = data->bytes();
  ns::AtomicFile::write(*chosen,
                        std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  return this;
}

// --- harmonic spaces -------------------------------------------------------------

void TonvelPreferences::loadNewSpace(Object*) {
  ns::UserDefaults* defaults = ns::UserDefaults::standardUserDefaults();
  // A reference to the process-wide path, so the assignment after the panel is what the next call
  // starts from.
  std::optional<std::string>& remembered = rememberedSpacePath();
  if (!remembered) {
    // Asked just when no path is remembered: first the user defaults, then the built-in directory.
    const Ref<ns::String> stored = defaults ? defaults->stringForKey(spaceDirectoryKey) : nullptr;
    remembered = stored ? stored->str() : std::string(defaultSpaceDirectory);
  }
  ns::OpenPanelRequest request;
  request.title = "Load Harmonic Space";
  request.directory = ns::expandingTilde(*remembered);
  request.fileTypes = {"tonvelSpace", "lua"};
  const std::optional<std::string> chosen = ns::PanelService::current().runOpenPanel(request);
  // Cancelling empties the remembered path and also removes the stored one, so the next panel
  // opens at the default directory.
  remembered = chosen;
  if (defaults) {
    if (chosen)
      defaults->setObjectForKey(ns::String::with(*chosen).get(), spaceDirectoryKey);
    else
      defaults->removeObjectForKey(spaceDirectoryKey);
  }
  if (!chosen) return;
  TonvelOmbretteDriver* d = driver();
  // Without a driver this counts as a failed run. The path was stored before the run, so a file
  // that fails is still where the next panel starts.
  const bool ran = d && d->loadScript(*chosen);
  if (!ran) ns::beep();
  // Shows the bare file name: "/spaces/major.lua" appears as "major.lua".
  if (auto* field = settings_.control<ns::Cell>("tonvelFileNameTextField"))
    field->setStringValue(ran ? std::filesystem::path(*chosen).filename().string() : "Error");
}

// Puts the names of a space on the matrices. The driver calls it after the sequence has taken the
// space, so the counts asked for here are already the new ones.
void TonvelPreferences::setTonvelSpace(ns::Dictionary* space) {
  if (!space) return;
  ChordSequence* s = sequence();
  // One entry is needed for each pair of function and tonality: 12 tonalities and 6 functions call
  // for 72. The check comes before the first title is set, so a wrong count leaves the titles
  // alone. The product is formed in 64 bits to keep it from overflowing.
  if (auto* loci = ns::as<ns::Array>(space->objectForKey("Loci"));
      loci && s &&
      static_cast<std::int64_t>(loci->count()) !=
          static_cast<std::int64_t>(s->tonalityCount()) * s->functionCount())
    ns::Exception::raise(ns::InternalInconsistencyException,
                         "ChordSequence -setTonvelSpace: number of Loci entries does not reflect "
                         "tonalityCount*functionCount");
  // A key that is absent or holds no array gives null, and the titles it would have replaced
  // remain.
  auto titles = [&](const char* key) { return ns::as<ns::Array>(space->objectForKey(key)); };
  // Null when the panel has no such matrix; each use below tests for it.
  auto view = [&](const char* outlet) {
    auto* m = settings_.control<ns::Matrix>(outlet);
    return m ? tqTitledScrollView(*m) : nullptr;
  };
  if (ns::Array* a = titles("PitchClasses"))
    if (auto* v = view("myFunctionScaleMatrix")) v->setHorizontalTitles(a);
  if (ns::Array* a = titles("Functions")) {
    // Functions are the rows of both matrices, whereas tonalities are the columns of the enabled
    // loci, in line with locus().
    if (auto* v = view("myFunctionScaleMatrix")) v->setVerticalTitles(a);
    if (auto* v = view("myFunctionSwitchMatrix")) v->setVerticalTitles(a);
  }
  if (ns::Array* a = titles("Tonalities"))
    if (auto* v = view("myFunctionSwitchMatrix")) v->setHorizontalTitles(a);
  // Mode and modeless function distances run from and to the same things, so one list names both
  // rows and columns.
  if (ns::Array* a = titles("Modes"))
    if (auto* v = view("myModeDistanceMatrix")) v->setHorizontalTitlesVerticalTitles(a, a);
  if (ns::Array* a = titles("ModelessFunctions"))
    if (auto* v = view("myModelessFunctionDistanceMatrix"))
      v->setHorizontalTitlesVerticalTitles(a, a);
  // Adjusts the number of cells to the space's counts. No values are taken here; that is left to
  // takePreferencesFrom.
  if (s) settings_.sizeMatrices(*s);
}

// --- weights ----------------------------------------------------------------------

void TonvelPreferences::readWeightParametersFrom(Weight* weight) {
  if (!weight) return;
  // The keys are fetched as an array of their own because the loop sets parameters in the very
  // table they come from.
  const Ref<ns::Array> keys = parameterTable()->allKeys();
  for (const auto& key : *keys) {
    const std::string k = key->description();
    // A parameter that the weight does not carry keeps its present value, so a weight with few
    // parameters changes few settings.
    if (const char* value = weight->stringValueOfParameter(k.c_str()))
      setParameterToStringValue(k.c_str(), value);
  }
  // Shown once after the loop. The sequence is not told; a reset has to follow for the values to
  // count.
  displayPrefs();
}

void TonvelPreferences::writeWeightParametersTo(Weight* weight) {
  if (!weight) return;
  // Gathers edits still standing in the controls; without it the weight would get the values of
  // the last collection.
  collectPrefs();
  // Keys and values are both written as text, the form in which readWeightParametersFrom reads
  // them back.
  for (const auto& [key, value] : *parameterTable())
    weight->setParameterToStringValue(key->description().c_str(), value->description().c_str());
}
