// A start-up failure shown on the desktop as well: a program started from a menu or a file
// manager has no terminal, and what it writes on standard error reaches no one. Other errors the
// user must act on go to a box of the same kind.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace machine {

// True when the host has a display (DISPLAY or WAYLAND_DISPLAY), unless the machine is set to
// run without a window or from an input script (PC98_DISPLAY=none, PC98_INPUT): scripted runs
// and tests never wait on a box. Asked before a program changes that environment for itself.
bool desktop_box_wanted();

// desktop_box_wanted, and standard error is no terminal.
bool failure_box_wanted();

// Shows `message` in an error box titled `title` and returns once it is closed, or at once when
// no box can be shown (no window library, no display). The message on standard error stays the
// caller's.
void show_error_box(const std::string& title, const std::string& message);

// show_error_box titled "PROGRAM cannot start".
void show_failure_box(const std::string& program, const std::string& message);

// The same box for warnings: what was left out, and the program goes on once it is closed.
void show_warning_box(const std::string& title, const std::string& message);

// The most lines of a list that a box shows.
inline constexpr std::size_t box_lines_at_most = 12;

// A list for a box: one line each, and when the list holds more than a box shows, or `more`
// lines were never listed, a last line "N more" that counts them.
std::string box_list(const std::vector<std::string>& lines, std::size_t more = 0);

}  // namespace machine
