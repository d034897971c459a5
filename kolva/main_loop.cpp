#include "kolva/main_loop.h"

#include "kolva/app.h"

namespace kolva {

// Until the editor's loop is in place, a run ends as soon as it has started.
int main_loop(App&) {
    return 0;
}

}  // namespace kolva
