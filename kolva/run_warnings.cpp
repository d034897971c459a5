/*
 * Filters the warnings recorded for the screen down to those new in this run, then writes them to
 * standard error and, with desktop boxes on, gathers them in one box. The record itself is only
 * read; the set of given lines grows with each call, so handing in the same record again yields
 * nothing.
 */
#include "kolva/run_warnings.h"

#include <filesystem>
#include <utility>

#include "kolva/app.h"
#include "machine/dos/console.h"
#include "machine/front_ends/failure_box.h"
#include "machine/host/state.h"

namespace kolva {

std::vector<std::string> RunWarnings::take_new(const machine::ScreenWarnings& warnings) {
    std::vector<std::string> fresh;
    // The insertion succeeds only for an unseen line, so repeats within one record drop out too
    // and the rest keep their order.
    for (const std::string& line : warnings.lines)
        if (given_.insert(line).second) fresh.push_back(line);
    return fresh;
}

void give_new_warnings(App& app) {
    const machine::ScreenShows& shows = std::as_const(app.machine).state().screen_shows;
    const std::vector<std::string> lines = app.warnings.take_new(shows.warnings);
    if (lines.empty()) return;
    const char* name = app.options.program_name;
    const std::string head = name ? " " + std::string(name) + ": " : std::string();
    for (const std::string& line : lines)
        machine::print_escaped(stderr, "%s%s\n", head.c_str(), line.c_str());
    const uint32_t more = shows.warnings.more;
    if (more) machine::print_escaped(stderr, "%s%u more warnings\n", head.c_str(), unsigned(more));
    if (!app.desktop_boxes) return;
    const std::string doll = std::filesystem::path(shows.path).filename().string();
    const std::string what =
        shows.set >= 0 ? "set " + std::to_string(shows.set) + " of " + doll : doll;
    machine::show_warning_box(
        "kolva: warnings about " + what,
        "The screen shows " + what + ", with these warnings:\n\n" + machine::box_list(lines, more));
}

}  // namespace kolva
