// The command line of kolva: the settings it sets and the reading of its options.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc98/fonts.h"

namespace kolva {

constexpr int path_buffer_size = 80;  // 79 characters and the terminating zero

struct Options {
    Options() = default;
    Options(const Options&) = delete;  // program_name may point into program_dir
    Options& operator=(const Options&) = delete;

    // Directory of the program's own file (or the value of -m). A value that does not fit is
    // kept out, and the paths built from it count as files that cannot be opened.
    std::array<char, path_buffer_size> program_dir{};
    bool program_dir_too_long = false;
    bool program_dir_named = false;      // -m: program_dir holds the state file and kolva.cfg
    const char* program_name = nullptr;  // file-name part of argument 0
    const char* color_file = "kolvatemp.kcf";
    const char* lumo_dir = "/lumo";
    bool debug_mode = false;  // -d
    bool zet_debug = false;   // -D
    bool skip_setup = false;  // -i
    int16_t color_mode = 2;   // 0 never, 1 the window pair, 2 all four follow the settings colours
    pc98::UiColors colors;    // start-up values of the interface colour indices
    int16_t software_tick_divisor = 0;  // -w

    // Set at start-up when the program's folder cannot take the state file or is not kolva's
    // build tree: the folder of the state file and one more folder for kolva.cfg
    // (settings_dirs.h); empty: program_dir only.
    std::string state_dir;
    std::string user_config_dir;
    bool program_dir_installed = false;  // outside the build tree: the state file never goes there
};

// window_color_index = n, window_color2_index = 15 - n.
void set_window_colors(pc98::UiColors& colors, int16_t n);

// Cuts `path` at its last slash or backslash: the part before it becomes program_dir, the part
// after it program_name (which points into `path`, so the path must outlive the options).
void split_program_path(Options& options, const char* path);

// Applies the text of one argument after its "-"; false for a letter outside the table.
bool apply_option(Options& options, const char* text);

// The index of the first argument that is no option: the colour file's when it is below argc.
int first_operand(int argc, const char* const* argv);

// Reads argument 0 and the options. Returns false when the usage text must be shown.
bool read_command_line(Options& options, int argc, const char* const* argv);

// Writes the usage text to the standard error stream; the caller ends with this status.
int show_usage();
constexpr int usage_status = 1;

}  // namespace kolva
