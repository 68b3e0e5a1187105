#include "Frameworks/TQFoundation/ValueSequenceArchive.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Frameworks/TQFoundation/TQNXCompatibleUnarchiver.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Exception.h"

namespace {

void checkTypes(std::string_view types) {
  for (char t : types) NS_PARAMETER_ASSERT(t == 'd' || t == 'i');
}

}  // namespace

std::vector<double> ValueSequenceArchive::decode(const ns::Data& data, std::string_view types) {
  checkTypes(types);
  auto unarchiver = ns::make<TQNXCompatibleUnarchiver>();
  if (!unarchiver->initForReadingWithData(data))
    ns::Exception::raiseAt(ns::ArchiverArchiveInconsistency, 0, "the file is no archive");
  std::vector<double> values;
  values.reserve(types.size());
  for (char t : types) {
    if (t == 'd')
      values.push_back(unarchiver->decodeValue<double>("d"));
    else
      values.push_back(unarchiver->decodeValue<std::int32_t>("i"));
  }
  return values;
}

ns::Ref<ns::Data> ValueSequenceArchive::encode(std::string_view types,
                                               const std::vector<double>& values) {
  checkTypes(types);
  NS_PARAMETER_ASSERT(types.size() == values.size());
  auto archiver = ns::make<ns::Archiver>();
  for (std::size_t k = 0; k < types.size(); ++k) {
    if (types[k] == 'd') {
      archiver->encodeValue("d", values[k]);
    } else {
      const double v = std::isfinite(values[k]) ? std::round(values[k]) : 0.0;
      archiver->encodeValue("i",
                            static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)));
    }
  }
  return archiver->archiverData();
}
