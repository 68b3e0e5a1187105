#pragma once
// The workspace (NSWorkspace): launching an application bundle and opening
// a web address in the user's browser.

#include <string>

namespace ns::Workspace {

// Starts the executable of the application bundle at the path, detached;
// false when the path holds no executable or it could not be started.
bool launchApplication(const std::string& bundlePath);
// Opens an http(s) address in the user's browser; other schemes are refused.
bool openURL(const std::string& address);

}  // namespace ns::Workspace
