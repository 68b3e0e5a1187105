#pragma once
// The first Lua block of a page of docs/, as a reader copies it into a
// console; empty when the page has none.

#include <fstream>
#include <sstream>
#include <string>

inline std::string documentedScript(const std::string& page) {
  std::ifstream in(std::string(TQ_SOURCE_DIR) + "/docs/" + page);
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  const std::size_t start = text.find("```lua\n");
  const std::size_t end = text.find("```", start + 7);
  if (start == std::string::npos || end == std::string::npos) return "";
  return text.substr(start + 7, end - start - 7);
}
