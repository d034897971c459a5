#include "pc98/put_error.h"

#include <cstdio>
#include <string>

#include "machine/dos/console.h"

namespace pc98 {

int vput_error(const char* program_name, const char* format, std::va_list args) {
    std::string message = program_name ? " " + std::string(program_name) + ":" : std::string();
    message += machine::vformat(format, args).value_or(format);
    message += "\a\n";
    std::fputs(machine::escape_controls(message).c_str(), stderr);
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
