/*
 * Turns the command line into Options. The program path is split first, so that the program's name
 * is there for messages and -m can afterwards replace the folder. The options are then applied
 * from left to right, a later one overriding an earlier one that sets the same field. Names and
 * the -p folder are kept as pointers into the arguments, which must therefore outlive the options.
 */
#include "kolva/settings/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc98/put_error.h"

namespace kolva {

namespace {

// The number of an option's value, read as strtol reads with base 0; only its low 16 bits are
// kept, as a signed number. An empty value gives `empty`.
int16_t option_number(const char* value, int16_t empty) {
    if (*value == '\0') return empty;
    // Base 0 takes the base from the prefix: "0x10" gives 16 and "010" gives 8. Text that is no
    // number gives 0, not `empty`.
    long n = std::strtol(value, nullptr, 0);
    // 65535 becomes -1 and 70000 becomes 4464.
    return int16_t(uint16_t(static_cast<unsigned long>(n) & 0xffff));
}

// A directory that does not fit keeps only what fits, for messages, and is marked unusable.
void copy_directory(Options& options, const char* text, std::size_t length) {
    // The terminating zero needs a place, so a length of 79 fits and 80 does not.
    options.program_dir_too_long = length >= options.program_dir.size();
    if (options.program_dir_too_long) length = options.program_dir.size() - 1;
    std::memcpy(options.program_dir.data(), text, length);
    options.program_dir[length] = '\0';
}

}  // namespace

void set_window_colors(pc98::UiColors& colors, int16_t n) {
    colors.window_color_index = n;
    colors.window_color2_index = int16_t(15 - n);
}

void split_program_path(Options& options, const char* path) {
    // The search starts on the terminating zero, so an empty path needs no case of its own. It
    // stops at position 0 whether or not a separator stands there, hence the second test below.
    std::size_t position = std::strlen(path);
    while (position > 0 && path[position] != '/' && path[position] != '\\') --position;
    bool separator = path[position] == '/' || path[position] == '\\';
    if (separator) {
        copy_directory(options, path, position);
        options.program_name = path + position + 1;
    } else {
        copy_directory(options, path, 0);
        options.program_name = path;
    }
}

bool apply_option(Options& options, const char* text) {
    // A lone "-" arrives here as empty text; the value then stays on the terminating zero, and the
    // switch falls to its default.
    const char* value = *text ? text + 1 : text;
    switch (*text) {
        case 'D':
            options.zet_debug = true;
            break;
        case 'F':
            options.colors.font_color2_index = option_number(value, 0);
            break;
        case 'b':
            options.color_mode = 0;
            // A plain -b gives the pair 7 and 8, -b3 gives 3 and 12.
            set_window_colors(options.colors, option_number(value, 7));
            break;
        case 'c': {
            int16_t mode = option_number(value, 2);
            // Every value but 0 and 1 means 2, so -c, -c5 and -c-1 do the same.
            options.color_mode = mode == 0 || mode == 1 ? mode : int16_t(2);
            break;
        }
        case 'd':
            options.debug_mode = true;
            break;
        case 'f':
            options.colors.font_color_index = option_number(value, 0);
            break;
        case 'i':
            options.skip_setup = true;
            break;
        case 'm':
            copy_directory(options, value, std::strlen(value));
            options.program_dir_named = true;
            break;
        case 'p':
            options.lumo_dir = value;
            break;
        case 'w': {
            pc98::put_error(options.program_name, "-w option will be deleted!");
            int16_t divisor = option_number(value, 8);
            // A plain -w gives 8, while -w0 leaves the divisor as it was.
            if (divisor != 0) options.software_tick_divisor = divisor;
            break;
        }
        default:
            return false;
    }
    return true;
}

int first_operand(int argc, const char* const* argv) {
    // Argument 0 is skipped. With argc 0 the result is 1, which is not below argc, so no colour
    // file is taken.
    int i = 1;
    while (i < argc && argv[i][0] == '-') ++i;
    return i;
}

bool read_command_line(Options& options, int argc, const char* const* argv) {
    split_program_path(options, argc > 0 ? argv[0] : "");
    const int operand = first_operand(argc, argv);
    for (int i = 1; i < operand; ++i) {
        // Options before the refused one stay applied.
        if (!apply_option(options, argv[i] + 1)) return false;
    }
    if (operand < argc) options.color_file = argv[operand];
    return true;
}

int show_usage() {
    std::fprintf(stderr, "* %s %s *\n", "kolva", "$Revision: 1.18 $");
    std::fputs("  written by the kolva developers; see the README of its sources for contact\n",
               stderr);
    std::fprintf(stderr, "usage : %s [-i] [-m<path>] [-b[<num>]] [-p<lumodir>] [colorfile]\n",
                 "kolva");
    return usage_status;
}

}  // namespace kolva
