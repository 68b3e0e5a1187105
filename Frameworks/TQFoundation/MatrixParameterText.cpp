#include "Frameworks/TQFoundation/MatrixParameterText.h"

#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Number.h"

namespace {

std::int64_t countOf(ns::Object* matrix, const char* selector) {
  auto n = ns::as<ns::Number>(matrix->perform(selector));
  return n ? n->longLongValue() : 0;
}

// The counts of a matrix of numbers or of cells; false for any other object.
bool matrixCounts(ns::Object* matrix, std::int64_t& rows, std::int64_t& columns) {
  if (auto* cells = ns::as<ns::Matrix>(matrix)) {
    cells->getNumberOfRowsColumns(&rows, &columns);
    return true;
  }
  const ns::Class* cls = ns::Class::named("MathMatrix");
  if (!matrix || !cls || !matrix->isKindOfClass(*cls)) return false;
  rows = countOf(matrix, "rows");
  columns = countOf(matrix, "columns");
  return true;
}

// A matrix-of-numbers index, counted from 1, from a count from 0.
ns::Ref<ns::Object> oneBased(std::int64_t i) {
  return ns::Number::withInt(static_cast<std::int32_t>(i + 1));
}

}  // namespace

std::optional<std::string> matrixParameterText(ns::Object* matrix) {
  std::int64_t rows = 0, columns = 0;
  if (!matrixCounts(matrix, rows, columns)) return std::nullopt;
  auto* cells = ns::as<ns::Matrix>(matrix);
  auto converter = ns::make<StringConverter>();
  std::string text = "{";
  for (std::int64_t r = 0; r < rows; ++r)
    for (std::int64_t c = 0; c < columns; ++c) {
      if (!cells) {
        auto entry = ns::as<ns::Number>(matrix->perform("numberAt::", {oneBased(r), oneBased(c)}));
        converter->setDoubleValue(entry ? entry->doubleValue() : 0.0);
        text += converter->UTF8String();
      } else if (ns::Cell* cell = cells->cellAtRowColumn(r, c); cell->isButton()) {
        converter->setBoolValue(cell->state() != 0);
        text += converter->UTF8String();
      } else {
        text += cell->stringValue();
      }
      text += ", ";
    }
  return text + "}";
}

void setMatrixFromParameterText(ns::Object* matrix, const char* text) {
  std::int64_t rows = 0, columns = 0;
  if (!matrixCounts(matrix, rows, columns)) return;
  auto* cells = ns::as<ns::Matrix>(matrix);
  auto converter = ns::make<StringConverter>();
  converter->setCStringValue(text ? text : "");
  ns::Ref<ns::Array> entries = converter->tokenizeToStringsWith("{}, ");
  for (std::int64_t r = 0; r < rows; ++r)
    for (std::int64_t c = 0; c < columns; ++c) {
      auto i = static_cast<std::uint64_t>(r * columns + c);
      auto* entry = entries ? ns::as<StringConverter>(entries->objectAt(i)) : nullptr;
      if (!cells)
        matrix->perform(
            "setDoubleValue:at::",
            {ns::Number::withDouble(entry ? entry->doubleValue() : 0.0), oneBased(r), oneBased(c)});
      else if (ns::Cell* cell = cells->cellAtRowColumn(r, c); cell->isButton())
        cell->setState(entry && entry->boolValue() ? 1 : 0);
      else
        cell->setStringValue(entry ? entry->UTF8String() : "");
    }
}
