// The editor's main event loop.
#pragma once

namespace kolva {

struct App;

// Runs the editor until the user ends it; the result becomes the exit status.
int main_loop(App& app);

}  // namespace kolva
