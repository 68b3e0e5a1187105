#pragma once
// Number texts are written and read in the C locale whatever locale the
// process runs in (the GUI toolkit sets the user's locale at start-up):
// format writes them, strtodC reads them, and nothing else in the tree
// formats or parses a number text through the C library's locale.

#include <locale.h>

#include <cstddef>
#include <optional>
#include <string>

namespace ns {

// printf-style formatting in the C locale.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The same into a caller's buffer, for hot paths; answers what snprintf answers.
int formatInto(char* buffer, std::size_t size, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// strtod in the C locale; a float is this value narrowed.
double strtodC(const char* text, char** end);
// The whole text, blanks around it aside, as a number in the C locale; none
// for the empty text or one with anything else in it.
std::optional<double> numberInTextC(const std::string& text);

// Keeps the calling thread in the C locale while it lives, for a library
// that formats numbers by the process locale itself (the script interpreter).
class CLocaleScope {
 public:
  CLocaleScope();
  ~CLocaleScope();
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  locale_t previous_;
};

}  // namespace ns
