#pragma once
// The one exception type of the platform layer: a name (the platform's
// exception names, "NSRangeException" and so on) and a reason. Raised by a
// reader of outside bytes, it also carries the byte offset of the fault
// (and, for text, its line and column), which its reason then ends with.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

#include "Platform/Foundation/ReadError.h"

namespace ns {

inline constexpr const char* InvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* RangeException = "NSRangeException";
inline constexpr const char* InternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* ArchiverArchiveInconsistency = "NSArchiverArchiveInconsistency";
inline constexpr const char* GenericException = "NSGenericException";
// Malformed outside bytes: a property list, an archive, a MIDI file.
inline constexpr const char* ParseErrorException = "NSParseErrorException";

class Exception : public std::runtime_error {
 public:
  Exception(std::string name, std::string reason);
  Exception(std::string name, const ReadError& error);
  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }
  // Where the outside bytes went wrong; none for other failures.
  const std::optional<std::size_t>& offset() const { return offset_; }
  // Where in a text the fault lies, from 1; 0 for other failures.
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }

  [[noreturn]] static void raise(std::string name, std::string reason);
  // Raises with the reason and the byte offset of a fault in outside bytes.
  [[noreturn]] static void raiseAt(std::string name, std::size_t offset, std::string reason);

 private:
  std::string name_;
  std::string reason_;
  std::optional<std::size_t> offset_;
  std::size_t line_ = 0;
  std::size_t column_ = 0;
};

// Raises NSInternalInconsistencyException with
// "Invalid parameter not satisfying: <condition>".
[[noreturn]] void failParameterAssertion(const char* condition);

}  // namespace ns

#define NS_PARAMETER_ASSERT(cond)                     \
  do {                                                \
    if (!(cond)) ::ns::failParameterAssertion(#cond); \
  } while (0)
