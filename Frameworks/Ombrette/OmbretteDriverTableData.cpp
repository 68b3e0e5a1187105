// The import table: one row per found predicate, one column per dimension
// of the plug-in's import space, and back from such a table to the events
// of a weight.
#include <cerrno>
#include <cmath>
#include <string>
#include <vector>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/Ombrette/Weight/SpaceFunctions.h"
#include "Frameworks/TQAppKit/TQTableData.h"
#include "Frameworks/TQAppKit/TQTableDataViewController.h"
#include "Platform/AppKit/Beep.h"
#include "Platform/AppKit/TableView.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"

using ns::Object;
using ns::Ref;

namespace {

// Indices 0 to 5 of spaceDimensionLabels name the dimensions, and bit i of a space or filter
// stands for index i. The label at index 6 heads the value column, so the array needs at least
// seven entries in this order.
constexpr int kDimensions = 6;
constexpr const char* valueLabel = spaceDimensionLabels[kDimensions];

// The reference stays good because dimensionLabels leaks its array. The index must lie within that
// array and the cast isn't checked.
const std::string& labelAt(int index) {
  return ns::as<ns::String>(OmbretteDriver::dimensionLabels()->objectAtIndex(index))->str();
}

// The column of the title, or -1.
int columnOf(const TQTableData& table, std::string_view title) {
  const ns::Array* titles = table.titles();
  // When a title occurs twice the first column wins; entries that are no strings are passed over.
  for (std::uint64_t c = 0; c < titles->count(); ++c)
    if (auto* t = ns::as<ns::String>(titles->objectAtIndex(c)); t && t->str() == title)
      return static_cast<int>(c);
  return -1;
}

// The whole text as a number in the C locale, or nothing.
std::optional<double> numberFrom(const Object* field) {
  auto* text = ns::as<ns::String>(field);
  if (!text || text->str().empty()) return std::nullopt;
  const char* begin = text->UTF8String();
  char* end = nullptr;
  // A successful conversion leaves errno as it was, so an ERANGE from some earlier call would
  // otherwise reject a good number.
  errno = 0;
  const double v = ns::strtodC(begin, &end);
  // Four ways to fail: nothing was read, text is left over ("12x" stops at the x), the number is
  // out of range ("1e999"), or it reads as infinity or NaN.
  if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

ns::TableView* OmbretteDriver::importTableView() const {
  return findPredicatesWindowController_->importTableView();
}

void OmbretteDriver::setupImportTableView(ns::TableView* tableView) {
  if (!tableView) return;
  TQTableDataViewController::tableViewSetHeadersWithTitles(*tableView,
                                                           *ombretteImportSpaceLabels());
  importTableController_ = TQTableDataViewController::controllerWithTableView(tableView);
}

// The outlet is read through findPredicatesWindowController_, which must therefore be set before
// this is called.
void OmbretteDriver::didLoadFindPredicatesWindowController(FindPredicatesWindowController*) {
  setupImportTableView(importTableView());
}

// Built on the first call and shared from then on. It holds the label of the value column too, not
// only those of the dimensions.
ns::Array* OmbretteDriver::dimensionLabels() {
  static ns::Array* labels = [] {
    std::vector<Ref<Object>> texts;
    for (const char* label : spaceDimensionLabels) texts.push_back(ns::String::with(label));
    return ns::make<ns::Array>(std::move(texts)).leak();
  }();
  return labels;
}

// Only the low byte counts as the space: 0x13f gives 0x3f.
int OmbretteDriver::ombretteImportSpaceOf(ns::Class& driverClass) {
  return static_cast<int>(classNumber(driverClass, "ombretteSpace") & 0xff);
}

Ref<ns::Array> OmbretteDriver::ombretteImportSpaceLabelsOf(ns::Class& driverClass) {
  const auto space = classNumber(driverClass, "ombretteImportSpace");
  auto labels = ns::Array::mutableArray();
  // Labels come in ascending bit order, which fixes the order of the table's columns: an import
  // space of 5 has bits 0 and 2 and gives the labels 0 and 2. Bits from 6 up add nothing.
  for (int i = 0; i < kDimensions; ++i)
    if (space & (1 << i)) labels->addObject(ns::String::with(labelAt(i)));
  return labels;
}

Ref<ns::Array> OmbretteDriver::ombretteImportSpaceLabels() const {
  return ombretteImportSpaceLabelsOf(classObject());
}

// Keeps the bits of the filter whose dimension has a column in the table: a filter of 7 on a table
// without the title of dimension 1 gives 5.
int OmbretteDriver::spaceForTableDataDomainFilter(const TQTableData& tableData, int filter) {
  int space = 0;
  for (int i = 0; i < kDimensions; ++i)
    if ((filter & (1 << i)) && columnOf(tableData, labelAt(i)) >= 0) space |= 1 << i;
  return space;
}

void OmbretteDriver::tableDataAddRecordsForListPredicate(TQTableData& tableData,
                                                         CompoundPredicate* listPredicate) {
  if (!listPredicate || listPredicate->count() == 0) return;
  const ns::Array* titles = tableData.titles();
  for (const auto& element : *listPredicate->values()) {
    auto* predicate = ns::as<GenericPredicate>(element.get());
    // Elements of any other class give no row.
    if (!predicate) continue;
    auto record = ns::Dictionary::mutableDictionary();
    for (const auto& title : *titles)
      if (predicate->hasPredicateOfName(title.get()))
        if (Ref<ns::String> text = predicate->stringValueOfPredicateWithName(title.get()))
          record->setObjectForKey(text.get(), title.get());
    // A predicate that knows none of the titles would otherwise leave an empty row.
    if (record->count() > 0) tableData.addRecord(*record);
  }
}

void OmbretteDriver::weightAddEventsFromTableDataDomainfilter(Weight& weight,
                                                              const TQTableData& tableData,
                                                              int filter) {
  std::vector<std::pair<int, int>> columns;  // (dimension index, column)
  std::uint8_t space = 0;
  for (int i = 0; i < kDimensions; ++i) {
    if (!(filter & (1 << i))) continue;
    const int column = columnOf(tableData, labelAt(i));
    // A dimension without a column drops out of the space as well, so the events get only
    // dimensions for which there are coordinates.
    if (column < 0) continue;
    columns.emplace_back(i, column);
    space |= static_cast<std::uint8_t>(1 << i);
  }
  const int valueColumn = columnOf(tableData, valueLabel);
  // Past this point there is at least one title, so the division by width below can't divide by
  // zero.
  if (valueColumn < 0) return ns::beep();
  const ns::Array* fields = tableData.fields();
  const std::uint64_t width = tableData.titles()->count();
  // Fields lie row after row in one flat array, the field of row r and column c at r * width + c.
  // An incomplete last row is left out: 7 fields at width 3 make 2 rows.
  const std::uint64_t rows = fields->count() / width;
  std::string skipped;
  for (std::uint64_t r = 0; r < rows; ++r) {
    const Object* valueText = fields->objectAtIndex(r * width + valueColumn);
    // A lone "." as the value skips the row on purpose, without naming it in the message at the
    // end.
    if (auto* t = ns::as<ns::String>(valueText); t && t->str() == ".") continue;
    std::optional<double> value = numberFrom(valueText);
    std::vector<std::pair<int, double>> coordinates;
    // All coordinates are read before the event is made, so one bad field leaves out the whole
    // row. Resetting the value marks the row as bad and ends the loop at its next turn.
    for (auto [index, column] : columns) {
      if (!value) break;
      std::optional<double> x = numberFrom(fields->objectAtIndex(r * width + column));
      if (!x)
        value.reset();
      else
        coordinates.emplace_back(index, *x);
    }
    if (!value) {
      // Rows are counted from 1 in the message: if r = 0 and r = 2 fail, it says "1, 3".
      skipped += (skipped.empty() ? "" : ", ") + std::to_string(r + 1);
      continue;
    }
    auto event = ns::make<MatrixEvent>();
    // Without any dimension column the event keeps the space it was made with and gets just its
    // value.
    if (space) event->setSpaceTo(space);
    event->setDoubleValue(*value);
    // The index is that of the dimension, not of the table column.
    for (auto [index, x] : coordinates) event->setDoubleValueAtIndex(x, index);
    weight.addEvent(event.get());
  }
  if (skipped.empty()) return;
  ns::beep();
  ns::log::error("Weight from table: rows " + skipped +
                 " hold a text that is no number and were left out");
}
