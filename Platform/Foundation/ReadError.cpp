#include "Platform/Foundation/ReadError.h"

#include "Platform/Foundation/String.h"

namespace ns {

std::string ReadError::message() const {
  const std::string text = printableText(reason);
  if (line == 0) return text + " at byte offset " + std::to_string(offset);
  return text + " at line " + std::to_string(line) + ", column " + std::to_string(column) +
         " (byte offset " + std::to_string(offset) + ")";
}

}  // namespace ns
