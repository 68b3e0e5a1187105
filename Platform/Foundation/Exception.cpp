#include "Platform/Foundation/Exception.h"

namespace ns {

Exception::Exception(std::string name, std::string reason)
    : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)) {}

void Exception::raise(std::string name, std::string reason) {
  throw Exception(std::move(name), std::move(reason));
}

void failParameterAssertion(const char* condition) {
  throw Exception(InternalInconsistencyException,
                  std::string("Invalid parameter not satisfying: ") + condition);
}

}  // namespace ns
