// pc98: the machine's own utility. It prepares the machine image that kolva and vintra run on.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kiss/notes.h"
#include "machine/dos/child_process.h"
#include "machine/dos/console.h"
#include "machine/front_ends/failure_box.h"
#include "machine/front_ends/front_end.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"
#include "tools/archive.h"
#include "tools/commands.h"
#include "tools/doll.h"
#include "tools/edit_plan.h"
#include "tools/file_palette.h"
#include "tools/picture.h"
#include "tools/read_picture.h"

namespace {

constexpr const char* usage_text =
    "usage: pc98 COMMAND [ARGUMENTS]\n"
    "  hue98 [-b PERCENT] [FILE]  install or update the resident palette driver; the palette\n"
    "                             comes from FILE (KCF, MAG or PNG) or the palette registers\n"
    "  hue98 [-b PERCENT] [-s SET] [-k KCF] DOLL.cnf\n"
    "                             the same with the palette of a KiSS doll's set\n"
    "  load PICTURE               put a PNG or MAG picture (up to 256 colours) on the screen\n"
    "  load [-q] [-s SET] [-k KCF] DOLL.cnf\n"
    "                             put a set (0 to 9, default 0) of a KiSS doll on the screen;\n"
    "                             -q keeps its warnings for `pc98 info' and the editor\n"
    "  edit [-s SET] [-k KCF] DOLL.cnf [-- KOLVA-OPTIONS]\n"
    "                             install the driver with the set's palette, put the set on the\n"
    "                             screen and edit the palette file KCF with kolva in the doll's\n"
    "                             folder; the keys 0 to 9 there switch the set\n"
    "  edit [-s SET] [-k KCF] DOLL.lzh [-- KOLVA-OPTIONS]\n"
    "                             the same with a doll's LZH archive, unpacked once into the\n"
    "                             folder DOLL beside it\n"
    "  edit FILE.kcf [-- KOLVA-OPTIONS]\n"
    "                             edit a colour file over the doll beside it that shows it,\n"
    "                             or else over a chart of its palettes\n"
    "  snap FILE.png              write the screen as a PNG\n"
    "  show                       show the screen in a window until it is closed\n"
    "  info                       the image's path, DOS memory and the palette driver\n"
    "  reset                      make the machine new\n"
    "  --version                  the version of pc98\n"
    "  --help, -h                 this text\n";

int usage() {
    std::fputs(usage_text, stderr);
    return 2;
}

int help() {
    std::fputs(usage_text, stdout);
    return 0;
}

int version() {
    std::printf("pc98 %s\n", PC98_VERSION);
    return 0;
}

// Whether the failures of a command that starts the editor are shown on the desktop as well.
bool failures_in_box = false;
constexpr const char* editor_start_command = "edit";

// The message on standard error; the box shows `plain` where it is given.
int fail(const std::string& message, const std::string& plain = "") {
    machine::print_escaped(stderr, "pc98: %s\n", message.c_str());
    if (failures_in_box) machine::show_failure_box("pc98 edit", plain.empty() ? message : plain);
    return 1;
}

// A refusal that leaves the machine as it was; the box shows the warnings that led to it
// below the message.
int refuse(const std::string& message, const kiss::Notes& notes = {}) {
    const std::string reasons =
        notes.kept().empty() ? "" : "\n\n" + machine::box_list(notes.kept(), notes.dropped());
    return fail(message + "; the machine is unchanged", message + reasons);
}

int fail_file(const std::string& path, const std::string& why, const kiss::Notes& notes = {}) {
    return refuse("`" + path + "' " + why, notes);
}

void print_notes(const kiss::Notes& notes) {
    for (const std::string& note : notes.lines())
        machine::print_escaped(stderr, "pc98: %s\n", note.c_str());
}

// The machine image the way boot() finds it, for `info`.
std::string image_path() {
    if (const char* path = std::getenv("PC98_MACHINE"); path && *path) return path;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/pc98/machine.img";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/pc98/machine.img";
}

// The tool takes no input: a command that changes the machine would otherwise get a window
// when a display exists, or follow an input script meant for the editor.
void boot_without_input() {
    setenv("PC98_DISPLAY", "none", 1);
    unsetenv("PC98_INPUT");
}

// A number argument from `low` to `high`; false with the message printed when it is none.
bool number_option(const char* text, const char* what, long low, long high, int& value) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end || n < low || n > high) {
        fail(std::string(what) + " `" + text + "' is not " + std::to_string(low) + " to " +
             std::to_string(high));
        return false;
    }
    value = int(n);
    return true;
}

