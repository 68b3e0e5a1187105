/*
 * Runs a window that shows, and in some modes edits, the values of one onset in a matrix of cells.
 * The combo boxes or the driver choose the onset selectedT_, a radio matrix chooses displayMode_,
 * and currentRow turns the two into a row of values, with a writer where editing is possible.
 * updateViewsWithData copies that row into the cells; setValuesWithMatrix carries the cells back
 * through the writer. The boxes list onsets counted from 1, while selectedT_ counts from 0 and is
 * -1 for none.
 */
#include "Frameworks/OmbrinoAnalysis/TQChordProbabilityController.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/ChordSequence.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/String.h"

using Self = TQChordProbabilityController;

// The strings are the names these operations are called by, a colon standing for an argument; a
// renamed method has to keep its string.
NS_REGISTER_CLASS_WITH(TQChordProbabilityController, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "setViterbi:", &Self::setViterbi);
  NS_OPERATION(c, "setValuesForNewViterbi", &Self::setValuesForNewViterbi);
  NS_OPERATION(c, "showWindow:", &Self::showWindow);
  NS_OPERATION(c, "closeWindow", &Self::closeWindow);
  NS_OPERATION(c, "updateAll", &Self::updateAll);
  NS_OPERATION(c, "selectionChanged:", &Self::selectionChanged);
  NS_OPERATION(c, "updateDataAndViews", &Self::updateDataAndViews);
  NS_OPERATION(c, "setAllEntriesToDefaultPressed:", &Self::setAllEntriesToDefaultPressed);
  NS_OPERATION(c, "restrictOnsetPressed:", &Self::restrictOnsetPressed);
  NS_OPERATION(c, "unrestrictOnsetPressed:", &Self::unrestrictOnsetPressed);
  NS_OPERATION(c, "recalculatePressed:", &Self::recalculatePressed);
  NS_OPERATION(c, "probabilityMatrixChanged:", &Self::probabilityMatrixChanged);
  NS_OPERATION(c, "setTonvelOmbretteDriver:", &Self::setTonvelOmbretteDriver);
  NS_OPERATION(c, "probabilityMatrix", &Self::probabilityMatrix);
  NS_OPERATION(c,
               "setDoubleForDisplayStringIndexBlock:", &Self::setDoubleForDisplayStringIndexBlock);
  NS_OPERATION(c,
               "setDisplayStringForDoubleIndexBlock:", &Self::setDisplayStringForDoubleIndexBlock);
  NS_OPERATION(c, "setUpdateInspector:", &Self::setUpdateInspector);
})

namespace {

// Shown in cells that have no value and in an onset box whose text leads to no listed onset.
constexpr const char* invalidText = "invalid";

// Answers -1 for an object that is no number, which selectionChanged treats as no selection.
std::int64_t integerOf(const ns::Ref<ns::Object>& o) {
  const auto* n = ns::as<ns::Number>(o.get());
  return n ? n->longLongValue() : -1;
}

}  // namespace

ns::Ref<Self> Self::newInstanceWithDefaultNib() {
  auto controller = ns::make<Self>();
  auto names = ns::Dictionary::mutableDictionary();
  // Names the controller as the nib's owner, so it must exist before the nib is loaded.
  names->setObjectForKey(controller.get(), "NSOwner");
  ns::NibRegistry::loadNibFromBundle("OmbrinoAnalysis", "TQChordProbabilityController", *names);
  return controller;
}

Self::~TQChordProbabilityController() {
  if (outlets_.window) outlets_.window->close();
}

void Self::takeOutlets(Outlets outlets) { outlets_ = std::move(outlets); }

void Self::setValuesForNewViterbi() {
  // Without an engine the old selection stays. The views are not refreshed here; updateAll does
  // that.
  if (viterbi_) selectedT_ = viterbi_->N < 0 ? -1 : 0;
}

void Self::showWindow(ns::Object*) {
  if (outlets_.window) outlets_.window->makeKeyAndOrderFront();
}

void Self::closeWindow() {
  if (!outlets_.window) return;
  outlets_.window->close();
  // Forgetting the window turns later calls of showWindow, closeWindow and the destructor into
  // no-ops for it.
  outlets_.window = nullptr;
}

