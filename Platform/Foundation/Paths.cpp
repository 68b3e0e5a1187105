#include "Platform/Foundation/Paths.h"

#include <cstdlib>

namespace ns {

std::string expandingTilde(std::string_view path) {
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
    return std::string(path);
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + std::string(path.substr(1));
}

}  // namespace ns
