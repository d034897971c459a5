/*
 * Keeps the window positions and the file selector flags in a text file between runs. Reading and
 * writing share the same line patterns, paired by index with the members of Settings they fill, so
 * a written line is read back by the pattern that made it. One function chooses the path for
 * reading, writing and clearing up, and it depends on the folders set in the options beforehand.
 * Failures to read or write are reported here and not returned to the caller.
 */
#include "kolva/settings/state_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "kolva/settings/config_files.h"
#include "pc98/put_error.h"

namespace kolva {

namespace {

constexpr char state_file_name[] = "kolvastat";
// A new state file is this and what mkstemp makes of XXXXXX.
std::string state_temp_prefix() {
    // The dot sets these names apart from the state file's own name, which therefore cannot match
    // the prefix when stale files are looked for.
    return std::string(state_file_name) + ".";
}

// Row i belongs to row i of the member table below, so both must change together. When scanning,
// the final newline matches any white space or none, so a last line without one is still read.
constexpr const char* position_patterns[] = {"position %d, %d\n", "about.position %d, %d\n",
                                             "files.position %d, %d\n"};
constexpr ScreenPos Settings::*positions[] = {&Settings::main_pos, &Settings::about_pos,
                                              &Settings::files_pos};
constexpr const char* flag_patterns[] = {"files.sort %s\n", "files.lower %s\n", "files.stat %s\n",
                                         "files.mask %s\n"};
constexpr uint8_t Settings::*flags[] = {&Settings::files_sort, &Settings::files_lower,
                                        &Settings::files_stat, &Settings::files_mask};

// Brings a scanned int into the range of a position: 65535 becomes -1.
int16_t low_16_bits(int value) {
    return int16_t(uint16_t(unsigned(value) & 0xffff));
}

// A failure with its reason on the line below.
void report_error(const Options& options, const char* path, const char* what,
                  const std::string& reason) {
    pc98::put_error(options.program_name, "``%s'' %s\n%s", path, what, reason.c_str());
}

// Why no path to the state file could be made.
std::string no_path_reason(const Options& options) {
    // In this case state_file_path refuses the path whatever its length; otherwise the length is
    // taken as the cause.
    if (options.state_dir.empty() && options.program_dir_installed)
        return "kolva never writes the folder it is installed in";
    return std::strerror(ENAMETOOLONG);
}

}  // namespace

// A state folder, once chosen, takes the place of the program's folder. The buffer is filled even
// when the result is false, perhaps with a cut path, and the error messages rely on that.
bool state_file_path(const Options& options, char* buffer, std::size_t size) {
    if (!options.state_dir.empty()) {
        int length =
            std::snprintf(buffer, size, "%s/%s", options.state_dir.c_str(), state_file_name);
        return length >= 0 && std::size_t(length) < size;
    }
    int length = std::snprintf(buffer, size, "%s/%s", options.program_dir.data(), state_file_name);
    // With a size of 80, "/kolvastat" takes 10 characters and the zero one, which leaves 69 for
    // the folder.
    return !options.program_dir_too_long && !options.program_dir_installed && length >= 0 &&
           std::size_t(length) < size;
}

// The result tells whether the line held this key, not whether the flag changed: a word other than
// True or False also gives 1 and leaves the flag alone.
int read_state_flag(const char* line, const char* pattern, uint8_t* flag) {
    std::string word(std::strlen(line) + 1, '\0');  // room for any word of the line
    if (std::sscanf(line, pattern, word.data()) != 1) return 0;
    if (std::strcmp(word.c_str(), "True") == 0)
        *flag = 1;
    else if (std::strcmp(word.c_str(), "False") == 0)
        *flag = 0;
    return 1;
}

void write_state_flag(std::FILE* file, const char* pattern, uint8_t flag) {
    std::fprintf(file, pattern, flag ? "True" : "False");
}

// Only the two windows of fixed size are limited here; main_pos stays as it was read.
void clamp_window_positions(Settings& settings) {
    clamp_range(&settings.about_pos.x, about_width, 0, 640);
    clamp_range(&settings.about_pos.y, about_height, 0, 400);
    clamp_range(&settings.files_pos.x, files_width, 0, 640);
    clamp_range(&settings.files_pos.y, files_height, 0, 400);
}

void parse_state_line(Settings& settings, const char* line) {
    for (std::size_t i = 0; i < std::size(position_patterns); ++i) {
        ScreenPos& pos = settings.*positions[i];
        // Starting from the present values keeps what the line does not give: "position 100" sets
        // x to 100 and leaves y. A line with another key matches nothing and changes nothing.
        int x = pos.x, y = pos.y;
        int count = std::sscanf(line, position_patterns[i], &x, &y);
        if (count >= 1) pos.x = low_16_bits(x);
        if (count >= 2) pos.y = low_16_bits(y);
    }
    for (std::size_t i = 0; i < std::size(flag_patterns); ++i)
        read_state_flag(line, flag_patterns[i], &(settings.*flags[i]));
}

void read_state_file(machine::Machine& machine, const Options& options, Settings& settings) {
    char path[state_read_path_size];
    if (!state_file_path(options, path, sizeof path)) {
        report_error(options, path, "open error!", no_path_reason(options));
        return;
    }
    std::FILE* file = machine.fopen(path, "r");
    if (!file) {
        // The reason is taken at once, before another library call can change errno.
        report_error(options, path, "open error!", std::strerror(errno));
        return;
    }
    char line[line_buffer_size];
    while (std::fgets(line, sizeof line, file)) parse_state_line(settings, line);
    // Done once after the last line, so the limits hold whatever the order or number of position
    // lines.
    clamp_window_positions(settings);
    std::fclose(file);
}

void write_state_file(machine::Machine& machine, const Options& options, const Settings& settings) {
    // A path in program_dir must fit 80 characters; the user's state folder may lie deeper.
    char path[state_read_path_size];
    const std::size_t fits = options.state_dir.empty() ? path_buffer_size : sizeof path;
    if (!state_file_path(options, path, fits)) {
        report_error(options, path, "open error!", no_path_reason(options));
        return;
    }
    auto write = [&](std::FILE* file) {
        for (std::size_t i = 0; i < std::size(position_patterns); ++i) {
            const ScreenPos& pos = settings.*positions[i];
            std::fprintf(file, position_patterns[i], pos.x, pos.y);
        }
        for (std::size_t i = 0; i < std::size(flag_patterns); ++i)
            write_state_flag(file, flag_patterns[i], settings.*flags[i]);
        // The stream's error flag stays set after a failed write, so one test here covers all the
        // lines above.
        return std::ferror(file) == 0;
    };
    // A new file beside the old one replaces it only once all the lines were written: a full
    // disk or a size limit leaves the previous state file whole.
    std::string why;
    // The name pattern comes from the same prefix that remove_stale_state_files looks for, so a
    // temporary file left by an interrupted run can be found later.
    switch (machine.replace(path, state_temp_prefix() + "XXXXXX", write, why)) {
        case machine::Replaced::yes:
            break;
        case machine::Replaced::not_created:
            report_error(options, path, "open error!", why);
            break;
        case machine::Replaced::not_written:
        case machine::Replaced::changed:
            report_error(options, path, "write error!", why);
            break;
    }
}

void remove_stale_state_files(machine::Machine& machine, const Options& options) {
    char path[state_read_path_size];
    // No path means nothing to clear up; unlike the reader and the writer, this says nothing about
    // it.
    if (!state_file_path(options, path, sizeof path)) return;
    const std::string host = machine.host_path(path);
    if (host.empty()) return;
    // When the state file is a link, the folder searched is that of the file it leads to, which
    // may differ from the link's own.
    const std::filesystem::path target = machine::link_target(host);
    machine::remove_stale_files(target.parent_path().string(), state_temp_prefix());
}

}  // namespace kolva