void Self::updateAll() {
  for (ns::ComboBox* box : {allOnsetsComboBox(), restrictedOnsetsComboBox()}) {
    // The items are rebuilt before the selection is set, because the selection is looked up among
    // them.
    updateComboBox(box);
    updateSelectionOfComboBox(box);
  }
  updateDataAndViews();
}

ChordSequence* Self::chordSequence() const {
  ns::Object* driver = driver_.get();
  if (!driver) return nullptr;
  ns::Ref<ns::Object> s = driver->perform("chordSequence");
  // The driver holds its sequence; the reference stays valid after the call.
  return ns::as<ChordSequence>(s.get());
}

bool Self::isOnsetBox(const ns::Object* box) const {
  // Without the null test a null sender would match an outlet that is not set.
  return box && (box == allOnsetsComboBox() || box == restrictedOnsetsComboBox());
}

void Self::selectionChanged(ns::Object* sender) {
  // Updating a box or telling the driver may report the change back to this method; the flag turns
  // such a nested call away. The scope exit clears it on each way out, an exception included.
  if (selectionChangedEntered_) return;
  selectionChangedEntered_ = true;
  const auto leave = ns::scopeExit([this] { selectionChangedEntered_ = false; });
  ns::ComboBox* boxes[] = {allOnsetsComboBox(), restrictedOnsetsComboBox()};
  if (sender && sender == definitionsResultsRadioMatrix()) {
    // The column number is used directly as the display mode, so the radio buttons must stand in
    // the order of the mode values.
    for (std::int64_t k = 0; k < definitionsResultsRadioMatrix()->numberOfColumns(); ++k)
      if (definitionsResultsRadioMatrix()->cellAtRowColumn(0, k)->state())
        displayMode_ = static_cast<std::int32_t>(k);
    // A full update is needed since the mode also decides which onsets the boxes list.
    updateAll();
    return;
  }
  if (isOnsetBox(sender)) {
    auto* box = static_cast<ns::ComboBox*>(sender);
    // This may also correct the sender's own text or selection, so only the other box is left to
    // update.
    selectedT_ = tValueOfComboBox(box);
    updateSelectionOfComboBox(box == boxes[0] ? boxes[1] : boxes[0]);
    // The driver is told of a missing selection too, as -1.
    if (ns::Object* driver = driver_.get())
      driver->perform("selectChordAtIndex:", {ns::Number::withLongLong(selectedT_)});
  } else if (sender && sender == driver_.get()) {
    // Here the driver is the source, so it is asked for its index and not told one. Values outside
    // 0..INT32_MAX become -1, because the index is later narrowed to 32 bits.
    const std::int64_t t = integerOf(sender->perform("selectedChordIndex"));
    selectedT_ = t >= 0 && t <= INT32_MAX ? t : -1;
    updateSelectionOfComboBox(boxes[1]);
    updateSelectionOfComboBox(boxes[0]);
  }
  updateDataAndViews();
}

std::string Self::comboBoxObjectValueForT(ns::ComboBox* box, std::int32_t t) const {
  if (!isOnsetBox(box)) ns::failParameterAssertion("isOnsetBox(box)");
  // Widened before adding 1, so the largest t does not overflow; t = 0 gives "1".
  return std::to_string(static_cast<std::int64_t>(t) + 1);
}

std::int32_t Self::comboBoxTValueForObjectValue(ns::ComboBox* box, const std::string& text) const {
  if (!isOnsetBox(box)) return -1;
  // atoi gives 0 for text that does not start with a number, which becomes -1, no onset.
  return static_cast<std::int32_t>(std::atoi(text.c_str())) - 1;
}

