#include "tools/doll.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "kiss/config.h"
#include "kiss/doll_cels.h"
#include "kiss/doll_palette.h"
#include "kiss/files.h"

namespace tools {
namespace {

// The set's palette from the chosen palette file, found in the folder as `found`; the message
// names the file and its `%` line.
bool read_palette(const kiss::Config& config, const DollChoice& choice, kiss::Folder& folder,
                  machine::Palette16& palette, std::filesystem::path& found, std::string& error) {
    const kiss::PaletteFileLine& kcf = config.palette_files[std::size_t(choice.palette_file)];
    std::vector<uint8_t> bytes;
    std::string why;
    if (!folder.find(kcf.file, found, why) ||
        !kiss::read_bytes(found, kiss::max_palette_file_size, bytes, why) ||
        !kiss::doll_palette(bytes, config.sets[std::size_t(choice.set)].palette, palette, why)) {
        error = kiss::quoted(config.name) + " line " + std::to_string(kcf.line) +
                ": palette file " + kiss::quoted(kiss::beside(config, kcf.file)) + " " + why;
        return false;
    }
    return true;
}

bool compose_doll(const std::string& path, const DollChoice& choice, Picture& screen,
                  kiss::Notes& notes, std::string* palette_file, std::string& error) {
    kiss::Config config;
    if (!kiss::read_config_file(path, config, error)) return false;
    notes = config.warnings;
    if (!kiss::check_choice(config, choice, error)) return false;
    kiss::Folder folder(std::filesystem::path(path).parent_path());
    machine::Palette16 palette{};
    std::filesystem::path found;
    if (!read_palette(config, choice, folder, palette, found, error)) return false;
    const kiss::DollCels cels = kiss::load_cels(config, folder);
    Picture composed;
    if (!kiss::compose(config, choice, cels.by_line, composed, notes, error)) return false;
    composed.palette = palette;
    screen = std::move(composed);
    if (palette_file) *palette_file = found.filename().string();
    return true;
}

}  // namespace

bool is_doll_path(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return tail == ".cnf";
}

bool draw_doll(const std::string& path, const DollChoice& choice, Picture& screen,
               std::vector<std::string>& notes, std::string& error, std::string* palette_file) {
    kiss::Notes doll_notes;
    bool drawn = false;
    try {
        drawn = compose_doll(path, choice, screen, doll_notes, palette_file, error);
    } catch (const std::bad_alloc&) {
        error = kiss::quoted(path) + ": there is not enough memory to draw the doll";
    }
    const std::vector<std::string> lines = doll_notes.lines();
    notes.insert(notes.end(), lines.begin(), lines.end());
    return drawn;
}

}  // namespace tools
