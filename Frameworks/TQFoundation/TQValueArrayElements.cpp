#include "Frameworks/TQFoundation/TQValueArrayElements.h"

#include <bit>
#include <cstring>
#include <limits>

#include "Frameworks/TQFoundation/TQValueArray.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Scalars.h"
#include "Platform/Foundation/Value.h"

using namespace ns;

namespace tqvaluearray {
namespace {

constexpr ScalarType table[] = {
    {'c', "char", 1},      {'C', "unsigned char", 1},
    {'s', "short", 2},     {'S', "unsigned short", 2},
    {'i', "int", 4},       {'I', "unsigned int", 4},
    {'l', "long", 8},      {'L', "unsigned long", 8},
    {'q', "long long", 8}, {'Q', "unsigned long long", 8},
    {'f', "float", 4},     {'d', "double", 8},
};

constexpr int maxNesting = 64;

std::size_t alignUp(std::size_t size, std::size_t align) {
  return align > 1 ? (size + align - 1) / align * align : size;
}

struct Layout {
  std::size_t size;
  std::size_t align;
};

[[noreturn]] void malformed(const char* start) {
  fail(std::string("TQValueArray error: malformed type encoding \"") + start + "\"");
}

Layout parse(const char*& t, const char* start, int depth);

// The fields up to the closing character; a struct lays them out one after
// the other, a union on top of each other.
Layout parseMembers(const char*& t, const char* start, int depth, char close, bool isUnion) {
  Layout out{0, 1};
  while (*t != close) {
    if (*t == '\0') malformed(start);
    const Layout f = parse(t, start, depth + 1);
    out.align = std::max(out.align, f.align);
    out.size = isUnion ? std::max(out.size, f.size) : alignUp(out.size, f.align) + f.size;
    if (out.size > std::numeric_limits<std::uint32_t>::max()) malformed(start);
  }
  ++t;
  out.size = alignUp(out.size, out.align);
  return out;
}

Layout parse(const char*& t, const char* start, int depth) {
  if (depth > maxNesting) malformed(start);
  while (*t && std::strchr("rnNoORV", *t)) ++t;  // qualifiers
  const char ch = *t;
  if (ch == '\0') malformed(start);
  ++t;
  if (const ScalarType* s = scalarType(ch)) return {s->size, s->size};
  switch (ch) {
    case 'B':
      return {1, 1};
    case 'v':
      return {0, 1};
    case '*':
    case '#':
    case ':':
      return {8, 8};
    case '@':
      if (*t == '"') {  // an object's class name
        const char* end = std::strchr(t + 1, '"');
        if (!end) malformed(start);
        t = end + 1;
      }
      return {8, 8};
    case '^':
      parse(t, start, depth + 1);
      return {8, 8};
    case '{':
    case '(': {
      const char close = ch == '{' ? '}' : ')';
      while (*t && *t != '=' && *t != close) ++t;  // the name
      if (*t == '\0') malformed(start);
      if (*t == close) {
        ++t;
        return {0, 1};
      }
      ++t;
      return parseMembers(t, start, depth, close, ch == '(');
    }
    case '[': {
      std::uint64_t n = 0;
      if (*t < '0' || *t > '9') malformed(start);
      while (*t >= '0' && *t <= '9') {
        n = n * 10 + static_cast<std::uint64_t>(*t++ - '0');
        if (n > std::numeric_limits<std::uint32_t>::max()) malformed(start);
      }
      const Layout element = parse(t, start, depth + 1);
      if (*t != ']') malformed(start);
      ++t;
      if (element.size && n > std::numeric_limits<std::uint32_t>::max() / element.size)
        malformed(start);
      return {static_cast<std::size_t>(n) * element.size, element.align};
    }
    default:
      malformed(start);
  }
}

}  // namespace

Ref<Number> ScalarType::prototype() const {
  switch (code) {
    case 'f':
      return Number::withFloat(std::bit_cast<float>(std::uint32_t{0x40490FDB}));
    case 'd':
      return Number::withDouble(std::bit_cast<double>(std::uint64_t{0x47F1999988000000}));
    case 'C':
      return Number::withUnsigned(code, 0xFF);
    case 'S':
      return Number::withUnsigned(code, 0xFFFF);
    case 'I':
      return Number::withUnsigned(code, 0xFFFFFFFF);
    case 'L':
    case 'Q':
      return Number::withUnsigned(code, std::numeric_limits<std::uint64_t>::max());
    case 'c':
      return Number::withSigned(code, 0x7F);
    case 's':
      return Number::withSigned(code, 0x7FFF);
    case 'i':
      return Number::withSigned(code, 0x7FFFFFFF);
    default:
      return Number::withSigned(code, std::numeric_limits<std::int64_t>::max());
  }
}

std::span<const ScalarType> scalarTypes() { return table; }

const ScalarType* scalarType(char code) {
  for (const ScalarType& s : table)
    if (s.code == code) return &s;
  return nullptr;
}

// Typed value arrays hold l and L as 8 bytes, like q and Q.
constexpr std::size_t longBytes = 8;

Ref<Number> readNumber(char code, const unsigned char* p) {
  Ref<Number> n = scalarType(code) ? numberFromScalar(code, p, longBytes) : nullptr;
  if (!n) fail(format("TQNumberArray unmatched char %c", code));
  return n;
}

void writeNumber(char code, const Number& n, unsigned char* p) {
  if (!scalarType(code) || !storeNumberAsScalar(code, n, p, longBytes))
    fail(format("TQNumberArray unmatched char %c", code));
}

Ref<Number> convertNumber(char code, const Number& n) {
  unsigned char bytes[8] = {};
  writeNumber(code, n, bytes);
  return readNumber(code, bytes);
}

std::size_t parseTypeSize(const char* type, const char** next) {
  const char* t = type;
  const Layout l = parse(t, type, 0);
  *next = t;
  return l.size;
}

bool isValueObject(const Object* o) { return as<Number>(o) || as<Value>(o); }

std::string typeOf(const Object* o) {
  if (const auto* n = as<Number>(o)) return std::string(1, n->objCType());
  if (const auto* v = as<Value>(o)) return v->objCType();
  return {};
}

double scriptNumberValue(Object* o) {
  const Ref<Number> n = as<Number>(o->perform("doubleValue"));
  return n ? n->doubleValue() : 0.0;
}

Ref<Object> scriptNumberWithDouble(double d) {
  if (Class* c = Class::named(TQValueArray::scriptNumberClassName))
    if (c->respondsToClassOperation("numberWithDouble:")) {
      const Ref<Object> argument[] = {Number::withDouble(d)};
      return c->performClassOperation("numberWithDouble:", argument);
    }
  return Number::withDouble(d);
}

void require(bool ok, const char* condition) {
  if (!ok) failParameterAssertion(condition);
}

void fail(const std::string& message) { Exception::raise(InternalInconsistencyException, message); }

}  // namespace tqvaluearray
