// Settings sets of arbitrary bytes, read with the layouts of the default
// panels ("TonSet", "NollSet", "RieSet"): a set that reads gives exactly its
// values, which written again and read back come out the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "Frameworks/TQFoundation/ValueSequenceArchive.h"
#include "Platform/Foundation/Exception.h"

namespace {

std::string typesOf(std::size_t reals, std::size_t integers) {
  return std::string(reals, 'd') + std::string(integers, 'i');
}

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const auto data = ns::Data::with(bytes, size);
  for (const std::string& types :
       {typesOf(4 + 14, 0), typesOf(8 * 7, 0), typesOf(4 + 72 + 9, 72 + 1)}) {
    std::vector<double> values;
    try {
      values = ValueSequenceArchive::decode(*data, types);
    } catch (const ns::Exception&) {
      continue;
    }
    if (values.size() != types.size()) __builtin_trap();
    const std::vector<double> again =
        ValueSequenceArchive::decode(*ValueSequenceArchive::encode(types, values), types);
    for (std::size_t k = 0; k < values.size(); ++k)
      if (!same(values[k], again[k])) __builtin_trap();
  }
  return 0;
}
