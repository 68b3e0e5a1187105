#include "Platform/Foundation/Exception.h"

namespace ns {

Exception::Exception(std::string name, std::string reason)
    : std::runtime_error(name + ": " + reason),
      name_(std::move(name)),
      reason_(std::move(reason)) {}

Exception::Exception(std::string name, const ReadError& error)
    : Exception(std::move(name), error.message()) {
  offset_ = error.offset;
  line_ = error.line;
  column_ = error.column;
}

void Exception::raise(std::string name, std::string reason) {
  throw Exception(std::move(name), std::move(reason));
}

void Exception::raiseAt(std::string name, std::size_t offset, std::string reason) {
  throw Exception(std::move(name), ReadError{offset, std::move(reason)});
}

void failParameterAssertion(const char* condition) {
  throw Exception(InternalInconsistencyException,
                  std::string("Invalid parameter not satisfying: ") + condition);
}

}  // namespace ns
