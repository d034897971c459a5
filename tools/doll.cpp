#include "tools/doll.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "kcf/entry.h"
#include "kcf/identify.h"
#include "kiss/cel.h"
#include "kiss/config.h"
#include "kiss/files.h"
#include "machine/host/machine.h"

namespace tools {
namespace {

constexpr std::size_t max_kcf_size = 1u << 20;

std::string quoted(const std::string& s) {
    return "`" + s + "'";
}

// Palette `number` of a KCF file, or its first when it holds fewer.
bool read_kcf_palette(const std::string& path, int number, machine::Palette16& palette,
                      std::string& error) {
    std::vector<uint8_t> bytes;
    if (!kiss::read_bytes(path, max_kcf_size, bytes, error)) return false;
    // The doll loader takes any number of palettes from a file without a header.
    constexpr uint16_t headerless_limit = 0xffff;
    const kcf::Identity identity = kcf::identify(bytes, headerless_limit);
    kcf::KcfFormat format = kcf::old_layout;
    std::size_t header = 0;
    if (identity.kind == kcf::FileKind::kissgs) {
        const std::optional<kcf::KcfFormat>& parsed = identity.format;
        if (!parsed || (parsed->bits != 12 && parsed->bits != 24) ||
            (parsed->colors != 16 && parsed->colors != 256) || parsed->palettes == 0 ||
            bytes.size() <
                kcf::header_size + std::size_t(parsed->palettes) * parsed->record_size()) {
            error = quoted(path) +
                    " is no KCF palette file (a KiSS header that is damaged or not a palette's)";
            return false;
        }
        format = *parsed;
        header = kcf::header_size;
    } else {
        // The old layout: no header, 16 colours of 12 bits a palette; a tail that is no whole
        // palette is not read.
        format.palettes = kcf::headerless_palettes(headerless_limit, bytes.size());
        if (format.palettes == 0) {
            error = quoted(path) + " is no KCF palette file (shorter than one palette)";
            return false;
        }
    }
    const int chosen = number < format.palettes ? number : 0;
    const uint8_t* entry = bytes.data() + header + std::size_t(chosen) * format.record_size();
    const uint32_t size = kcf::entry_bytes(format.bits);
    for (int i = 0; i < 16; ++i, entry += size) {
        // The palette takes 4-bit levels; the marks of a 12-bit green byte are not a level.
        const machine::PaletteEntry c = kcf::decode_entry(entry, format.bits);
        palette[i] = {uint8_t(c.green & 15), c.red, c.blue};
    }
    return true;
}

struct ShownCel {
    const kiss::CelLine* line;
    kiss::Cel cel;
};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom lie outside
};

// Where an object's origin goes so that its cels lie on the playfield: moved back just inside
// an edge it runs past, and to the top-left edge when it is larger than the playfield.
int kept_inside(int origin, int low, int high, int field) {
    const int moved = std::clamp(low, 0, std::max(0, field - (high - low)));
    return origin + moved - low;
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
               std::vector<std::string>& notes, std::string& error) {
    kiss::Config config;
    if (!kiss::read_config_file(path, config, error)) return false;
    notes.insert(notes.end(), config.warnings.begin(), config.warnings.end());
    if (choice.set >= int(config.sets.size())) {
        error = quoted(path) + " has no set " + std::to_string(choice.set) +
                (config.sets.empty()
                     ? ": it has no set line ($)"
                     : ": its $ lines define sets 0 to " + std::to_string(config.sets.size() - 1));
        return false;
    }
    const kiss::SetLine& set = config.sets[std::size_t(choice.set)];
    const int palette_files = int(config.palette_files.size());
    if (choice.palette_file >= palette_files) {
        error = quoted(path) + " has no palette file " + std::to_string(choice.palette_file) +
                (palette_files == 0 ? ": it has no % line"
                                    : ": its % lines list " + std::to_string(palette_files));
        return false;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const std::string& kcf_name = config.palette_files[std::size_t(choice.palette_file)];
    if (!kiss::is_doll_file_name(kcf_name)) {
        error = quoted(path) + ": palette file " + quoted(kcf_name) + " is no file name of a doll";
        return false;
    }
    machine::Palette16 palette{};
    if (!read_kcf_palette(kiss::find_file(folder, kcf_name).string(), set.palette, palette, error))
        return false;

    std::vector<ShownCel> shown;
    std::set<int> unplaced;
    auto note_cel = [&](const kiss::CelLine& line, const std::string& what) {
        notes.push_back(what + " (" + quoted(path) + " line " + std::to_string(line.line) +
                        "); the cel is left out");
    };
    for (const kiss::CelLine& line : config.cels) {
        if (!line.shown_in(choice.set)) continue;
        if (line.object >= int(set.positions.size())) {
            if (unplaced.insert(line.object).second)
                notes.push_back(quoted(path) + " line " + std::to_string(set.line) + ": set " +
                                std::to_string(choice.set) + " gives no position for object " +
                                std::to_string(line.object) + "; it is not drawn");
            continue;
        }
        if (!set.positions[std::size_t(line.object)]) continue;
        if (!kiss::is_doll_file_name(line.file)) {
            note_cel(line, quoted(line.file) + " is no file name of a doll");
            continue;
        }
        ShownCel cel{&line, {}};
        std::string why;
        if (!kiss::read_cel_file(kiss::find_file(folder, line.file).string(), cel.cel, why)) {
            note_cel(line, why);
            continue;
        }
        if (std::any_of(cel.cel.pixels.begin(), cel.cel.pixels.end(),
                        [](uint8_t p) { return p > 15; })) {
            note_cel(line, quoted(line.file) +
                               " has 8-bit pixels above 15, which a 16-colour screen cannot show");
            continue;
        }
        shown.push_back(std::move(cel));
    }

    // Objects are kept on the playfield with all their cels, whichever palette file they use.
    std::map<int, Box> boxes;
    for (const ShownCel& s : shown) {
        const Box cel{s.cel.x_offset, s.cel.y_offset, s.cel.x_offset + s.cel.width,
                      s.cel.y_offset + s.cel.height};
        auto [it, first] = boxes.try_emplace(s.line->object, cel);
        Box& box = it->second;
        if (!first)
            box = {std::min(box.left, cel.left), std::min(box.top, cel.top),
                   std::max(box.right, cel.right), std::max(box.bottom, cel.bottom)};
    }
    std::map<int, kiss::Position> origins;
    for (const auto& [object, box] : boxes) {
        const kiss::Position at = *set.positions[std::size_t(object)];
        origins[object] = {kept_inside(at.x, at.x + box.left, at.x + box.right, config.width),
                           kept_inside(at.y, at.y + box.top, at.y + box.bottom, config.height)};
    }

    int other_palette_files = 0;
    std::vector<const ShownCel*> drawn;
    for (const ShownCel& s : shown) {
        int file = s.line->palette_file;
        if (file >= palette_files) {
            notes.push_back(quoted(path) + " line " + std::to_string(s.line->line) +
                            ": there is no palette file " + std::to_string(file) +
                            "; the cel takes palette file 0");
            file = 0;
        }
        if (file == choice.palette_file)
            drawn.push_back(&s);
        else
            ++other_palette_files;
    }
    if (other_palette_files)
        notes.push_back(
            quoted(path) + ": set " + std::to_string(choice.set) + ": " +
            (other_palette_files == 1
                 ? std::string("1 cel of another palette file than ")
                 : std::to_string(other_palette_files) + " cels of other palette files than ") +
            std::to_string(choice.palette_file) + (other_palette_files == 1 ? " is" : " are") +
            " left out");
    if (drawn.empty()) {
        error = quoted(path) + ": set " + std::to_string(choice.set) + " (line " +
                std::to_string(set.line) + ") has no cel that can be drawn" +
                (other_palette_files ? " with palette file " + std::to_string(choice.palette_file)
                                     : "");
        return false;
    }

    const int field_width = std::min(config.width, machine::screen_width);
    const int field_height = std::min(config.height, machine::screen_height);
    if (field_width < config.width || field_height < config.height)
        notes.push_back(quoted(path) + ": the playfield of " + std::to_string(config.width) +
                        " x " + std::to_string(config.height) + " is cut at the screen's " +
                        std::to_string(machine::screen_width) + " x " +
                        std::to_string(machine::screen_height));
    Picture result;
    result.width = machine::screen_width;
    result.height = machine::screen_height;
    result.pixels.assign(std::size_t(result.width) * result.height, uint8_t(config.border));
    result.palette = palette;
    for (int y = 0; y < field_height; ++y)
        std::fill_n(result.pixels.begin() + std::ptrdiff_t(y) * result.width, field_width, 0);
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        const kiss::Cel& cel = (*it)->cel;
        const kiss::Position origin = origins[(*it)->line->object];
        const int left = origin.x + cel.x_offset, top = origin.y + cel.y_offset;
        for (int y = std::max(0, -top); y < cel.height && top + y < field_height; ++y)
            for (int x = std::max(0, -left); x < cel.width && left + x < field_width; ++x)
                if (const uint8_t p = cel.at(x, y))
                    result.pixels[std::size_t(top + y) * result.width + std::size_t(left + x)] = p;
    }
    screen = std::move(result);
    return true;
}

}  // namespace tools
