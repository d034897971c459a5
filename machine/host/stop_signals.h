// SIGTERM and SIGHUP (a closed terminal, a logout) for a program that changes the machine: they
// ask it to stop the way it stops when its user ends it, so that it still writes the machine
// back, instead of ending it where it stands with its DOS blocks in the image.
#pragma once

namespace machine {

// From here on SIGTERM and SIGHUP are noted instead of ending the program.
void catch_stop_signals();

// The first of them that arrived, or 0.
int stop_signal();

// A descriptor that becomes readable when one arrives, for a wait that must end then; -1 before
// catch_stop_signals().
int stop_signal_wakeup();

}  // namespace machine
