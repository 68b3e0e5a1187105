#include "Frameworks/TQFoundation/TQLogArchiver.h"

#include <cctype>

#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Log.h"

NS_REGISTER_CLASS(TQLogArchiver, ns::Archiver, 0)

namespace {
std::string classLine(const ns::Object* o) {
  return "Klasse  " + (o ? o->className() : std::string("nil"));
}
}  // namespace

void TQLogArchiver::encodeObject(const ns::Object* object) {
  if (!isNoting()) ns::log::debug("encodeObject:\n" + classLine(object));
  ns::Archiver::encodeObject(object);
}

void TQLogArchiver::encodeValueOfObjCType(const char* type, const void* address) {
  if (!isNoting()) {
    std::string line;
    switch (type[0]) {
      case '@':
        line = classLine(static_cast<const ns::Ref<ns::Object>*>(address)->get());
        break;
      case 'd':
        line = ns::format("Double  %f", *static_cast<const double*>(address));
        break;
      case 'i':
        line = ns::format("Integer %d", *static_cast<const std::int32_t*>(address));
        break;
      case '{':
        line = "Array start ";
        break;
      case 'c': {
        // Only the one byte is read.
        const auto b = *static_cast<const unsigned char*>(address);
        const char shown[] = {std::isprint(b) ? static_cast<char>(b) : '?', 0};
        line = ns::format("Adresse %d\n als String %s", static_cast<int>(b), shown);
        break;
      }
      default:
        line = "Unbekannt";
    }
    ns::log::debug("encodeValueOfObjCType:\n" + line);
  }
  ns::Archiver::encodeValueOfObjCType(type, address);
}
