#pragma once
// Number texts are written and read in the C locale whatever locale the
// process runs in (the GUI toolkit sets the user's locale at start-up).

#include <cstdarg>
#include <string>

namespace ns {

// printf-style formatting in the C locale.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);

// snprintf in the C locale into a caller's buffer; answers what snprintf answers.
int formatInto(char* buffer, std::size_t size, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// strtod in the C locale.
double strtodC(const char* text, char** end);

}  // namespace ns
