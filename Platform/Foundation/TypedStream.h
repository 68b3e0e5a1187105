#pragma once
// The byte level of the typed-stream format shared by Archiver and Unarchiver:
// its tags, the header, the integer, real and string encodings, and the type
// encodings ("i", "{dd}", "[5c]", "@") with the C++ layout that Coder.h fixes
// for each type code. docs/archives.md describes the format with examples.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ns::typedstream {

// A head byte either starts a small integer or is one of these tags.
inline constexpr std::uint8_t TagInteger2 = 0x81;
inline constexpr std::uint8_t TagInteger4 = 0x82;
inline constexpr std::uint8_t TagReal = 0x83;
inline constexpr std::uint8_t TagNew = 0x84;
inline constexpr std::uint8_t TagNil = 0x85;
inline constexpr std::uint8_t TagEndOfObject = 0x86;
inline constexpr std::uint8_t TagInteger8 = 0x87;
// Head bytes 0x80..0x91 are reserved for tags; one-byte integers are -110..127.
inline constexpr std::int64_t SmallestOneByte = -110;
// Reference numbers are written as integers counted from this base.
inline constexpr std::int64_t ReferenceBase = -110;

inline constexpr int StreamerVersion = 4;
inline constexpr int SystemVersion = 1000;
inline constexpr std::string_view LittleEndianSignature = "streamtyped";
inline constexpr std::string_view BigEndianSignature = "typedstream";

// Nesting bounds for hostile input: type encodings and objects inside objects.
inline constexpr int MaxTypeDepth = 32;
inline constexpr int MaxObjectDepth = 256;

// One parsed type encoding with its C++ layout.
struct Type {
  char code = 0;                     // a scalar code, '{' for a struct, '[' for an array
  std::string encoding;              // its text, "{dd}"
  std::size_t count = 0;             // arrays: the element count
  std::vector<Type> fields;          // structs: the fields; arrays: the one element type
  std::vector<std::size_t> offsets;  // structs: field offsets
  std::size_t size = 0;
  std::size_t align = 1;
  // The number of scalars it holds; each takes at least one byte in a stream.
  std::uint64_t scalars = 0;
  bool isRawByte() const { return code == 'c' || code == 'C' || code == 'B'; }
  // True when it holds only numbers (no objects, texts or classes).
  bool plain = true;
};

// Parses one encoding / a sequence of encodings; raises
// NSArchiverArchiveInconsistency for malformed or unsupported encodings.
Type parseType(std::string_view encoding);
std::vector<Type> parseTypes(std::string_view encodings);

// Appends the bytes of a typed stream in the macOS byte order (little-endian).
class Writer {
 public:
  void byte(std::uint8_t b) { out_.push_back(b); }
  void bytes(const void* p, std::size_t n);
  // The smallest of the one-byte, two-, four- and eight-byte forms.
  void integer(std::int64_t v);
  // The same forms read as unsigned: a head byte 0x92..0xff stands for
  // 146..255, the longer forms' bytes for values up to their width.
  void unsignedInteger(std::uint64_t v);
  // A whole number within 32 bits is written as that integer, as the
  // platform does; -0.0 and every other value as a real.
  void real(float v);
  void real(double v);
  // A length followed by the bytes.
  void counted(std::string_view bytes);
  void header();
  const std::vector<unsigned char>& data() const { return out_; }

 private:
  template <class T>
  void raw(T v);
  std::vector<unsigned char> out_;
};

// Reads a typed stream of either byte order; every read past the end or of
// an unexpected tag raises NSArchiverArchiveInconsistency with the byte
// offset of the fault.
class Reader {
 public:
  Reader() = default;
  explicit Reader(std::span<const unsigned char> data) : data_(data) {}

  // Reads the header and answers the system version; raises when it is not a
  // typed stream.
  unsigned header();
  bool bigEndian() const { return bigEndian_; }

  std::size_t remaining() const { return data_.size() - pos_; }
  // Where the next byte is read, from the start of the data.
  std::size_t offset() const { return pos_; }
  bool atEnd() const { return pos_ == data_.size(); }
  std::uint8_t byte();
  std::uint8_t peek() const;
  std::span<const unsigned char> bytes(std::size_t n);
  // An integer whose head byte has been read already.
  std::int64_t integerAfter(std::uint8_t head);
  std::int64_t integer() { return integerAfter(byte()); }
  // The same bytes read as unsigned, as public decoders of the format do.
  std::uint64_t unsignedInteger();
  double realAfter(std::uint8_t head, bool single);
  // A length followed by that many bytes.
  std::string counted();
  std::string countedAfter(std::uint8_t head);
  // Raises unless at least n bytes remain.
  void require(std::uint64_t n) const;

 private:
  template <class T>
  T raw();
  template <class Int2, class Int4, class Int8, class Small>
  Int8 integerWith(std::uint8_t head);
  std::span<const unsigned char> data_;
  std::size_t pos_ = 0;
  bool bigEndian_ = false;
};

// Raise NSArchiverArchiveInconsistency with the reason, and with the byte
// offset of the fault when it lies in archive bytes.
[[noreturn]] void fail(const std::string& reason);
[[noreturn]] void failAt(std::size_t offset, const std::string& reason);

}  // namespace ns::typedstream
