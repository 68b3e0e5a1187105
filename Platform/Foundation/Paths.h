#pragma once
// Paths as the user writes them: a leading "~" or "~/" stands for the home
// folder ($HOME); "~name" and every other path stand as they are.

#include <string>
#include <string_view>

namespace ns {

std::string expandingTilde(std::string_view path);

}  // namespace ns