// Draws the doll's set, printing the notes of what was left out (only those of a refusal when
// `quiet`: the record keeps the others, naming the files as the editor's set keys name them);
// the message says that the machine is unchanged when it cannot be drawn.
bool draw_doll(const std::string& path, const tools::DollChoice& choice, tools::DrawnDoll& doll,
               bool quiet = false) {
    kiss::Notes notes;
    std::string error;
    const bool drawn =
        tools::draw_doll(path, choice, doll, notes, error,
                         quiet ? tools::DollNames::in_folder : tools::DollNames::paths);
    if (!drawn || !quiet) print_notes(notes);
    if (!drawn) refuse(error, notes);
    return drawn;
}

// The options of the commands that take a doll: -s SET and -k KCF, -b PERCENT where
// `brightness` is given and -q where `quiet` is. Returns 0 when they are sound, else the
// command's exit status.
int parse_options(int argc, char** argv, int* brightness, tools::DollChoice& choice, bool& chosen,
                  std::optional<std::string>& file, bool* quiet = nullptr) {
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "-q" && quiet) {
            *quiet = true;
        } else if (option == "-b" && brightness) {
            if (++i == argc) return usage();
            // Above 100 the levels would pass 15, which the palette cannot show.
            if (!number_option(argv[i], "brightness", 0, 100, *brightness)) return 1;
        } else if (option == "-s" || option == "-k") {
            if (++i == argc) return usage();
            chosen = true;
            if (option == "-s" && !number_option(argv[i], "set", 0, 9, choice.set)) return 1;
            if (option == "-k" &&
                !number_option(argv[i], "palette file number", 0, 9999, choice.palette_file))
                return 1;
        } else if (option[0] == '-' || file) {
            return usage();
        } else {
            file = option;
        }
    }
    if (chosen && !(file && tools::is_doll_path(*file)))
        return fail("-s and -k choose a set and palette file of a doll's .cnf file");
    return 0;
}

int run_hue98(int argc, char** argv) {
    int brightness = 100;
    tools::DollChoice choice;
    bool chosen = false;
    std::optional<std::string> file;
    if (const int status = parse_options(argc, argv, &brightness, choice, chosen, file))
        return status;
    std::optional<tools::FilePalette> palette;
    if (file && tools::is_doll_path(*file)) {
        tools::DrawnDoll doll;
        if (!draw_doll(*file, choice, doll)) return 1;
        palette = tools::picture_palette(doll.picture);
    } else if (file) {
        std::string error;
        palette.emplace();
        if (!tools::read_file_palette(*file, *palette, error)) return fail_file(*file, error);
    }
    boot_without_input();
    machine::Boot booted = machine::boot("pc98", true);
    if (booted.status) return booted.status;
    std::string error;
    if (!tools::install_driver(*booted.machine, uint8_t(brightness), palette, error)) {
        fail(error);
        return machine::shutdown(std::move(booted.machine), 1);
    }
    return machine::shutdown(std::move(booted.machine), 0);
}

