// kolva: boots the machine, runs the editor on it and writes the machine back.
#include <utility>

#include "kolva/app.h"
#include "kolva/entry.h"
#include "machine/machine.h"

int main(int argc, char** argv) {
    machine::Boot boot = machine::boot("kolva", true);
    if (!boot.machine) return boot.status;
    int status;
    {
        kolva::App app(*boot.machine);
        status = kolva::run_kolva(app, argc, argv);
    }
    return machine::shutdown(std::move(boot.machine), status);
}
