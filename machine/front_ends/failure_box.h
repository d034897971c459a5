// A start-up failure shown on the desktop as well: a program started from a menu or a file
// manager has no terminal, and what it writes on standard error reaches no one.
#pragma once

#include <string>

namespace machine {

// True when standard error is no terminal and the host has a display (DISPLAY or
// WAYLAND_DISPLAY), unless the machine is set to run without a window or from an input script
// (PC98_DISPLAY=none, PC98_INPUT): scripted runs and tests never wait on a box. Asked before a
// program changes that environment for itself.
bool failure_box_wanted();

// Shows `message` in an error box titled "PROGRAM cannot start" and returns once it is closed,
// or at once when no box can be shown (no window library, no display). The message on standard
// error stays the caller's.
void show_failure_box(const std::string& program, const std::string& message);

}  // namespace machine