std::int32_t Self::tValueOfComboBox(ns::ComboBox* box) {
  const std::string text = box->stringValue();
  const std::int32_t t = comboBoxTValueForObjectValue(box, text);
  // Text that matches an item is taken as it stands; anything else falls back to the nearest
  // listed onset below it.
  if (box->indexOfItemWithObjectValue(text) != ns::NotFound) return t;
  std::int32_t below = -1;
  std::uint64_t at = ns::NotFound;
  for (std::size_t i = 0; i < box->numberOfItems(); ++i) {
    const std::int32_t u = comboBoxTValueForObjectValue(box, box->itemObjectValueAtIndex(i));
    // With items 1, 3 and 7 and the text 5, t is 4 and the candidates are 0, 2 and 6; 2 wins, so
    // item 3 is selected and 2 answered. Starting below at -1 keeps negative values out.
    if (u < t && u > below) below = u, at = i;
  }
  // Nothing listed lies below, for instance text 1 when the first item is 3.
  if (at == ns::NotFound) {
    box->setStringValue(invalidText);
    return -1;
  }
  box->selectItemAtIndex(at);
  return below;
}

void Self::updateComboBox(ns::ComboBox* box) {
  box->removeAllItems();
  if (!viterbi_ || viterbi_->customFactors.empty()) return;
  for (std::int32_t t = 0; t < viterbi_->nextT; ++t) {
    // In this mode onsets without delta values would have nothing to show, so neither box lists
    // them.
    if (displayMode_ == Delta && viterbi_->deltaAtT(t).empty()) continue;
    // customFactors may be shorter than nextT, hence the size test first. An onset counts as
    // restricted when its column is not empty.
    const bool restricted = static_cast<std::size_t>(t) < viterbi_->customFactors.size() &&
                            !viterbi_->customFactors[static_cast<std::size_t>(t)].empty();
    if (box == allOnsetsComboBox() || restricted)
      box->addItemWithObjectValue(comboBoxObjectValueForT(box, t));
  }
}

void Self::updateSelectionOfComboBox(ns::ComboBox* box) {
  const std::uint64_t i = selectedT_ >= 0 ? box->indexOfItemWithObjectValue(comboBoxObjectValueForT(
                                                box, static_cast<std::int32_t>(selectedT_)))
                                          : ns::NotFound;
  // An onset the box does not list, such as an unrestricted one in the restricted box, leaves that
  // box without a selection.
  if (i != ns::NotFound)
    box->selectItemAtIndex(i);
  else
    box->deselectItemAtIndex(box->indexOfSelectedItem());
}

void Self::setInputEnabled(bool on) {
  if (probabilityMatrix()) probabilityMatrix()->widget()->setEnabled(on);
  if (restrictOnsetButton()) restrictOnsetButton()->setEnabled(on);
  if (setAllEntriesToDefaultButton()) setAllEntriesToDefaultButton()->setEnabled(on);
}

// Answers no value when nothing can be shown for the onset and mode. A row with a null write is
// for display only; the values are copies, so changes reach the model only through write.
std::optional<Self::Row> Self::currentRow() const {
  const std::int64_t t = selectedT_;
  if (t < 0) return std::nullopt;
  switch (displayMode_) {
    case LevelMatrix:
    case RiemannMatrix: {
      ChordSequence* seq = chordSequence();
      if (!seq || t >= seq->count()) return std::nullopt;
      // The writer below captures this reference, which keeps the chord alive as long as the row.
      ns::Ref<Chord> chord(seq->chordAt(static_cast<int>(t)));
      const auto values =
          displayMode_ == LevelMatrix ? chord->levelMatrix() : chord->riemannMatrix();
      if (values.empty()) return std::nullopt;
      Row row{{values.begin(), values.end()}, nullptr};
      if (displayMode_ == LevelMatrix)
        row.write = [chord](std::size_t i, double v) {
          // The cells run through the tonalities of one function after the other: with 24
          // tonalities, index 30 is function 1, tonality 6.
          const int l = static_cast<int>(i);
          chord->setLevelAtFunctionAndTonality(v, l / chord->tonalityCount(),
                                               l % chord->tonalityCount());
        };
      return row;
    }
    case CustomFactors: {
      if (!viterbi_ || static_cast<std::size_t>(t) >= viterbi_->customFactors.size() ||
          viterbi_->customFactors[static_cast<std::size_t>(t)].empty())
        return std::nullopt;
      const auto& column = viterbi_->customFactors[static_cast<std::size_t>(t)];
      // The writer holds its own reference to the engine, so it stays valid if viterbi_ is
      // replaced meanwhile.
      ns::Ref<TQViterbi> engine = viterbi_;
      return Row{{column.data(), column.data() + column.size()},
                 [engine, t](std::size_t i, double v) {
                   // The column is fetched anew for each write, as its size may have changed since
                   // the row was made; indices beyond it are ignored.
                   auto& c = engine->customFactors[static_cast<std::size_t>(t)];
                   if (i < c.size()) c[i] = v;
                 }};
    }
    case Delta: {
      if (!viterbi_) return std::nullopt;
      std::vector<double> delta = viterbi_->deltaAtT(static_cast<std::int32_t>(t));
      if (delta.empty()) return std::nullopt;
      return Row{std::move(delta), nullptr};
    }
    default:
      return std::nullopt;
  }
}

