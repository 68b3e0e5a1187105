// FigurelWindowController: the rates, the signature and spectrum tables, the
// polynomial and result tables and the weight.
#include <algorithm>

#include "Figurel/HomologyCalculator.h"
#include "Ombrettes/ArcolPatchOmbrette/AddIntValueToArray.h"
#include "Ombrettes/ArcolPatchOmbrette/ArcolPatchOmbretteDriver.h"
#include "Ombrettes/ArcolPatchOmbrette/FigurelWindowController.h"
#include "Ombrettes/ArcolPatchOmbrette/WeightDistribution.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"

using ns::Object;
using ns::Ref;

// Fills the rate fields and rebuilds sortedSpectrum_, the snapshot the spectrum table is drawn
// from. Without an analysis it returns at once, so the fields and the snapshot keep what they
// held.
void FigurelWindowController::showPMAResults() {
  PMA* p = pma();
  if (!p) return;
  if (controls_.symmetrieRateField)
    controls_.symmetrieRateField->setStringValue(ns::format("%.4f", p->symmetrieRate()));
  if (controls_.classRateField)
    controls_.classRateField->setStringValue(
        ns::format("%.4f", p->motivicClassRateForToneCount(3)));
  redraw(controls_.signatureTableView.get());
  std::vector<Ref<Object>> factors;
  // The counted set gives its distinct factors only; how often each occurs is asked later, per
  // cell, through countForObject. Without a counted set the list stays empty and the table gets no
  // rows.
  if (ns::CountedSet* counted = countedSpectrum()) factors = counted->members();
  std::stable_sort(factors.begin(), factors.end(), [](const Ref<Object>& a, const Ref<Object>& b) {
    const auto* x = ns::as<ns::Number>(a.get());
    const auto* y = ns::as<ns::Number>(b.get());
    return x && y && x->compare(*y) < 0;
  });
  // The snapshot has to be in place before the spectrum table is redrawn, because both the row
  // count and the cells are read from it.
  sortedSpectrum_ = ns::make<ns::Array>(std::move(factors), true);
  redraw(controls_.spectrumTableView.get());
}

// ---- the signature and spectrum tables

std::int64_t FigurelWindowController::numberOfRowsInTableView(ns::TableView* view) const {
  // The test for null keeps a null view from matching a control that is not connected, which is
  // null as well.
  if (view && view == controls_.signatureTableView.get()) {
    ns::Array* entries = signature();
    return entries ? static_cast<std::int64_t>(entries->count()) : 0;
  }
  if (view && view == controls_.spectrumTableView.get())
    return sortedSpectrum_ ? static_cast<std::int64_t>(sortedSpectrum_->count()) : 0;
  return 0;
}

// Answers the cells of both tables as text. The row is checked against the same count the table
// was given, so with no signature or no snapshot, where the count is 0, no row passes.
Ref<Object> FigurelWindowController::tableViewObjectValueForTableColumnRow(ns::TableView* view,
                                                                           ns::TableColumn* column,
                                                                           std::int64_t row) const {
  const std::string identifier =
      column && column->identifier() ? column->identifier()->description() : std::string();
  if (view && view == controls_.signatureTableView.get()) {
    if (!(row >= 0 && row < numberOfRowsInTableView(view)))
      ns::failParameterAssertion("rowIndex >= 0 && rowIndex < [signature count]");
    // The row index is itself the length: row 3 shows "3" here and the signature entry at index 3
    // in the "number" column.
    if (identifier == "length") return ns::String::with(ns::format("%d", static_cast<int>(row)));
    if (identifier != "number")
      ns::failParameterAssertion("[[aTableColumn identifier] isEqualToString:@\"number\"]");
    const auto* entry =
        ns::as<ns::Number>(signature()->objectAtIndex(static_cast<std::size_t>(row)));
    return ns::String::with(ns::format("%d", entry ? entry->intValue() : 0));
  }
  if (view && view == controls_.spectrumTableView.get()) {
    if (!(row >= 0 && row < numberOfRowsInTableView(view)))
      ns::failParameterAssertion("rowIndex >= 0 && rowIndex < [spectrum count]");
    Object* factor = sortedSpectrum_->objectAtIndex(static_cast<std::size_t>(row));
    if (identifier == "factor") return ns::String::with(factor->description());
    // Any column other than "factor" shows the multiplicity. It is looked up in the current
    // counted set, not in the snapshot, and is 0 when that set is gone.
    ns::CountedSet* counted = countedSpectrum();
    return ns::String::with(
        ns::format("%d", counted ? static_cast<int>(counted->countForObject(factor)) : 0));
  }
  return ns::String::with("?");
}

bool FigurelWindowController::tableViewShouldSelectRow(ns::TableView* view,
                                                       std::int64_t row) const {
  // A view that is neither the signature nor the spectrum table counts 0 rows, so none of its rows
  // can be selected here.
  return row >= 0 && row < numberOfRowsInTableView(view);
}

bool FigurelWindowController::tableViewShouldSelectTableColumn(ns::TableView*,
                                                               ns::TableColumn*) const {
  return false;
}

// ---- the polynomial table

