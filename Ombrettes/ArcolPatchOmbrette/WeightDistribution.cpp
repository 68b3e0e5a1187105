/*
 * Splits a text at its commas into two parallel lists, the numbers and their weights; each piece,
 * even an empty one, adds one entry to both, so equal indices belong together.
 */
#include "Ombrettes/ArcolPatchOmbrette/WeightDistribution.h"

#include <string>

#include "Figurel/Coordinates.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Number.h"

namespace {

double doubleValue(std::string_view text) {
  // The conversion needs a terminated string, and a view into the middle of the text has no
  // terminator at its end.
  const std::string copy(text);
  return ns::strtodC(copy.c_str(), nullptr);
}

}  // namespace

WeightDistribution valuesAndDistributorValues(std::string_view text) {
  WeightDistribution out{ns::Array::mutableArray(), ns::Array::mutableArray()};
  const ns::Ref<ns::Number> one = ns::Number::withDouble(1.0);
  for (std::size_t start = 0;;) {
    const std::size_t comma = text.find(',', start);
    // After a final comma start equals the text's size, where substr still gives an empty piece,
    // so "2," reads as 2 and 0.
    const std::string_view piece = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::size_t star = piece.find('*');
    const std::string_view value = piece.substr(0, star);
    const double d = doubleValue(value);
    const std::int64_t i = figurel::leadingInteger(value);
    out.values->addObject(d == static_cast<double>(i)
                              ? ns::Number::withInt(static_cast<std::int32_t>(i)).get()
                              : ns::Number::withDouble(d).get());
    if (star == std::string_view::npos) {
      out.distributorValues->addObject(one.get());
    } else {
      // A second star ends the weight: "3*0.5*2" is 3 weighted 0.5.
      const std::string_view weight = piece.substr(star + 1);
      out.distributorValues->addObject(
          ns::Number::withDouble(doubleValue(weight.substr(0, weight.find('*')))).get());
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}