void Self::updateDataAndViews() {
  switch (displayMode_) {
    case LevelMatrix:
    case RiemannMatrix:
    case Delta:
      // Of these three modes only the level matrix has a writer, so the other two switch input
      // off.
      setInputEnabled(displayMode_ == LevelMatrix);
      break;
    case CustomFactors:
      // An onset that is not restricted has no column of factors and thus nothing to edit.
      setInputEnabled(currentRow().has_value());
      break;
    default:
      break;
  }
  const bool hasRow = currentRow().has_value();
  // Must follow setInputEnabled, which has just given this button the state of the cells.
  // Restricting makes sense only where the selected onset has no column yet.
  if (restrictOnsetButton())
    restrictOnsetButton()->setEnabled(displayMode_ == CustomFactors && !hasRow && viterbi_ &&
                                      !viterbi_->customFactors.empty() && selectedT_ >= 0);
  updateViewsWithData();
  if (updateInspector_) updateInspector();
}

// Numbers the cells row by row: with 12 columns, row 2 and column 3 give 27. A missing cell is
// skipped but keeps its number, so the indices of the others still match the row values.
void Self::forEachCell(const std::function<void(ns::Cell&, std::int32_t)>& f) const {
  ns::Matrix* m = probabilityMatrix();
  if (!m) return;
  const std::int64_t columns = m->numberOfColumns();
  for (std::int64_t i = 0; i < m->numberOfRows(); ++i)
    for (std::int64_t k = 0; k < columns; ++k)
      if (ns::Cell* cell = m->cellAtRowColumn(i, k))
        f(*cell, static_cast<std::int32_t>(i * columns + k));
}

void Self::wireCells() {
  // Cells the driver's titles added since the last display are wired too.
  ns::Weak<Self> weak(this);
  forEachCell([&](ns::Cell& cell, std::int32_t) {
    auto* edit = qobject_cast<QLineEdit*>(cell.control());
    // The property marks fields already connected; this runs on every display, and a second
    // connection would handle each edit twice.
    if (!edit || edit->property("tqWired").toBool()) return;
    edit->setProperty("tqWired", true);
    // The weak reference keeps the connection from holding the controller alive, and the field as
    // context ends the connection with the field.
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [weak] {
      // The strong reference keeps the controller alive until the action is done.
      if (ns::Ref<Self> c = weak.get())
        ns::runAction([&] { c->probabilityMatrixChanged(c->probabilityMatrix()); });
    });
  });
}

void Self::updateViewsWithData() {
  wireCells();
  const std::optional<Row> row = currentRow();
  forEachCell([&](ns::Cell& cell, std::int32_t index) {
    // Without a row, or beyond its last value, a cell shows the invalid text and no stale number.
    const bool shown = row && static_cast<std::size_t>(index) < row->values.size();
    cell.setStringValue(
        shown ? displayStringForDoubleIndex(row->values[static_cast<std::size_t>(index)], index)
              : invalidText);
  });
}

void Self::setValuesWithMatrix() {
  const std::optional<Row> row = currentRow();
  // Rows for display only have no writer, so edits in those modes change nothing.
  if (!row || !row->write) return;
  // Reads back the whole matrix, not just the edited cell, since the action does not say which
  // cell changed.
  forEachCell([&](ns::Cell& cell, std::int32_t index) {
    if (static_cast<std::size_t>(index) < row->values.size())
      row->write(static_cast<std::size_t>(index),
                 doubleForDisplayStringIndex(cell.stringValue(), index));
  });
}

