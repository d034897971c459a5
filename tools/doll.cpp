/*
 * Turns a KiSS configuration and a chosen set into a whole-screen picture together with the record
 * of what the screen then shows. Both draw_doll forms lead to compose_doll, which reads the
 * configuration, checks the choice, loads palettes and cels from the configuration's folder and
 * composes them. One Notes object gathers warnings along the way; they enter the record last, when
 * composing can add no more.
 */
#include "tools/doll.h"

#include <algorithm>
#include <filesystem>
#include <new>

#include "kiss/config.h"
#include "kiss/doll_cels.h"
#include "kiss/doll_palette.h"
#include "kiss/files.h"

namespace tools {

bool has_extension(const std::string& path, const char* extension) {
    // The size test must come first: for a path of three characters size() - 4 would wrap round
    // and substr would throw.
    return path.size() >= 4 && kiss::folded(path.substr(path.size() - 4)) == extension;
}

namespace {

bool compose_doll(const std::string& path, const DollChoice& choice, DollNames names,
                  DrawnDoll& doll, kiss::Notes& notes, std::string& error) {
    kiss::Config config;
    const std::string name =
        names == DollNames::in_folder ? std::filesystem::path(path).filename().string() : path;
    if (!kiss::read_config_file(path, config, error, name)) return false;
    // Replaces what the caller's notes held. Later refusals therefore still hand back the
    // configuration's warnings, while an unreadable configuration leaves the notes as they were.
    notes = config.warnings;
    if (!kiss::check_choice(config, choice, error)) return false;
    kiss::Folder folder(std::filesystem::path(path).parent_path());
    const std::vector<kiss::LoadedPaletteFile> palette_files =
        kiss::load_palette_files(config, folder);
    if (!kiss::check_palette_files(config, choice, palette_files, error)) return false;
    const kiss::DollCels cels = kiss::load_cels(config, folder);
    kiss::ComposedSet composed;
    if (!kiss::compose(config, choice, {cels.by_line, palette_files}, composed, notes, error))
        return false;
    DrawnDoll result;
    result.picture = std::move(composed.picture);
    result.shows.kind = machine::ScreenShows::Kind::doll;
    result.shows.path = record_path(path);
    result.shows.set = int16_t(choice.set);
    // composed.places runs parallel to config.palette_files, so one index serves both.
    for (std::size_t k = 0; k < config.palette_files.size(); ++k)
        result.shows.palette_files.push_back({config.palette_files[k].file,
                                              uint16_t(composed.places[k].first),
                                              uint16_t(composed.places[k].count)});
    // The index is not tested here; it relies on the checks of the choice above.
    result.edited_file = palette_files[std::size_t(choice.palette_file)].found.filename().string();
    // The caller's doll is assigned only here, so a refusal or an exception before this leaves it
    // untouched.
    doll = std::move(result);
    return true;
}

}  // namespace

bool is_doll_path(const std::string& path) {
    return has_extension(path, ".cnf");
}

bool is_palette_file_path(const std::string& path) {
    return has_extension(path, ".kcf");
}

bool draw_doll(const std::string& path, const DollChoice& choice, DrawnDoll& doll,
               kiss::Notes& notes, std::string& error, DollNames names) {
    bool drawn = false;
    try {
        drawn = compose_doll(path, choice, names, doll, notes, error);
    } catch (const std::bad_alloc&) {
        error = kiss::quoted(names == DollNames::in_folder
                                 ? std::filesystem::path(path).filename().string()
                                 : path) +
                ": there is not enough memory to draw the doll";
    }
    if (drawn) doll.shows.warnings = recorded_warnings(notes);
    return drawn;
}

bool draw_doll(const std::string& path, const DollChoice& choice, DrawnDoll& doll,
               std::vector<std::string>& notes, std::string& error) {
    kiss::Notes doll_notes;
    // Drawing replaces the notes it is given, so it gets its own; their lines are then appended,
    // after a failure too.
    const bool drawn = draw_doll(path, choice, doll, doll_notes, error);
    const std::vector<std::string> lines = doll_notes.lines();
    notes.insert(notes.end(), lines.begin(), lines.end());
    return drawn;
}

machine::ScreenWarnings recorded_warnings(const kiss::Notes& notes) {
    machine::ScreenWarnings warnings;
    const std::size_t kept = std::min(notes.kept().size(), machine::ScreenWarnings::lines_limit);
    for (std::size_t i = 0; i < kept; ++i) {
        std::string line = notes.kept()[i];
        std::replace(line.begin(), line.end(), '\0', '?');
        // The three dots count towards the bound: were it 100, a longer line would keep 97 bytes.
        if (line.size() > machine::ScreenWarnings::line_limit)
            line = line.substr(0, machine::ScreenWarnings::line_limit - 3) + "...";
        warnings.lines.push_back(std::move(line));
    }
    // With 12 kept notes, 5 dropped and a limit of 8 lines, this gives 4 + 5 = 9.
    warnings.more = uint32_t(notes.kept().size() - kept + notes.dropped());
    return warnings;
}

}  // namespace tools
