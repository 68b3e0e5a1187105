#include "Platform/Foundation/KeyedValues.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/Scalars.h"
#include "Platform/Foundation/String.h"
#include "Platform/Foundation/TypedStream.h"

namespace ns::keyed {
namespace {

void walk(const typedstream::Type& t, unsigned char* at,
          const std::function<void(char, void*)>& visit) {
  if (t.code == '{') {
    for (std::size_t i = 0; i < t.fields.size(); ++i) walk(t.fields[i], at + t.offsets[i], visit);
  } else if (t.code == '[') {
    for (std::size_t i = 0; i < t.count; ++i) walk(t.fields[0], at + i * t.fields[0].size, visit);
  } else {
    visit(t.code, at);
  }
}

// Coder.h: l and L are the older system's 4-byte long.
constexpr std::size_t archiveLongBytes = 4;

[[noreturn]] void mismatch(char code) {
  Exception::raise(ArchiverArchiveInconsistency,
                   std::string("keyed archive value does not fit type '") + code + "'");
}

}  // namespace

void forEachScalar(const char* types, std::span<void* const> addresses,
                   const std::function<void(char, void*)>& visit) {
  const std::vector<typedstream::Type> parsed = typedstream::parseTypes(types);
  if (parsed.size() != addresses.size())
    typedstream::fail(std::string("one address per type is needed: ") + types);
  for (std::size_t i = 0; i < parsed.size(); ++i)
    walk(parsed[i], static_cast<unsigned char*>(addresses[i]), visit);
}

std::size_t sizeOfType(const char* type) { return typedstream::parseType(type).size; }

Ref<Object> scalarObject(char code, const void* at,
                         const std::function<Ref<Object>(const Object*)>& reference) {
  if (Ref<Number> n = numberFromScalar(code, at, archiveLongBytes)) return n;
  switch (code) {
    case '*':
    case '%':
    case ':': {
      const auto& text = *static_cast<const CString*>(at);
      return text ? reference(String::with(*text).get()) : reference(nullptr);
    }
    case '#': {
      const Class* c = *static_cast<Class* const*>(at);
      return c ? reference(String::with(c->name()).get()) : reference(nullptr);
    }
    case '@':
      return reference(static_cast<const Ref<Object>*>(at)->get());
    default:
      mismatch(code);
  }
}

void storeScalar(char code, Object* value, void* at,
                 const std::function<Ref<Object>(Object*)>& resolve) {
  if (code == '@') {
    *static_cast<Ref<Object>*>(at) = resolve(value);
    return;
  }
  if (code == '*' || code == '%' || code == ':' || code == '#') {
    Ref<Object> o = resolve(value);
    const auto* s = as<ns::String>(o.get());
    if (o && !s) mismatch(code);
    if (code == '#') {
      *static_cast<Class**>(at) = s ? Class::named(s->str()) : nullptr;
      if (s && !*static_cast<Class**>(at)) mismatch(code);
    } else {
      *static_cast<CString*>(at) = s ? CString(s->str()) : std::nullopt;
    }
    return;
  }
  const auto* n = as<Number>(value);
  if (!n || !storeNumberAsScalar(code, *n, at, archiveLongBytes)) mismatch(code);
}

}  // namespace ns::keyed
