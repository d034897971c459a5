/*
 * Prints an error message to stderr and returns -1; put_error just gathers its variable arguments
 * for vput_error, so both write the same form.
 */
#include "pc98/put_error.h"

#include <cstdio>

namespace pc98 {

int vput_error(const char* program_name, const char* format, std::va_list args) {
    if (program_name) std::fprintf(stderr, " %s:", program_name);
    std::vfprintf(stderr, format, args);
    std::fputs("\a\n", stderr);
    return -1;
}

int put_error(const char* program_name, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int result = vput_error(program_name, format, args);
    va_end(args);
    return result;
}

}  // namespace pc98
