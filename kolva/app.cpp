/*
 * Passes a printf-style message and the program name from the options to pc98::vput_error and
 * returns its result.
 */
#include "kolva/app.h"

#include <cstdarg>

#include "pc98/put_error.h"

namespace kolva {

int App::put_error(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    int result = pc98::vput_error(options.program_name, format, args);
    va_end(args);
    return result;
}

}  // namespace kolva
