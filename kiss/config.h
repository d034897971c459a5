// The configuration file of a KiSS doll: the playfield, the palette files, the cels and the
// sets, as far as a viewer without events needs them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kiss/notes.h"

namespace kiss {

constexpr int max_sets = 10;

struct CelLine {
    int line = 0;  // in the configuration file, from 1
    int object = 0;
    int fix = 0;
    std::string file;
    int palette_file = 0;   // the number of its palette file in the `%` list
    uint16_t sets = 0x3ff;  // bit k: shown in set k; all sets when the line has no list
    bool shown_in(int set) const { return (sets >> set) & 1; }
};

struct Position {
    int x = 0, y = 0;
    bool operator==(const Position&) const = default;
};

struct SetLine {
    int line = 0;
    int palette = 0;
    std::vector<std::optional<Position>> positions;  // one per object; nothing for `*`
};

struct PaletteFileLine {
    int line = 0;
    std::string file;
    bool operator==(const PaletteFileLine&) const = default;
};

struct Config {
    std::string name;               // the configuration file, as messages call it
    int width = 448, height = 320;  // early dolls left the playfield out; they were this size
    bool has_playfield = false;
    int border = 0;
    std::vector<PaletteFileLine> palette_files;  // numbered from 0 in the order listed
    std::vector<CelLine> cels;                   // in the order listed: the first lies on top
    std::vector<SetLine> sets;                   // set k is the k-th `$` line
    Notes warnings;                              // each begins with the file name and the line
};

// Reads the text of a configuration file; `name` is what messages call it. False with a message
// naming it (and the line) when no doll can be read from it: NUL bytes, a `$` line with bad
// numbers, no cel line.
bool parse_config(std::span<const uint8_t> text, const std::string& name, Config& config,
                  std::string& error);

// Reads the configuration file at `path`; its messages call it `name`, or its path without one.
bool read_config_file(const std::string& path, Config& config, std::string& error,
                      const std::string& name = "");

// A file name as a configuration file may give one: the characters of DOS names and at most one
// dot, so that it names a file beside the configuration and nowhere else.
bool is_doll_file_name(const std::string& name);

// A file the configuration names, as messages call it: beside the configuration file.
std::string beside(const Config& config, const std::string& file);

// A name in the quotes of the messages about a doll.
std::string quoted(const std::string& name);

}  // namespace kiss
