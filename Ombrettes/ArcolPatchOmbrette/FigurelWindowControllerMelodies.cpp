// FigurelWindowController: the melody tables, their texts and the import.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "Figurel/Coordinates.h"
#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchDocument.h"
#include "Ombrettes/ArcolPatchOmbrette/FigurelWindowController.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/Foundation/CLocale.h"

using ns::Ref;

namespace {

// A missing cell reads as an empty string, which onsetOf() turns into onset 0.
std::string textAt(const TQTableData& table, const char* column, std::int32_t row) {
  const Ref<ns::String> title = ns::String::with(column);
  const Ref<ns::Object> value = table.objectValueForColumnIdentifierRow(title.get(), row);
  return value ? value->description() : std::string();
}

// floor(E * s + 0.5), kept to the 32 bits of the analyses' texts.
std::int64_t onsetOf(const std::string& e, double scaling) {
  // Halves go up, also below zero: "1.5" with scaling 1 gives floor(2.0) = 2, and "-1.5" gives
  // floor(-1.0) = -1.
  const double scaled = std::floor(ns::strtodC(e.c_str(), nullptr) * scaling + 0.5);
  // Tested before the cast, since converting NaN to an integer is undefined and clamp would not
  // remove it. Infinity also becomes 0 here, not the upper limit.
  if (!std::isfinite(scaled)) return 0;
  constexpr double lo = std::numeric_limits<std::int32_t>::min();
  constexpr double hi = std::numeric_limits<std::int32_t>::max();
  // A double holds both limits exactly, so a scaled value of 3e9 becomes 2147483647.
  return static_cast<std::int64_t>(std::clamp(scaled, lo, hi));
}

}  // namespace

double FigurelWindowController::scalingFor(ns::TableView* view) const {
  ns::Cell* field = nullptr;
  if (view && view == controls_.melodyTableView1.get()) field = controls_.eScalingTextField1.get();
  if (view && view == controls_.melodyTableView2.get()) field = controls_.eScalingTextField2.get();
  // Views other than the two melody tables, and a melody table whose scaling field is not
  // connected, are left unscaled.
  if (!field) return 1;
  const std::string text = field->stringValue();
  // A field of blanks counts as empty; strtodC would read it as 0 and move every tone to onset 0.
  if (text.find_first_not_of(" \t") == std::string::npos) return 1;
  return ns::strtodC(text.c_str(), nullptr);
}

std::vector<std::int32_t> FigurelWindowController::rowsByOnset(ns::TableView* view) const {
  const TQTableData* table = tableData(view);
  const std::int32_t count = table ? table->rowCount() : 0;
  const double s = scalingFor(view);
  // The onsets are worked out once per row, so the comparisons of the sort need not parse the cell
  // texts again.
  std::vector<std::int64_t> onsets(static_cast<std::size_t>(count));
  for (std::int32_t r = 0; r < count; ++r)
    onsets[static_cast<std::size_t>(r)] = onsetOf(textAt(*table, "E", r), s);
  std::vector<std::int32_t> rows(static_cast<std::size_t>(count));
  std::iota(rows.begin(), rows.end(), 0);
  // Row numbers are sorted, not the table. Onsets 4, 0, 4 give the rows 1, 0, 2: the two tones at
  // 4 keep their table order.
  std::stable_sort(rows.begin(), rows.end(), [&](std::int32_t a, std::int32_t b) {
    return onsets[static_cast<std::size_t>(a)] < onsets[static_cast<std::size_t>(b)];
  });
  return rows;
}

// Without a table the result is an empty melody, never null, as updateMelodieAtIndex() requires. E
// is scaled and rounded, while H is taken as an integer without scaling.
Ref<Melodie> FigurelWindowController::melodieFromTableView(ns::TableView* view) const {
  std::vector<Ref<EHTon>> tones;
  if (const TQTableData* table = tableData(view)) {
    const double s = scalingFor(view);
    for (std::int32_t r : rowsByOnset(view))
      tones.push_back(EHTon::tonWithEH(onsetOf(textAt(*table, "E", r), s),
                                       figurel::leadingInteger(textAt(*table, "H", r))));
  }
  // Only borrows the tones; the references in the vector above keep them alive during the call.
  std::vector<EHTon*> plain;
  for (const auto& t : tones) plain.push_back(t.get());
  return Melodie::melodieWithTones(plain);
}

// Replaces all rows; a null melody just empties the table. The tones' values are written as they
// are, and the scaling applies when the table is read: with scaling 2, an E of 3 written here is
// read back as onset 6.
void FigurelWindowController::setTableViewWithMelody(ns::TableView* view, Melodie* melodie) {
  TQTableData* table = tableData(view);
  if (!table) return;
  table->removeRowsInRange(0, table->rowCount());
  auto records = ns::Array::mutableArray();
  for (std::int64_t i = 0; melodie && i < melodie->count(); ++i) {
    auto record = ns::Dictionary::mutableDictionary();
    record->setObjectForKey(ns::String::with(std::to_string(melodie->tonAt(i)->e())).get(), "E");
    record->setObjectForKey(ns::String::with(std::to_string(melodie->tonAt(i)->h())).get(), "H");
    records->addObject(record.get());
  }
  table->addRecords(*records);
  redraw(view);
}

// Changes only the table; the analysis takes the melody over at the next calculation.
void FigurelWindowController::setMelodie(ns::Object* sender) {
  auto* field = ns::as<ns::Cell>(sender);
  ArcolPatchDocument* document = patchDocument();
  if (!field || !document) return;
  auto melodie = ns::make<Melodie>();
  melodie->initWithStringToneSeparationValueSeparation(field->stringValue(), document->tonSep(),
                                                       document->valSep());
  // A cell other than the first text field fills table 2.
  setTableViewWithMelody(field == controls_.melodyTextField1.get()
                             ? controls_.melodyTableView1.get()
                             : controls_.melodyTableView2.get(),
                         melodie.get());
}

// Uses the same two document separators with which setMelodie() reads the fields.
void FigurelWindowController::setMelodieTextFieldsFromTableViews(ns::Object*) {
  ArcolPatchDocument* document = patchDocument();
  if (!document) return;
  const Ref<ns::String> tonSep = ns::String::with(document->tonSep());
  const Ref<ns::String> valSep = ns::String::with(document->valSep());
  const std::pair<ns::TableView*, ns::Cell*> pairs[] = {
      {controls_.melodyTableView1.get(), controls_.melodyTextField1.get()},
      {controls_.melodyTableView2.get(), controls_.melodyTextField2.get()},
  };
  for (auto [view, field] : pairs)
    if (const TQTableData* table = tableData(view); table && field)
      field->setStringValue(table->tableTextWithTitlesUnderlineRecordSeparatorFieldSeparator(
          false, nullptr, tonSep.get(), valSep.get()));
}

void FigurelWindowController::importTableData(TQTableData* imported) {
  // Table 2 is the target only if the switch is connected and on; otherwise the import goes to
  // table 1.
  ns::Cell* toSecond = controls_.importAsMelodyTableDataSwitch2.get();
  ns::TableView* view = toSecond && toSecond->state() ? controls_.melodyTableView2.get()
                                                      : controls_.melodyTableView1.get();
  TQTableData* table = tableData(view);
  if (!table) return;
  // The old rows go even when there is nothing to import, so the table does not keep the rows of
  // an earlier search.
  table->removeRowsInRange(0, table->rowCount());
  if (imported) table->addRecordsFromTableData(*imported);
  redraw(view);
}
