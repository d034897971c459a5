/*
 * Reads interface colours from a fixed series of text files into the settings. Each line is tried
 * against a table that pairs a scan pattern with the colour it fills, and a match is stored at
 * once, which is what lets later files override earlier ones. A file that cannot be opened is
 * passed over and leaves the colours as they were.
 */
#include "kolva/settings/config_files.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "machine/dos/console.h"

namespace kolva {

namespace {

constexpr char line_prefix[] = ";kolva:";

struct ConfigKey {
    const char* pattern;  // red, green, blue
    machine::PaletteEntry Settings::*color;
};

// A blank in a pattern matches any run of white space, even none. The pattern for WindowColor
// stops at the 2 of "WindowColor2", so the order of the rows does not matter.
constexpr ConfigKey config_keys[] = {
    {"WindowColor = %d,%d,%d", &Settings::WindowColor},
    {"WindowColor2 = %d,%d,%d", &Settings::WindowColor2},
    {"FontColor = %d,%d,%d", &Settings::FontColor},
    {"FontColor2 = %d,%d,%d", &Settings::FontColor2},
};

// Builds "<directory>/<name>" (or "./<name>" without a directory); false when the path would
// not fit, which counts as a file that cannot be opened.
bool build_path(char (&path)[path_buffer_size], const char* directory, const char* name) {
    int length = directory ? std::snprintf(path, sizeof path, "%s/%s", directory, name)
                           : std::snprintf(path, sizeof path, "./%s", name);
    // snprintf returns the full length even when it cuts the text, so a path of 79 characters
    // passes and one of 80 fails.
    return length >= 0 && length < int(sizeof path);
}

}  // namespace

int parse_config_line(Settings& settings, const char* line, bool debug_mode) {
    const char* text = line;
    if (std::strncmp(text, line_prefix, sizeof line_prefix - 1) == 0)
        text += sizeof line_prefix - 1;
    // Tested after the prefix is cut, because the prefix starts with a semicolon too:
    // ";kolva:FontColor = 1,2,3" sets a colour, ";FontColor = 1,2,3" is a comment.
    if (*text == ';') return 0;
    for (const ConfigKey& key : config_keys) {
        int values[3] = {};
        int count = std::sscanf(text, key.pattern, &values[0], &values[1], &values[2]);
        // EOF (a line of nothing but white space) converts nothing, like a mismatch.
        if (count <= 0) continue;
        machine::PaletteEntry& color = settings.*key.color;
        uint8_t* destinations[3] = {&color.red, &color.green, &color.blue};
        // Only the numbers that were read are stored: "FontColor = 3,4" sets red and green and
        // keeps blue. The low 8 bits count, so 256 becomes 0.
        for (int i = 0; i < count; ++i) *destinations[i] = uint8_t(values[i] & 0xff);
        if (debug_mode) {
            machine::print_escaped(stderr, key.pattern, color.red, color.green, color.blue);
            std::fputc('\n', stderr);
        }
        return 1;
    }
    return 0;
}

int read_config_file(machine::Machine& machine, const char* path, Settings& settings,
                     bool debug_mode) {
    std::FILE* file = machine.fopen(path, "r");
    if (!file) return 1;
    char line[line_buffer_size];
    while (std::fgets(line, sizeof line, file)) parse_config_line(settings, line, debug_mode);
    return std::fclose(file);
}

void read_config_files(machine::Machine& machine, const Options& options, Settings& settings) {
    const char* program_dir = options.program_dir_too_long ? nullptr : options.program_dir.data();
    struct Candidate {
        const char* directory;
        const char* name;
        // Needed beside the directory, since build_path takes a null directory for the current
        // one.
        bool usable;
    };
    const Candidate candidates[] = {
        {options.lumo_dir, "lumo.cfg", true},
        {options.lumo_dir, "kolva.cfg", true},
        {program_dir, "kolva.cfg", program_dir != nullptr},
        {nullptr, "kolva.cfg", true},
    };
    for (const Candidate& candidate : candidates) {
        char path[path_buffer_size];
        if (candidate.usable && build_path(path, candidate.directory, candidate.name))
            read_config_file(machine, path, settings, options.debug_mode);
    }
    // The user's own folder of an installed kolva comes last; a host path, of any length.
    if (!options.user_config_dir.empty())
        read_config_file(machine, (options.user_config_dir + "/kolva.cfg").c_str(), settings,
                         options.debug_mode);
}

}  // namespace kolva
