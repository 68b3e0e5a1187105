#include "Platform/Foundation/TypedStream.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"

namespace ns::typedstream {

void fail(const std::string& reason) { Exception::raise(ArchiverArchiveInconsistency, reason); }

void failAt(std::size_t offset, const std::string& reason) {
  Exception::raiseAt(ArchiverArchiveInconsistency, offset, reason);
}

namespace {

// Layouts too large for any archive a person would write are refused.
constexpr std::uint64_t MaxTypeSize = std::uint64_t{1} << 31;

std::size_t alignUp(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }

bool scalarLayout(char code, Type& t) {
  auto set = [&t](std::size_t size, std::size_t align, bool plain) {
    t.size = size;
    t.align = align;
    t.plain = plain;
    t.scalars = 1;
    return true;
  };
  switch (code) {
    case 'c':
    case 'C':
      return set(1, 1, true);
    case 'B':
      return set(sizeof(bool), alignof(bool), true);
    case 's':
    case 'S':
      return set(2, 2, true);
    case 'i':
    case 'I':
    case 'l':
    case 'L':
    case 'f':
      return set(4, 4, true);
    case 'q':
    case 'Q':
    case 'd':
      return set(8, 8, true);
    case '*':
    case '%':
    case ':':
      return set(sizeof(CString), alignof(CString), false);
    case '#':
      return set(sizeof(Class*), alignof(Class*), false);
    case '@':
      return set(sizeof(Ref<Object>), alignof(Ref<Object>), false);
    default:
      return false;
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}
  bool done() const { return i_ == s_.size(); }

  Type one(int depth) {
    const std::size_t start = i_;
    Type t = parse(depth);
    t.encoding = std::string(s_.substr(start, i_ - start));
    return t;
  }

 private:
  Type parse(int depth) {
    if (depth > MaxTypeDepth) fail("type encoding nested too deeply");
    if (done()) fail("type encoding ends early: \"" + std::string(s_) + "\"");
    Type t;
    t.code = s_[i_++];
    if (t.code == '{') return structure(std::move(t), depth);
    if (t.code == '[') return array(std::move(t), depth);
    if (!scalarLayout(t.code, t))
      fail("unsupported type code '" + std::string(1, t.code) + "' in \"" + std::string(s_) + "\"");
    return t;
  }

  Type structure(Type t, int depth) {
    // An optional name: "{_NSPoint=ff}" as well as "{dd}".
    std::size_t j = i_;
    while (j < s_.size() &&
           (std::isalnum(static_cast<unsigned char>(s_[j])) || s_[j] == '_' || s_[j] == '?'))
      ++j;
    if (j < s_.size() && s_[j] == '=') i_ = j + 1;
    while (!done() && s_[i_] != '}') {
      Type f = one(depth + 1);
      t.size = alignUp(t.size, f.align);
      t.offsets.push_back(t.size);
      t.size += f.size;
      t.align = std::max(t.align, f.align);
      t.scalars += f.scalars;
      t.plain = t.plain && f.plain;
      t.fields.push_back(std::move(f));
      if (t.size > MaxTypeSize) fail("structure too large");
    }
    if (done()) fail("unterminated structure in \"" + std::string(s_) + "\"");
    ++i_;
    if (t.fields.empty()) fail("empty structure in \"" + std::string(s_) + "\"");
    t.size = alignUp(t.size, t.align);
    return t;
  }

  Type array(Type t, int depth) {
    std::uint64_t n = 0;
    bool digits = false;
    while (!done() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      n = n * 10 + static_cast<std::uint64_t>(s_[i_++] - '0');
      digits = true;
      if (n > MaxTypeSize) fail("array count too large");
    }
    if (!digits) fail("array without count in \"" + std::string(s_) + "\"");
    Type e = one(depth + 1);
    if (done() || s_[i_] != ']') fail("unterminated array in \"" + std::string(s_) + "\"");
    ++i_;
    if (e.size != 0 && n > MaxTypeSize / e.size) fail("array too large");
    t.count = static_cast<std::size_t>(n);
    t.size = t.count * e.size;
    t.align = e.align;
    t.scalars = n * e.scalars;
    t.plain = e.plain;
    t.fields.push_back(std::move(e));
    return t;
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

Type parseType(std::string_view encoding) {
  Parser p(encoding);
  Type t = p.one(0);
  if (!p.done()) fail("more than one type in \"" + std::string(encoding) + "\"");
  return t;
}

std::vector<Type> parseTypes(std::string_view encodings) {
  Parser p(encodings);
  std::vector<Type> types;
  while (!p.done()) types.push_back(p.one(0));
  if (types.empty()) fail("empty type encoding");
  return types;
}

// Writer

void Writer::bytes(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  out_.insert(out_.end(), b, b + n);
}

template <class T>
void Writer::raw(T v) {
  unsigned char b[sizeof(T)];
  std::memcpy(b, &v, sizeof(T));
  if constexpr (std::endian::native == std::endian::big) std::reverse(b, b + sizeof(T));
  bytes(b, sizeof(T));
}

void Writer::integer(std::int64_t v) {
  if (v >= SmallestOneByte && v <= 127) {
    byte(static_cast<std::uint8_t>(static_cast<std::int8_t>(v)));
  } else if (v >= INT16_MIN && v <= INT16_MAX) {
    byte(TagInteger2);
    raw(static_cast<std::int16_t>(v));
  } else if (v >= INT32_MIN && v <= INT32_MAX) {
    byte(TagInteger4);
    raw(static_cast<std::int32_t>(v));
  } else {
    byte(TagInteger8);
    raw(v);
  }
}

void Writer::unsignedInteger(std::uint64_t v) {
  if (v <= 127 || (v >= 0x92 && v <= 0xff)) {
    byte(static_cast<std::uint8_t>(v));
  } else if (v <= UINT16_MAX) {
    byte(TagInteger2);
    raw(static_cast<std::uint16_t>(v));
  } else if (v <= UINT32_MAX) {
    byte(TagInteger4);
    raw(static_cast<std::uint32_t>(v));
  } else {
    byte(TagInteger8);
    raw(v);
  }
}

namespace {
bool smallWholeNumber(double v) {
  return v >= INT32_MIN && v <= INT32_MAX && v == std::trunc(v) && !(v == 0 && std::signbit(v));
}
}  // namespace

void Writer::real(float v) {
  if (smallWholeNumber(v)) return integer(static_cast<std::int64_t>(v));
  byte(TagReal);
  raw(std::bit_cast<std::uint32_t>(v));
}

void Writer::real(double v) {
  if (smallWholeNumber(v)) return integer(static_cast<std::int64_t>(v));
  byte(TagReal);
  raw(std::bit_cast<std::uint64_t>(v));
}

void Writer::counted(std::string_view text) {
  integer(static_cast<std::int64_t>(text.size()));
  bytes(text.data(), text.size());
}

void Writer::header() {
  integer(StreamerVersion);
  counted(LittleEndianSignature);
  integer(SystemVersion);
}

// Reader

void Reader::require(std::uint64_t n) const {
  if (n > remaining())
    failAt(pos_, "archive truncated: " + std::to_string(n) + " bytes needed, " +
                     std::to_string(remaining()) + " left");
}

std::uint8_t Reader::byte() {
  require(1);
  return data_[pos_++];
}

std::uint8_t Reader::peek() const {
  require(1);
  return data_[pos_];
}

std::span<const unsigned char> Reader::bytes(std::size_t n) {
  require(n);
  auto s = data_.subspan(pos_, n);
  pos_ += n;
  return s;
}

template <class T>
T Reader::raw() {
  auto s = bytes(sizeof(T));
  unsigned char b[sizeof(T)];
  std::memcpy(b, s.data(), sizeof(T));
  const bool streamBig = bigEndian_;
  const bool hostBig = std::endian::native == std::endian::big;
  if (streamBig != hostBig) std::reverse(b, b + sizeof(T));
  T v;
  std::memcpy(&v, b, sizeof(T));
  return v;
}

template <class Int2, class Int4, class Int8, class Small>
Int8 Reader::integerWith(std::uint8_t head) {
  switch (head) {
    case TagInteger2:
      return raw<Int2>();
    case TagInteger4:
      return raw<Int4>();
    case TagInteger8:
      return raw<Int8>();
    default:
      if (head >= 0x80 && head <= 0x91)
        failAt(pos_ - 1,
               "unexpected tag " + std::to_string(head) + " where an integer was expected");
      return static_cast<Small>(head);
  }
}

std::int64_t Reader::integerAfter(std::uint8_t head) {
  return integerWith<std::int16_t, std::int32_t, std::int64_t, std::int8_t>(head);
}

std::uint64_t Reader::unsignedInteger() {
  return integerWith<std::uint16_t, std::uint32_t, std::uint64_t, std::uint8_t>(byte());
}

double Reader::realAfter(std::uint8_t head, bool single) {
  if (head != TagReal) return static_cast<double>(integerAfter(head));
  if (single) return std::bit_cast<float>(raw<std::uint32_t>());
  return std::bit_cast<double>(raw<std::uint64_t>());
}

std::string Reader::countedAfter(std::uint8_t head) {
  const std::size_t start = pos_ - 1;
  const std::int64_t n = integerAfter(head);
  if (n < 0) failAt(start, "negative length " + std::to_string(n));
  require(static_cast<std::uint64_t>(n));
  auto s = bytes(static_cast<std::size_t>(n));
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

std::string Reader::counted() { return countedAfter(byte()); }

unsigned Reader::header() {
  const std::int64_t version = integer();
  if (version != StreamerVersion)
    failAt(0, "not a typed stream: streamer version " + std::to_string(version));
  const std::size_t signatureAt = pos_;
  const std::string signature = counted();
  if (signature == LittleEndianSignature)
    bigEndian_ = false;
  else if (signature == BigEndianSignature)
    bigEndian_ = true;
  else
    failAt(signatureAt, "not a typed stream: signature \"" + signature + "\"");
  return static_cast<unsigned>(integer());
}

}  // namespace ns::typedstream
