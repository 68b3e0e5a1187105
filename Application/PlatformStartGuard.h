#pragma once
// While the toolkit starts: a platform that cannot open its display ends
// the program with one line on standard error and status 1, in place of the
// toolkit's abort. The toolkit's messages meanwhile are held back and passed
// on once the guard ends, so a failed start prints nothing else.

#include <string>

class PlatformStartGuard {
 public:
  // The display named in the line is DISPLAY's, else WAYLAND_DISPLAY's.
  explicit PlatformStartGuard(std::string program);
  ~PlatformStartGuard();
  PlatformStartGuard(const PlatformStartGuard&) = delete;
  PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;
};