Ref<ns::Array> FigurelWindowController::valuesAndDistributorValues() const {
  // The leading "::" below is needed: the free function has the name of this method, which would
  // otherwise hide it. A missing field is read as an empty text. The order of the pair, values
  // first, is what polynomTableString relies on.
  ns::Cell* field = controls_.weightDistributorTextField.get();
  const WeightDistribution d = ::valuesAndDistributorValues(field ? field->stringValue() : "");
  return ns::Array::with({Ref<Object>(d.values), Ref<Object>(d.distributorValues)});
}

Ref<ns::String> FigurelWindowController::polynomTableString() const {
  // The two raw pointers taken from this pair are used until the end of the method, so the pair
  // must stay held here.
  const Ref<ns::Array> lists = valuesAndDistributorValues();
  auto* values = static_cast<ns::Array*>(lists->objectAtIndex(0));
  auto* distributorValues = static_cast<ns::Array*>(lists->objectAtIndex(1));
  PMA* p = pma();
  KomponentenAnalyse* complex = p ? p->komponentenAnalyse() : nullptr;
  // Without a complex, or of a complex without facets (no motifs), the
  // table is its header: the homology engine takes no empty complex.
  ns::Array* facets = complex ? complex->simplizialProKomplex() : nullptr;
  if (!facets || facets->count() == 0)
    return HomologyCalculator::polynomTableWithHomologyInfosValuesDistributorValues(
        nullptr, values, distributorValues);
  complex->subKomplexAnalysisDictionary();
  return complex->polynomTableWithValuesDistributorValues(values, distributorValues);
}

// Turns the text into table data, one record per line with tabs between the fields, and hands it
// to a new controller. polynomController_ keeps that data, and weightValuesWithCount reads it, so
// weights follow the table as last updated here.
void FigurelWindowController::updatePolynomTable() {
  ns::TableView* view = controls_.polynomTableView.get();
  if (!view) return;
  const Ref<ns::String> text = polynomTableString();
  Ref<TQTableData> table = TQTableData::tableDataFromTextRecordSeparatorFieldSeparatorSkipUnderline(
      text->str(), ns::String::with("\n").get(), ns::String::with("\t").get(), false);
  polynomController_ = TQTableDataViewController::
      controllerWithTableViewTableDataSetHeadersNewTableDataSetDataSource(view, table.get(), true,
                                                                          false, true);
  view->setDelegate(polynomController_.get());
  redraw(view);
}

// Joins the "No" and "Sum" columns of the polynomial table into one text per tone. With the
// numbers 0 and 2, the sums "1.5" and "3" and n = 4, the answer is "1.5", ".", "3", ".".
Ref<ns::Array> FigurelWindowController::weightValuesWithCount(std::int64_t n) const {
  const TQTableData* table = polynomController_ ? polynomController_->tableData() : nullptr;
  auto sums = ns::Dictionary::mutableDictionary();
  // Row 0 is left out of both columns, so a table of 5 rows gives rows 1 to 4 and a table of one
  // row gives nothing.
  if (table && table->rowCount() > 1) {
    const auto rows = table->rowCount() - 1;
    const Ref<ns::Array> sumTexts =
        table->objectValuesForColumnIdentifierRange(ns::String::with("Sum").get(), 1, rows);
    const Ref<ns::Array> noTexts =
        table->objectValuesForColumnIdentifierRange(ns::String::with("No").get(), 1, rows);
    auto numbers = ns::Array::mutableArray();
    for (const auto& no : *noTexts) addIntValueToArray(*no, *numbers);
    // Numbers and sums are paired by place, up to the end of the shorter list. If a number occurs
    // twice, the later sum replaces the earlier one.
    for (std::size_t i = 0; i < numbers->count() && i < sumTexts->count(); ++i)
      sums->setObjectForKey(sumTexts->objectAtIndex(i), numbers->objectAtIndex(i));
  }
  auto values = ns::Array::mutableArray();
  const Ref<ns::String> none = ns::String::with(".");
  for (std::int64_t i = 0; i < n; ++i) {
    const Ref<ns::Number> key = ns::Number::withInt(static_cast<std::int32_t>(i));
    Object* sum = sums->objectForKey(key.get());
    values->addObject(sum ? sum : none.get());
  }
  return values;
}

// Rebuilds the result table from the melody table. The old rows go first, or a second load would
// add to them; the weights come last, as their number is the new row count.
void FigurelWindowController::loadResultTable() {
  ns::TableView* view = controls_.resultTableView.get();
  TQTableData* result = tableData(view);
  const TQTableData* melody = tableData(controls_.melodyTableView1.get());
  if (!result || !melody) return;
  result->removeRowsInRange(0, result->rowCount());
  // Row i is tone i of the analysed melody.
  auto records = ns::Array::mutableArray();
  // The records are taken in onset order, not in the order of the melody table, so that weight i,
  // which belongs to tone i, lands in the row of that tone.
  for (std::int32_t r : rowsByOnset(controls_.melodyTableView1.get()))
    records->addObject(melody->getRecord(r).get());
  result->addRecords(*records);
  result->setObjectValuesForColumnIdentifier(*weightValuesWithCount(result->rowCount()),
                                             ns::String::with("W").get());
  redraw(view);
}

// Exports the result table as it stands. Nothing is recalculated here, so loadResultTable has to
// run first if the weights have changed.
void FigurelWindowController::exportWeight() {
  ArcolPatchOmbretteDriver* driver = ombretteDriver();
  TQTableData* result = tableData(controls_.resultTableView.get());
  if (driver && result) driver->exportWeightFromTableData(result);
}
