// The one error reporter of kolva and its window system.
#pragma once

#include <cstdarg>

namespace pc98 {

// Writes " name:" (when program_name is set), the formatted message, a bell and a newline to the
// standard error stream, its control bytes escaped as the console shows them; returns -1, which
// callers pass on as their failure result. A message of several lines (a failure and its reason)
// has the bell after its first line, and each line after it starts with " name: ".
int put_error(const char* program_name, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
int vput_error(const char* program_name, const char* format, std::va_list args);

}  // namespace pc98
