#include "kiss/compose.h"

#include <algorithm>
#include <array>
#include <set>
#include <tuple>
#include <vector>

#include "kiss/placement.h"
#include "machine/chips/screen.h"

namespace kiss {
namespace {

// Of a list of cels in one note, so many are named; the rest are counted.
constexpr std::size_t cels_named_at_most = 8;

// A cel of the set that is drawn, with its palette file and its object's origin as the set
// gives it.
struct Chosen {
    const Cel* cel;
    const CelLine* line;
    int palette_file;
    Position origin;
};

std::string line_of(const Config& config, int line) {
    return quoted(config.name) + " line " + std::to_string(line);
}

std::string file_of(const Config& config, int palette_file) {
    return quoted(beside(config, config.palette_files[std::size_t(palette_file)].file));
}

// "the 2 cels left out: `d/a.cel' (line 7), `d/b.cel' (line 9)", the first few named and the
// rest counted.
std::string left_out(const Config& config, const std::vector<const CelLine*>& lines) {
    std::string list = lines.size() == 1
                           ? "the cel left out: "
                           : "the " + std::to_string(lines.size()) + " cels left out: ";
    for (std::size_t i = 0; i < lines.size() && i < cels_named_at_most; ++i)
        list += (i ? ", " : "") + quoted(beside(config, lines[i]->file)) + " (line " +
                std::to_string(lines[i]->line) + ")";
    if (lines.size() > cels_named_at_most)
        list += " and " + std::to_string(lines.size() - cels_named_at_most) + " more";
    return list;
}

// The cels of the set that loaded and whose palette file loaded, in the order listed. A cel
// that did not load gets a note; so does each palette file that did not, naming its cels.
std::vector<Chosen> choose_cels(const Config& config, const Choice& choice, const DollFiles& files,
                                Notes& notes) {
    const SetLine& set = config.sets[std::size_t(choice.set)];
    const int palette_files = int(config.palette_files.size());
    std::vector<Chosen> chosen;
    std::vector<std::vector<const CelLine*>> unreadable(files.palette_files.size());
    for (std::size_t i = 0; i < config.cels.size(); ++i) {
        const CelLine& line = config.cels[i];
        if (!line.shown_in(choice.set)) continue;
        const Cel* cel = files.cels[i].cel;
        if (!cel) {
            notes.add(files.cels[i].why + " (" + line_of(config, line.line) +
                      "); the cel is left out");
            continue;
        }
        int file = line.palette_file;
        if (file >= palette_files) {
            notes.add(line_of(config, line.line) + ": there is no palette file " +
                      std::to_string(file) + "; the cel takes palette file 0");
            file = 0;
        }
        if (!files.palette_files[std::size_t(file)].file) {
            unreadable[std::size_t(file)].push_back(&line);
            continue;
        }
        // An object the set gives no position lies at 0,0, as viewers place it.
        const std::size_t object = std::size_t(line.object);
        const Position origin = object < set.positions.size() && set.positions[object]
                                    ? *set.positions[object]
                                    : Position{};
        chosen.push_back({cel, &line, file, origin});
    }
    for (std::size_t k = 0; k < unreadable.size(); ++k)
        if (!unreadable[k].empty())
            notes.add(line_of(config, config.palette_files[k].line) + ": palette file " +
                      file_of(config, int(k)) + " " + files.palette_files[k].why + "; " +
                      left_out(config, unreadable[k]));
    return chosen;
}

// Whether the 16-colour screen shows the chosen cels exactly.
bool shows_in_16_colours(const std::vector<Chosen>& chosen, const PaletteFile& first_file,
                         int palette) {
    for (const Chosen& c : chosen)
        if (c.palette_file != 0 || c.cel->highest > 15) return false;
    const auto colours = first_file.palette(palette).first(16);
    return std::all_of(colours.begin(), colours.end(), has_4bit_levels);
}

// Leaves out the cels of palette files that have no place, with one note naming the files and
// their cels.
void leave_out_unplaced(const Config& config, const Choice& choice,
                        const std::vector<PalettePlace>& places, std::vector<Chosen>& chosen,
                        Notes& notes) {
    std::vector<int> files;
    std::vector<const CelLine*> lines;
    std::erase_if(chosen, [&](const Chosen& c) {
        if (places[std::size_t(c.palette_file)].count > 0) return false;
        if (std::find(files.begin(), files.end(), c.palette_file) == files.end())
            files.push_back(c.palette_file);
        lines.push_back(c.line);
        return true;
    });
    if (files.empty()) return;
    std::sort(files.begin(), files.end());
    std::string names;
    for (std::size_t i = 0; i < files.size(); ++i)
        names += std::string(i == 0                  ? ""
                             : i + 1 == files.size() ? " and "
                                                     : ", ") +
                 file_of(config, files[i]) + " (line " +
                 std::to_string(config.palette_files[std::size_t(files[i])].line) + ")";
    const bool one = files.size() == 1;
    notes.add(quoted(config.name) + ": set " + std::to_string(choice.set) + ": " +
              (one ? "the palette file " : "the palette files ") + names + (one ? " does" : " do") +
              " not fit into the screen's 256 colours beside the palette files before " +
              (one ? "it; " : "them; ") + left_out(config, lines));
}

// What each colour number of a palette file's cels shows on the screen: a hardware entry, or 0
// where the cel is transparent.
using ColourMap = std::array<uint8_t, 256>;

std::vector<ColourMap> colour_maps(const std::vector<PalettePlace>& places) {
    std::vector<ColourMap> maps(places.size());
    for (std::size_t k = 0; k < places.size(); ++k)
        for (int colour = 1; colour < 256; ++colour)
            maps[k][std::size_t(colour)] = uint8_t(hardware_entry(int(k), places[k], colour));
    return maps;
}

// A note for each cel with colour numbers past its palette file's, whose pixels are not drawn.
void note_colours_past_the_file(const Config& config, const std::vector<Chosen>& chosen,
                                const DollFiles& files, const std::vector<ColourMap>& maps,
                                Notes& notes) {
    for (const Chosen& c : chosen) {
        if (maps[std::size_t(c.palette_file)][c.cel->highest] != 0) continue;
        const PaletteFile& file = *files.palette_files[std::size_t(c.palette_file)].file;
        notes.add(quoted(beside(config, c.line->file)) + " (" + line_of(config, c.line->line) +
                  ") has colour numbers up to " + std::to_string(c.cel->highest) + ", past the " +
                  std::to_string(file.colours) + " colours of its palette file " +
                  file_of(config, c.palette_file) + "; those pixels are not drawn");
    }
}

void note_playfield_cut(const Config& config, Notes& notes) {
    if (config.width > machine::screen_width || config.height > machine::screen_height)
        notes.add(quoted(config.name) + ": the playfield of " + std::to_string(config.width) +
                  " x " + std::to_string(config.height) + " is cut at the screen's " +
                  std::to_string(machine::screen_width) + " x " +
                  std::to_string(machine::screen_height));
}

// A cel at its place on the playfield: the top-left corner of its pixels, in the colours of
// its palette file.
struct Placed {
    const Cel* cel;
    int palette_file;
    int left, top;
    bool operator<(const Placed& o) const {
        return std::tie(cel, palette_file, left, top) <
               std::tie(o.cel, o.palette_file, o.left, o.top);
    }
};

// The whole screen: the playfield at the top-left in colour 0, cut at the screen's edge, the
// border colour around it, and the cels, listed top first, clipped to the playfield.
machine::Picture draw_set(const Config& config, uint8_t border, const std::vector<Placed>& drawn,
                          const std::vector<ColourMap>& maps) {
    const int field_width = std::min(config.width, machine::screen_width);
    const int field_height = std::min(config.height, machine::screen_height);
    machine::Picture screen;
    screen.width = machine::screen_width;
    screen.height = machine::screen_height;
    screen.pixels.assign(std::size_t(screen.width) * screen.height, border);
    for (int y = 0; y < field_height; ++y)
        std::fill_n(screen.pixels.begin() + std::ptrdiff_t(y) * screen.width, field_width, 0);
    // A cel drawn again at the same place adds nothing to its copy above, so only the topmost
    // copy is drawn: a doll naming one cel many times costs one drawing of it.
    std::set<Placed> above;
    std::vector<bool> hidden(drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) hidden[i] = !above.insert(drawn[i]).second;
    for (std::size_t i = drawn.size(); i-- > 0;) {
        if (hidden[i]) continue;
        const auto [cel, file, left, top] = drawn[i];
        const ColourMap& map = maps[std::size_t(file)];
        const int x0 = std::max(0, -left), x1 = std::min(cel->width, field_width - left);
        for (int y = std::max(0, -top); y < cel->height && top + y < field_height; ++y) {
            const uint8_t* from = &cel->pixels[std::size_t(y) * cel->width];
            uint8_t* to = &screen.pixels[std::size_t(top + y) * screen.width];
            for (int x = x0; x < x1; ++x)
                if (const uint8_t p = map[from[x]]) to[left + x] = p;
        }
    }
    return screen;
}

}  // namespace

bool check_choice(const Config& config, const Choice& choice, std::string& error) {
    const int sets = int(config.sets.size());
    if (choice.set >= sets) {
        error = quoted(config.name) + " has no set " + std::to_string(choice.set) +
                (sets == 0 ? ": it has no set line ($)"
                           : ": its $ lines define sets 0 to " + std::to_string(sets - 1));
        return false;
    }
    const int palette_files = int(config.palette_files.size());
    if (choice.palette_file >= palette_files) {
        error = quoted(config.name) + " has no palette file " +
                std::to_string(choice.palette_file) +
                (palette_files == 0 ? ": it has no % line"
                                    : ": its % lines list " + std::to_string(palette_files));
        return false;
    }
    return true;
}

bool check_palette_files(const Config& config, const Choice& choice,
                         std::span<const LoadedPaletteFile> palette_files, std::string& error) {
    for (const int k : {0, choice.palette_file}) {
        const LoadedPaletteFile& loaded = palette_files[std::size_t(k)];
        if (!loaded.file) {
            error = line_of(config, config.palette_files[std::size_t(k)].line) + ": palette file " +
                    file_of(config, k) + " " + loaded.why;
            return false;
        }
    }
    return true;
}

bool compose(const Config& config, const Choice& choice, const DollFiles& files,
             ComposedSet& composed, Notes& notes, std::string& error) {
    if (!check_choice(config, choice, error) ||
        !check_palette_files(config, choice, files.palette_files, error))
        return false;
    const SetLine& set = config.sets[std::size_t(choice.set)];
    const PaletteFile& first_file = *files.palette_files[0].file;
    std::vector<Chosen> chosen = choose_cels(config, choice, files, notes);
    std::vector<PalettePlace> places = lay_out_palette_files(files.palette_files);
    leave_out_unplaced(config, choice, places, chosen, notes);
    // What is left decides: a set left with cels of file 0 alone may show in 16 colours.
    const bool colours16 = shows_in_16_colours(chosen, first_file, set.palette);
    if (colours16) {
        places.assign(places.size(), {});
        places[0] = {0, 16};
    }
    const std::vector<ColourMap> maps = colour_maps(places);
    note_colours_past_the_file(config, chosen, files, maps, notes);
    if (chosen.empty()) {
        // Why, in a word: the warnings before it name each cel left out.
        const auto listed = std::count_if(config.cels.begin(), config.cels.end(),
                                          [&](const CelLine& c) { return c.shown_in(choice.set); });
        error = quoted(config.name) + ": set " + std::to_string(choice.set) + " (line " +
                std::to_string(set.line) + ") has no cel that can be drawn: " +
                (listed == 0   ? "no cel line is in the set"
                 : listed == 1 ? "its one cel is left out"
                               : "all its " + std::to_string(listed) + " cels are left out");
        return false;
    }
    note_playfield_cut(config, notes);
    int border = config.border;
    if (colours16 && border > 15) {
        notes.add(quoted(config.name) + ": the border colour " + std::to_string(border) +
                  " is past the 16 colours of the screen this set is shown on; 0 is used");
        border = 0;
    }

    const Placement placement(config, files.cels);
    std::vector<Placed> drawn;  // in the order listed: the first lies on top
    drawn.reserve(chosen.size());
    for (const Chosen& c : chosen) {
        const Position origin = placement.place(c.line->object, c.origin);
        drawn.push_back(
            {c.cel, c.palette_file, origin.x + c.cel->x_offset, origin.y + c.cel->y_offset});
    }
    ComposedSet result;
    result.picture = draw_set(config, uint8_t(border), drawn, maps);
    machine::Picture& picture = result.picture;
    picture.screen = colours16 ? machine::ScreenMode::colours16 : machine::ScreenMode::colours256;
    if (!colours16) picture.palette256 = set_palette(files.palette_files, places, set.palette);
    // The 16-colour palette: the set's own on the 16-colour screen, where its levels are 4-bit
    // ones; on the 256-colour screen the first 16 entries as near as 4 bits come.
    const auto first16 =
        colours16 ? first_file.palette(set.palette).first(16)
                  : std::span<const machine::PaletteEntry256>(picture.palette256).first(16);
    std::transform(first16.begin(), first16.end(), picture.palette.begin(),
                   [](const machine::PaletteEntry256& c) { return machine::from_8bit(c); });
    result.places = std::move(places);
    composed = std::move(result);
    return true;
}

}  // namespace kiss
