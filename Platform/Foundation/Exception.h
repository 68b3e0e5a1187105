#pragma once
// The one exception type of the platform layer: a name (the platform's
// exception names, "NSRangeException" and so on) and a reason.

#include <stdexcept>
#include <string>

namespace ns {

inline constexpr const char* InvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* RangeException = "NSRangeException";
inline constexpr const char* InternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* ArchiverArchiveInconsistency = "NSArchiverArchiveInconsistency";
inline constexpr const char* GenericException = "NSGenericException";

class Exception : public std::runtime_error {
 public:
  Exception(std::string name, std::string reason);
  const std::string& name() const { return name_; }
  const std::string& reason() const { return reason_; }

  [[noreturn]] static void raise(std::string name, std::string reason);

 private:
  std::string name_;
  std::string reason_;
};

// Raises NSInternalInconsistencyException with
// "Invalid parameter not satisfying: <condition>".
[[noreturn]] void failParameterAssertion(const char* condition);

}  // namespace ns

#define NS_PARAMETER_ASSERT(cond) \
  do {                            \
    if (!(cond)) ::ns::failParameterAssertion(#cond); \
  } while (0)
