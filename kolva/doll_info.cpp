/*
 * Turns the machine's record of the screen into a DollInfo and matches the doll's palette files
 * with host files: doll_file_path leads from a `%` line to its file, and doll_file_of finds the
 * line of a file by trying each one through it.
 */
#include "kolva/doll_info.h"

#include <filesystem>

#include "kiss/config.h"
#include "machine/host/replace_file.h"

namespace kolva {

std::optional<DollInfo> doll_on_screen(const machine::ScreenShows& shows) {
    if (shows.kind != machine::ScreenShows::Kind::doll) return std::nullopt;
    DollInfo doll{shows.path, shows.set, 0, shows.palette_files};
    kiss::Config config;
    std::string error;
    // When the configuration cannot be read set_palettes stays empty, and palette_of_set then
    // gives 0 for any set.
    if (kiss::read_config_file(shows.path, config, error))
        for (const kiss::SetLine& set : config.sets) doll.set_palettes.push_back(set.palette);
    return doll;
}

int DollInfo::palette_of_set(int set_number) const {
    return set_number >= 0 && std::size_t(set_number) < set_palettes.size()
               ? set_palettes[std::size_t(set_number)]
               : 0;
}

std::string doll_file_path(machine::Machine& machine, const DollInfo& doll, int k) {
    if (k < 0 || std::size_t(k) >= doll.palette_files.size()) return {};
    const std::filesystem::path folder = std::filesystem::path(doll.config).parent_path();
    const std::string host =
        machine.host_path((folder / doll.palette_files[std::size_t(k)].name).string().c_str());
    // With an error code a failing file check counts as "no such file" instead of throwing.
    std::error_code error;
    if (host.empty() || !std::filesystem::is_regular_file(host, error)) return {};
    return machine::link_target(host);
}

int doll_file_of(machine::Machine& machine, const DollInfo& doll, const char* name) {
    const std::string host = machine.host_path(name);
    std::error_code error;
    if (host.empty() || !std::filesystem::exists(host, error)) return -1;
    const std::string target = machine::link_target(host);
    for (std::size_t k = 0; k < doll.palette_files.size(); ++k) {
        const std::string file = doll_file_path(machine, doll, int(k));
        // The files themselves are compared, not their names, so different spellings or links to
        // one file still match.
        if (!file.empty() && std::filesystem::equivalent(file, target, error)) return int(k);
    }
    return -1;
}

}  // namespace kolva