int run_load(int argc, char** argv) {
    tools::DollChoice choice;
    bool chosen = false, quiet = false;
    std::optional<std::string> file;
    if (const int status = parse_options(argc, argv, nullptr, choice, chosen, file, &quiet))
        return status;
    if (!file) return usage();
    const std::string& path = *file;
    tools::Picture picture;
    machine::ScreenShows shows;
    shows.kind = machine::ScreenShows::Kind::picture;
    shows.path = tools::record_path(path);
    std::string error;
    if (tools::is_doll_path(path)) {
        tools::DrawnDoll doll;
        if (!draw_doll(path, choice, doll, quiet)) return 1;
        picture = std::move(doll.picture);
        shows = std::move(doll.shows);
    } else if (!tools::read_picture(path, picture, error)) {
        return fail_file(path, error);
    }
    boot_without_input();
    machine::Boot booted = machine::boot("pc98", true);
    if (booted.status) return booted.status;
    if (!tools::load_picture(*booted.machine, picture, error)) {
        fail(error);
        return machine::shutdown(std::move(booted.machine), 1);
    }
    booted.machine->state().screen_shows = std::move(shows);
    return machine::shutdown(std::move(booted.machine), 0);
}

// The variable's value, or none when it is unset.
std::optional<std::string> saved_variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

