#include "kolva/entry.h"

#include <cstdio>
#include <string>

#include "kolva/app.h"
#include "kolva/bank/colour_file_saves.h"
#include "kolva/child_programs.h"
#include "kolva/main_loop.h"
#include "kolva/settings/config_files.h"
#include "kolva/settings/settings_dirs.h"
#include "kolva/settings/state_file.h"
#include "machine/host/read_file.h"
#include "pc98/put_error.h"

namespace kolva {

namespace {

// Hands the command-line settings to the layers that keep the live copies.
void pass_options_down(App& app) {
    const Options& options = app.options;
    app.display.colors = options.colors;
    app.display.tick_timer.state.software_tick_divisor = options.software_tick_divisor;
    app.zet.program_name = options.program_name;
    app.zet.zet_debug = options.zet_debug;
}

// What follows the missing driver's message: how to give the machine one.
constexpr const char* no_driver_hint =
    "the machine has no palette driver: prepare it with `pc98 hue98 FILE' (FILE a KCF file, a "
    "picture or a doll's .cnf), or start with `pc98 edit FILE.kcf' or `pc98 edit DOLL.cnf'";

// Reports what ends the start-up, with a line of how to mend it when there is one, and keeps
// both for the desktop.
void refuse_start(App& app, const char* message, const char* hint = nullptr) {
    app.put_error("%s", message);
    app.start_failure = message;
    if (!hint) return;
    if (const char* name = app.options.program_name)
        std::fprintf(stderr, " %s: %s\n", name, hint);
    else
        std::fprintf(stderr, "%s\n", hint);
    app.start_failure += std::string("\n\n") + hint;
}

// The mouse driver must be there before anything is read; false when it is not.
bool check_mouse(App& app) {
    int16_t type = app.display.pointer_reset();
    if (app.options.debug_mode) app.machine.console_printf("mouse type = %d\n", type);
    if (type != pc98::mouse_type_buttons) {
        refuse_start(app, "Microsoft type mouse driver is not installed!");
        return false;
    }
    // Clears the text screen that lies over the graphics.
    app.machine.console_write("\x1b[2J");
    return true;
}

}  // namespace

int refuse_blocking_colour_file(int argc, const char* const* argv) {
    Options options;
    split_program_path(options, argc > 0 ? argv[0] : "");
    const int operand = first_operand(argc, argv);
    const char* name = operand < argc ? argv[operand] : options.color_file;
    const std::string kind = machine::special_file_kind(machine::DosFiles().host_path(name));
    if (kind.empty()) return 0;
    pc98::put_error(options.program_name, "``%s'' open error: it is %s!", name, kind.c_str());
    return startup_failure;
}

int run_kolva(App& app, int argc, const char* const* argv) {
    Options& options = app.options;
    if (!read_command_line(options, argc, argv)) return show_usage();
    pass_options_down(app);
    edit_doll_on_screen(app);

    if (!options.skip_setup && !check_mouse(app)) return startup_failure;

    choose_settings_dirs(app.machine, options);
    remove_stale_state_files(app.machine, options);
    clear_interrupted_saves(app.palette_io(), options.color_file);
    read_config_files(app.machine, options, app.settings);
    read_state_file(app.machine, options, app.settings);

    app.palette.resident = app.palette.find_resident_palette();
    if (app.palette.resident.is_null()) {
        refuse_start(app, "Resident palette not found!", no_driver_hint);
        zet::remove_backing_file(app.zet);
        return startup_failure;
    }

    zet::ZetDisplay* display = zet::ZetOpen(app.zet, nullptr);
    app.file_list = app.machine.farmalloc(file_list_block_size);
    if (app.file_list.is_null()) {
        refuse_start(app, "More core!");
        zet::ZetClose(app.zet, display);
        zet::remove_backing_file(app.zet);
        return startup_failure;
    }

    int result = main_loop(app);

    if (!options.skip_setup) app.palette.apply_brightness();
    write_state_file(app.machine, options, app.settings);
    app.machine.farfree(app.file_list);
    app.file_list = {};
    zet::ZetClose(app.zet, display);
    zet::remove_backing_file(app.zet);
    return result;
}

}  // namespace kolva
