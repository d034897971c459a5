#include "kolva/settings/settings_dirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "kolva/settings/state_file.h"

namespace kolva {

namespace {

// A base folder of the XDG rules: the variable when it holds an absolute path, else the
// fallback under the home folder; empty when there is no home folder either.
std::string xdg_base(const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable); value && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return {};
    return std::string(home) + "/" + fallback;
}

// Whether a new state file can be put in the folder of the state file's path.
bool folder_takes_state_file(machine::Machine& machine, const Options& options) {
    char path[state_read_path_size];
    if (!state_file_path(options, path, sizeof path)) return false;
    return machine.folder_takes_files(path);
}

// The folder and its missing parents, each private to the user as the XDG rules ask. A failure
// shows later, as the state file that cannot be opened.
void make_folders(const std::string& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
        if (slash == std::string::npos) return;
    }
}

}  // namespace

const char* const build_bin_dir = KOLVA_BUILD_BINDIR;

bool is_build_dir(const std::string& program_dir, const std::string& build_dir) {
    std::error_code error;
    return !program_dir.empty() && std::filesystem::equivalent(program_dir, build_dir, error);
}

void choose_settings_dirs(machine::Machine& machine, Options& options,
                          const std::string& build_dir) {
    options.state_dir.clear();
    options.user_config_dir.clear();
    options.program_dir_installed = !options.program_dir_named && !options.program_dir_too_long &&
                                    !is_build_dir(options.program_dir.data(), build_dir);
    if (options.program_dir_named ||
        (!options.program_dir_installed && folder_takes_state_file(machine, options)))
        return;
    const std::string state_home = xdg_base("XDG_STATE_HOME", ".local/state");
    if (state_home.empty()) return;
    options.state_dir = state_home + "/kolva";
    make_folders(options.state_dir);
    const std::string config_home = xdg_base("XDG_CONFIG_HOME", ".config");
    if (!config_home.empty()) options.user_config_dir = config_home + "/kolva";
}

}  // namespace kolva