void Self::probabilityMatrixChanged(ns::Object*) { setValuesWithMatrix(); }

void Self::setAllEntriesToDefaultPressed(ns::Object*) {
  const std::optional<Row> row = currentRow();
  if (!row || !row->write || !viterbi_) return;
  const std::string text =
      defaultValueTextField() ? defaultValueTextField()->text().toStdString() : "";
  // A negative N is raised to 0 before the cast, which would otherwise turn it into a huge count.
  const std::size_t n =
      std::min(row->values.size(), static_cast<std::size_t>(std::max(viterbi_->N, 0)));
  // The text is converted for each cell separately because a conversion block also receives the
  // index and may answer differently for each.
  for (std::size_t i = 0; i < n; ++i)
    row->write(i, doubleForDisplayStringIndex(text, static_cast<std::int32_t>(i)));
  updateViewsWithData();
}

void Self::restrictOnsetPressed(ns::Object*) { setRestricted(true); }

void Self::unrestrictOnsetPressed(ns::Object*) { setRestricted(false); }

void Self::setRestricted(bool restricted) {
  if (selectedT_ < 0 || !viterbi_) return;
  const auto t = static_cast<std::int32_t>(selectedT_);
  if (restricted)
    viterbi_->viterbiAllocateCustomFactorsForT(t);
  else
    viterbi_->viterbiDeallocateCustomFactorsForT(t);
  // Restricting changes which onsets this box lists, so it is refilled before its selection is
  // looked up; the data follow last, as the selected onset has gained or lost its column.
  updateComboBox(restrictedOnsetsComboBox());
  updateSelectionOfComboBox(restrictedOnsetsComboBox());
  updateDataAndViews();
}

void Self::recalculatePressed(ns::Object*) {
  // Cleared before the driver is called, so that the calculation already finds the path marked as
  // not calculated.
  if (ChordSequence* seq = chordSequence()) seq->isBestPathCalculated = false;
  if (ns::Object* driver = driver_.get()) driver->perform("doCalculate:", {ns::Ref<ns::Object>()});
}

void Self::updateInspector() {
  ns::Object* driver = driver_.get();
  if (!driver) return;
  ChordSequence* seq = chordSequence();
  // Stays null without a valid selection; the inspector is then handed the null reference in place
  // of a chord.
  ns::Ref<ns::Object> chord;
  if (seq && selectedT_ >= 0 && selectedT_ < seq->count())
    chord = seq->chordAt(static_cast<int>(selectedT_));
  ns::Ref<ns::Object> distributor = driver->perform("distributor");
  if (!distributor) return;
  ns::Ref<ns::Object> inspector = distributor->perform("globalInspector");
  if (inspector) inspector->perform("setSelectedObject:", {chord});
}

double Self::doubleForDisplayStringIndex(const std::string& text, std::int32_t index) {
  // A conversion block takes precedence and gets the text, the cell index and this controller. An
  // answer without a numeric value counts as 0.
  if (toDouble_)
    return ScriptBlock::doubleValueOf(
               toDouble_
                   ->value({ns::String::with(text), ScriptBlock::number(index),
                            ns::Ref<ns::Object>(this)})
                   .get())
        .value_or(0.0);
  return ns::strtodC(text.c_str(), nullptr);
}

std::string Self::displayStringForDoubleIndex(double value, std::int32_t index) {
  // The counterpart of doubleForDisplayStringIndex: both blocks should agree on the text form,
  // because edited cells are parsed back by the other one. A null answer shows as empty text.
  if (toText_) {
    ns::Ref<ns::Object> r = toText_->value(
        {ScriptBlock::number(value), ScriptBlock::number(index), ns::Ref<ns::Object>(this)});
    return r ? r->description() : "";
  }
  // Three decimals, so 0.5 appears as 0.500; the width of 3 adds no padding to that.
  return ns::format("%-3.3f", value);
}
