// The warnings about what the screen shows, each given once a run: on the standard error stream
// and, on the desktop, in one box. The record of what the screen shows keeps them (machine::
// ScreenShows); those it holds when the editor starts were given by the program that drew it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "machine/host/screen_shows.h"

namespace kolva {

struct App;

class RunWarnings {
  public:
    explicit RunWarnings(const machine::ScreenWarnings& given) { take_new(given); }
    // The lines not given yet this run, counted as given from now on.
    std::vector<std::string> take_new(const machine::ScreenWarnings& warnings);

  private:
    std::set<std::string> given_;
};

// Gives the warnings of the record that this run has not given yet, after a child drew the
// screen without giving them itself.
void give_new_warnings(App& app);

}  // namespace kolva
