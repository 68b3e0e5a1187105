#include "Platform/Foundation/ReadError.h"

namespace ns {

std::string ReadError::message() const {
  if (line == 0) return reason + " at byte offset " + std::to_string(offset);
  return reason + " at line " + std::to_string(line) + ", column " + std::to_string(column) +
         " (byte offset " + std::to_string(offset) + ")";
}

}  // namespace ns
