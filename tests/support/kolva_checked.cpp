// kolva as the program runs it, with the drawing bracket checked: a run that touched the planes
// while the cursor was shown, or drew solid with the GRCG off, ends with status 99.
#include <cstdio>
#include <utility>

#include "kolva/app.h"
#include "kolva/entry.h"
#include "machine/host/machine.h"

constexpr int bracket_broken_status = 99;

int main(int argc, char** argv) {
    machine::Boot boot = machine::boot("kolva", true, true);
    if (!boot.machine) return boot.status;
    int status;
    try {
        kolva::App app(*boot.machine);
        status = kolva::run_kolva(app, argc, argv);
    } catch (const machine::ScriptEnded& ended) {
        return ended.status;
    }
    if (uint32_t violations = boot.machine->bracket_violations()) {
        std::fprintf(stderr, "drawing bracket violations: %u\n", violations);
        status = bracket_broken_status;
    }
    return machine::shutdown(std::move(boot.machine), status);
}
