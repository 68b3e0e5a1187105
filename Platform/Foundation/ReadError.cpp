#include "Platform/Foundation/ReadError.h"

namespace ns {

std::string ReadError::message() const {
  return reason + " at byte offset " + std::to_string(offset);
}

}  // namespace ns
