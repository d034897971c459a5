// Booting a program's machine from the environment, and its shutdown.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "machine/dos/console.h"
#include "machine/front_ends/front_end.h"
#include "machine/host/image_lock.h"
#include "machine/host/machine.h"
#include "machine/host/replace_file.h"
#include "machine/host/script.h"
#include "machine/host/stop_signals.h"

namespace machine {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string default_image_path() {
    // A relative state folder is no state folder: the image would follow the working directory.
    std::string state = environment("XDG_STATE_HOME");
    if (!state.empty() && state[0] == '/') return state + "/pc98/machine.img";
    std::string home = environment("HOME");
    if (home.empty()) return "";
    return home + "/.local/state/pc98/machine.img";
}

// An environment number within [low, high]; false when it is set to anything else.
bool environment_number(const char* name, int low, int high, int& value) {
    std::string text = environment(name);
    if (text.empty()) return true;
    int parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size() || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

Boot failed(const char* program, const std::string& message) {
    print_escaped(stderr, "%s: %s\n", program, message.c_str());
    return {nullptr, 1, message};
}

bool display_available() {
    return !environment("DISPLAY").empty() || !environment("WAYLAND_DISPLAY").empty();
}

bool has_front_end(const char* name) {
    for (const FrontEndEntry& entry : front_ends())
        if (std::strcmp(entry.name, name) == 0) return true;
    return false;
}

// A file in the image's place that is no image is kept aside, under the first free name of
// IMAGE.damaged, IMAGE.damaged.1, ...; what cannot be read, and anything but a regular file,
// is refused and left where it is. True when the place is free for a new image.
bool set_damaged_image_aside(const char* program, const std::string& image) {
    const std::string target = link_target(image);
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) {
        if (errno == ENOENT) return true;
        failed(program, "machine image " + image + " cannot be reached: " + std::strerror(errno));
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        const char* what = S_ISDIR(status.st_mode) ? "a folder" : "not a regular file";
        failed(program, "machine image " + image + " is " + what + "; it is left as it is");
        return false;
    }
    if (::access(target.c_str(), R_OK) != 0) {
        failed(program, "machine image " + image + " cannot be read: " + std::strerror(errno) +
                            "; it is left as it is");
        return false;
    }
    std::string error;
    if (Machine().load_image(target, error)) return true;
    constexpr int most_copies = 1000;
    for (int copy = 0; copy < most_copies; ++copy) {
        const std::string aside =
            target + ".damaged" + (copy == 0 ? std::string() : "." + std::to_string(copy));
        // Never over an earlier copy: the rename fails when the name is taken.
        if (::renameat2(AT_FDCWD, target.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
            print_escaped(stderr, "%s: %s; it was kept as %s\n", program, error.c_str(),
                          aside.c_str());
            return true;
        }
        if (errno != EEXIST) {
            failed(program, error + "; it cannot be moved aside: " + std::strerror(errno));
            return false;
        }
    }
    failed(program, error + "; it cannot be moved aside: too many damaged copies");
    return false;
}

// An image that can be read but may not be written: no write permission bit, or none for this
// user. Writing the machine back would put a writable file in its place. One that cannot be
// read is refused by its reading, with that reason.
bool read_only_image(const std::string& target) {
    struct stat status {};
    return ::stat(target.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(target.c_str(), R_OK) == 0 &&
           ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            ::access(target.c_str(), W_OK) != 0);
}

}  // namespace

// What boot() and boot_new() do alike: the machine from the environment, for a program that
// changes it under the image's lock. `fresh` starts a new machine instead of booting the image.
Boot boot_machine(const char* program, bool changes_machine, bool fresh, bool takes_input) {
    Config config;
    std::string image = environment("PC98_MACHINE");
    if (image.empty()) image = default_image_path();
    if (image.empty()) return failed(program, "no machine image: set PC98_MACHINE or HOME");
    if (!environment_number("PC98_MEMORY_KB", 16, 640, config.memory_kb))
        return failed(program, "PC98_MEMORY_KB must be a size in KB from 16 to 640");
    if (!environment_number("PC98_SCALE", 1, 16, config.scale))
        return failed(program, "PC98_SCALE must be a whole number from 1 to 16");
    config.snapshot = environment("PC98_SNAPSHOT");
    // A program that only reads the machine opens no window and takes no input.
    std::string display = changes_machine ? environment("PC98_DISPLAY") : "none";
    if (changes_machine) config.input_script = environment("PC98_INPUT");

    std::unique_ptr<ImageRight> right;
    if (changes_machine) {
        // A file-size limit is a write that fails with its reason, not the end of the program:
        // the write's new file is removed and the previous file stays whole.
        ::signal(SIGXFSZ, SIG_IGN);
        if (read_only_image(link_target(image)))
            return failed(program, "machine image " + image + " is read-only; it is left as it is");
        std::string error;
        right = ImageRight::take(program, image, error);
        if (!right) return failed(program, error);
        catch_stop_signals();
        remove_stale_image_files(image);
        if (fresh && !set_damaged_image_aside(program, image)) return {nullptr, 1};
        config.frees_held_blocks = right->took_lock();
    }

    std::unique_ptr<Machine> machine;
    std::string error;
    try {
        // PC98_MEMORY_KB sizes a new machine only; an image brings its own memory, and a
        // machine made new is sized by its maker.
        const bool image_exists = !fresh && std::filesystem::exists(image);
        if (image_exists || fresh) config.memory_kb = Config{}.memory_kb;
        config.image_follows = image_exists;
        machine = std::make_unique<Machine>(config);
        machine->program_name_ = program;
        if (image_exists && !machine->load_image(image, error)) throw std::runtime_error(error);
        if (right) right->saw_image();
        std::unique_ptr<FrontEnd> front_end;
        if (!display.empty()) {
            front_end = make_front_end(display, {config.scale}, error);
            if (!front_end) throw std::runtime_error(error);
        } else if (display_available() && has_front_end("sdl")) {
            front_end = make_front_end("sdl", {config.scale}, error);
        }
        // Said before the program starts, which then finds no mouse and ends.
        if (!front_end && display.empty() && takes_input && config.input_script.empty())
            print_escaped(stderr,
                          "%s: %s; to run without a display, set PC98_DISPLAY=none and PC98_INPUT "
                          "to an input script\n",
                          program, display_available() ? error.c_str() : "there is no display");
        if (front_end) machine->set_front_end(std::move(front_end));
    } catch (const std::exception& e) {
        return failed(program, e.what());
    }
    machine->image_path_ = image;
    machine->right_ = std::move(right);
    machine->writes_back_ = changes_machine;
    return {std::move(machine), 0};
}

Boot boot(const char* program, bool changes_machine, bool takes_input) {
    return boot_machine(program, changes_machine, false, takes_input);
}

Boot boot_new(const char* program) {
    return boot_machine(program, true, true, false);
}

int shutdown(std::unique_ptr<Machine> machine, int status) {
    if (!machine) return status;
    machine->end_program();
    const bool snap_failed = machine->script_ && machine->script_->snap_failed();
    if ((machine->snapshot_failed_ || snap_failed) && status == 0) status = 1;
    if (machine->writes_back_) {
        std::string error;
        if (!machine->save_image(machine->image_path_, error)) {
            print_escaped(stderr, "%s: %s\n", machine->program_name_.c_str(), error.c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace machine
