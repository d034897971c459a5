/*
 * Builds a whole report as one string, then escapes it and hands it to stderr in one call; the
 * variadic form only wraps the va_list one.
 */
#include "pc98/put_error.h"

#include <cstdio>
#include <string>

#include "machine/dos/console.h"

namespace pc98 {

int vput_error(const char* program_name, const char* format, std::va_list args) {
    const std::string name = program_name ? " " + std::string(program_name) + ":" : std::string();
    // Without a formatted result the raw format string is reported instead.
    const std::string text = machine::vformat(format, args).value_or(format);
    // The bell ends the first line; the lines of a reason that follow it are named each.
    std::size_t end = text.find('\n');
    if (end != std::string::npos && end + 1 == text.size()) end = std::string::npos;
    std::string message = name + text.substr(0, end) + "\a\n";
    const std::string line_head = name.empty() ? name : name + " ";
    while (end != std::string::npos && end + 1 < text.size()) {
        // On the last line `next` is npos; the oversized count is cut by substr at the text's end,
        // and the loop stops.
        const std::size_t next = text.find('\n', end + 1);
        message += line_head + text.substr(end + 1, next - end - 1) + "\n";
        end = next;
    }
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