void restore_variable(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

// The warnings of what is drawn, in one box before the editor opens.
void show_warnings(const machine::ScreenShows& shows) {
    const machine::ScreenWarnings& warnings = shows.warnings;
    if (!failures_in_box || (warnings.lines.empty() && warnings.more == 0)) return;
    const std::string name = std::filesystem::path(shows.path).filename().string();
    const std::string what = shows.kind == machine::ScreenShows::Kind::doll
                                 ? "Set " + std::to_string(shows.set) + " of " + name
                                 : "The chart of " + name;
    machine::show_warning_box("pc98 edit: warnings about " + name,
                              what + " is drawn, with these warnings:\n\n" +
                                  machine::box_list(warnings.lines, warnings.more));
}

int run_edit(int argc, char** argv) {
    int options_end = 2;
    while (options_end < argc && std::strcmp(argv[options_end], "--") != 0) ++options_end;
    // A doll's archive stands for the configuration it unpacks to.
    std::string unpacked, archive_error;
    if (!tools::open_archive_argument(options_end, argv, unpacked, archive_error))
        return fail(archive_error);
    tools::DollChoice choice;
    bool chosen = false;
    std::optional<std::string> file;
    if (const int status = parse_options(options_end, argv, nullptr, choice, chosen, file))
        return status;
    if (!file) return usage();
    const bool doll = tools::is_doll_path(*file);
    if (!doll && !tools::is_palette_file_path(*file))
        return fail("edit takes a doll's .cnf file or a .kcf colour file");
    const std::string kolva = machine::companion_program("kolva");
    if (kolva.empty()) return fail("kolva is not installed; the machine is unchanged");
    tools::EditPlan plan;
    kiss::Notes notes;
    std::string error;
    const bool planned = doll ? tools::plan_doll_edit(*file, choice, plan, notes, error)
                              : tools::plan_colour_file_edit(*file, plan, notes, error);
    print_notes(notes);
    if (!planned) return refuse(error, notes);
    show_warnings(plan.shows);
    // kolva opens the palette file by its name in its folder, never as an option.
    if (plan.kcf.starts_with('-')) plan.kcf = "./" + plan.kcf;

    // kolva gets the environment pc98 was started with; pc98 itself draws without a window.
    const char* editor_variables[] = {"PC98_DISPLAY", "PC98_INPUT", "PC98_SNAPSHOT"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : editor_variables) saved.push_back(saved_variable(name));
    boot_without_input();
    unsetenv("PC98_SNAPSHOT");
    machine::Boot booted = machine::boot("pc98", true);
    for (std::size_t i = 0; i < saved.size(); ++i) restore_variable(editor_variables[i], saved[i]);
    // kolva runs in the file's folder: a script or snapshot named from here stays where it is.
    for (const char* name : {"PC98_INPUT", "PC98_SNAPSHOT"})
        if (const char* path = std::getenv(name); path && *path && *path != '/')
            setenv(name, std::filesystem::absolute(path).c_str(), 1);
    if (booted.status) {
        if (failures_in_box) machine::show_failure_box("pc98 edit", booted.error);
        return booted.status;
    }
    machine::Machine& machine = *booted.machine;
    if (!tools::install_driver(machine, 100, plan.palette, error) ||
        !tools::load_picture(machine, plan.picture, error)) {
        fail(error);
        return 1;  // the image is not written back: the machine stays as it was
    }
    machine.state().screen_shows = plan.shows;

    std::vector<std::string> arguments{kolva};
    arguments.insert(arguments.end(), argv + std::min(options_end + 1, argc), argv + argc);
    arguments.push_back(plan.kcf);
    // kolva finds its doll in the record of what the screen shows.
    const int status = machine.run_program(arguments, plan.folder.string());
    if (status == 127) fail("`" + kolva + "' could not be started");
    return machine::shutdown(std::move(booted.machine), status);
}

int run_snap(const std::string& path) {
    machine::Boot booted = machine::boot("pc98", false);
    if (booted.status) return booted.status;
    std::string error;
    const bool written = booted.machine->write_snapshot(path, error);
    if (!written) fail(error);
    return machine::shutdown(std::move(booted.machine), written ? 0 : 1);
}

int run_show() {
    const char* display = std::getenv("PC98_DISPLAY");
    if (display && std::strcmp(display, "sdl") != 0)
        return fail(std::string("show needs a window, but PC98_DISPLAY is `") + display + "'");
    machine::Boot booted = machine::boot("pc98", false);
    if (booted.status) return booted.status;
    // A program that only reads the machine boots without a window; show brings its own.
    machine::FrontEndOptions options;
    const char* scale = std::getenv("PC98_SCALE");  // boot() has checked it
    if (scale && *scale) options.scale = std::atoi(scale);
    std::string error;
    auto window = machine::make_front_end("sdl", options, error);
    if (!window) {
        fail(error);
        return machine::shutdown(std::move(booted.machine), 1);
    }
    booted.machine->set_front_end(std::move(window));
    while (booted.machine->getch() != machine::key_escape) {
    }
    return machine::shutdown(std::move(booted.machine), 0);
}

int run_info() {
    machine::Boot booted = machine::boot("pc98", false);
    if (booted.status) return booted.status;
    // A missing image boots as a new machine; saying so shows up a mistyped PC98_MACHINE.
    std::string shown = image_path();
    std::error_code ec;
    if (!std::filesystem::exists(shown, ec)) shown += " (none yet: a new machine)";
    tools::print_info(*booted.machine, shown, stdout);
    return machine::shutdown(std::move(booted.machine), 0);
}

int run_reset() {
    // A damaged image cannot be booted; boot_new keeps it aside and starts the machine new.
    boot_without_input();
    machine::Boot booted = machine::boot_new("pc98");
    if (booted.status) return booted.status;
    // boot() has checked the form of PC98_MEMORY_KB; a size too small for the program ends the
    // run without writing the image back, so it stays as it was.
    const char* memory = std::getenv("PC98_MEMORY_KB");
    std::string error;
    if (!tools::reset_machine(*booted.machine, memory && *memory ? std::atoi(memory) : 640, error))
        return fail(error);
    return machine::shutdown(std::move(booted.machine), 0);
}

int run_command(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    // Decided before a command sets the machine's display for its own boots.
    failures_in_box = command == editor_start_command && machine::failure_box_wanted();
    if ((command == "--help" || command == "-h") && argc == 2) return help();
    if (command == "--version" && argc == 2) return version();
    if (command == "hue98") return run_hue98(argc, argv);
    if (command == "load") return run_load(argc, argv);
    if (command == editor_start_command) return run_edit(argc, argv);
    if (command == "snap" && argc == 3) return run_snap(argv[2]);
    if (command == "show" && argc == 2) return run_show();
    if (command == "info" && argc == 2) return run_info();
    if (command == "reset" && argc == 2) return run_reset();
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    // Every command writes a file; one that a file-size limit stops fails with its reason.
    std::signal(SIGXFSZ, SIG_IGN);
    return machine::end_standard_output("pc98", run_command(argc, argv));
}
