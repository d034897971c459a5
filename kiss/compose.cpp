#include "kiss/compose.h"

#include <algorithm>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "machine/chips/screen.h"

namespace kiss {
namespace {

// A cel of the set that is drawn, with its object's origin as the set gives it.
struct Chosen {
    const Cel* cel;
    int object;
    Position origin;
};

// The cels of the set that can be drawn with the chosen palette file, in the order listed.
struct ChosenCels {
    std::vector<Chosen> cels;
    int other_palette_files = 0;  // cels of the set left out for their palette file
};

// Chooses the set's cels to draw. Every other cel of the set gets a note, except those of
// other palette files, which are only counted.
ChosenCels choose_cels(const Config& config, const Choice& choice, std::span<const LoadedCel> cels,
                       Notes& notes) {
    const SetLine& set = config.sets[std::size_t(choice.set)];
    const std::size_t objects = set.positions.size();
    const std::string where = quoted(config.name) + " line ";
    auto note_cel = [&](const CelLine& line, const std::string& what) {
        notes.add(what + " (" + where + std::to_string(line.line) + "); the cel is left out");
    };
    ChosenCels chosen;
    std::set<int> unplaced;
    for (std::size_t i = 0; i < config.cels.size(); ++i) {
        const CelLine& line = config.cels[i];
        if (!line.shown_in(choice.set)) continue;
        if (std::size_t(line.object) >= objects) {
            if (unplaced.insert(line.object).second)
                notes.add(where + std::to_string(set.line) + ": set " + std::to_string(choice.set) +
                          " gives no position for object " + std::to_string(line.object) +
                          "; it is not drawn");
            continue;
        }
        const std::optional<Position>& at = set.positions[std::size_t(line.object)];
        if (!at) continue;
        const Cel* cel = cels[i].cel;
        if (!cel) {
            note_cel(line, cels[i].why);
            continue;
        }
        if (cel->highest > 15) {
            note_cel(line, quoted(beside(config, line.file)) +
                               " has 8-bit pixels above 15, which a 16-colour screen cannot show");
            continue;
        }
        int file = line.palette_file;
        if (file >= int(config.palette_files.size())) {
            notes.add(where + std::to_string(line.line) + ": there is no palette file " +
                      std::to_string(file) + "; the cel takes palette file 0");
            file = 0;
        }
        if (file != choice.palette_file) {
            ++chosen.other_palette_files;
            continue;
        }
        chosen.cels.push_back({cel, line.object, *at});
    }
    return chosen;
}

void note_other_palette_files(const Config& config, const Choice& choice, int others,
                              Notes& notes) {
    if (others)
        notes.add(quoted(config.name) + ": set " + std::to_string(choice.set) + ": " +
                  (others == 1 ? std::string("1 cel of another palette file than ")
                               : std::to_string(others) + " cels of other palette files than ") +
                  std::to_string(choice.palette_file) + (others == 1 ? " is" : " are") +
                  " left out");
}

// A cel at its place on the playfield: the top-left corner of its pixels.
struct Placed {
    const Cel* cel;
    int left, top;
    bool operator<(const Placed& o) const {
        return std::tie(cel, left, top) < std::tie(o.cel, o.left, o.top);
    }
};

// Where the cels of a set lie. An object's frame runs from its origin to the far corner of all
// its cels that loaded, in every set; its origin moves so that the frame lies on the playfield.
class Placement {
  public:
    Placement(const Config& config, std::size_t objects, std::span<const LoadedCel> cels)
        : field_width_(config.width), field_height_(config.height), frames_(objects) {
        for (std::size_t i = 0; i < config.cels.size(); ++i) {
            const Cel* cel = cels[i].cel;
            const std::size_t object = std::size_t(config.cels[i].object);
            if (!cel || object >= objects) continue;
            Frame& f = frames_[object];
            f.width = std::max(f.width, cel->x_offset + cel->width);
            f.height = std::max(f.height, cel->y_offset + cel->height);
        }
    }

    Placed place(const Chosen& c) const {
        const Frame& f = frames_[std::size_t(c.object)];
        return {c.cel, kept_on(c.origin.x, f.width, field_width_) + c.cel->x_offset,
                kept_on(c.origin.y, f.height, field_height_) + c.cel->y_offset};
    }

  private:
    // The far corner of an object's cels, from its origin.
    struct Frame {
        int width = 0, height = 0;
    };

    // One axis of an origin, moved so that a frame of `extent` lies on a field of `field`.
    static int kept_on(int origin, int extent, int field) {
        return std::clamp(origin, 0, std::max(0, field - extent));
    }

    int field_width_, field_height_;
    std::vector<Frame> frames_;
};

void note_playfield_cut(const Config& config, Notes& notes) {
    if (config.width > machine::screen_width || config.height > machine::screen_height)
        notes.add(quoted(config.name) + ": the playfield of " + std::to_string(config.width) +
                  " x " + std::to_string(config.height) + " is cut at the screen's " +
                  std::to_string(machine::screen_width) + " x " +
                  std::to_string(machine::screen_height));
}

// The whole screen: the playfield at the top-left in colour 0, cut at the screen's edge, the
// border colour around it, and the cels, listed top first, clipped to the playfield.
machine::Picture draw_set(const Config& config, const std::vector<Placed>& drawn) {
    const int field_width = std::min(config.width, machine::screen_width);
    const int field_height = std::min(config.height, machine::screen_height);
    machine::Picture screen;
    screen.width = machine::screen_width;
    screen.height = machine::screen_height;
    screen.pixels.assign(std::size_t(screen.width) * screen.height, uint8_t(config.border));
    for (int y = 0; y < field_height; ++y)
        std::fill_n(screen.pixels.begin() + std::ptrdiff_t(y) * screen.width, field_width, 0);
    // A cel drawn again at the same place adds nothing to its copy above, so only the topmost
    // copy is drawn: a doll naming one cel many times costs one drawing of it.
    std::set<Placed> above;
    std::vector<bool> hidden(drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) hidden[i] = !above.insert(drawn[i]).second;
    for (std::size_t i = drawn.size(); i-- > 0;) {
        if (hidden[i]) continue;
        const auto [cel, left, top] = drawn[i];
        for (int y = std::max(0, -top); y < cel->height && top + y < field_height; ++y)
            for (int x = std::max(0, -left); x < cel->width && left + x < field_width; ++x)
                if (const uint8_t p = cel->at(x, y))
                    screen.pixels[std::size_t(top + y) * screen.width + std::size_t(left + x)] = p;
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

bool compose(const Config& config, const Choice& choice, std::span<const LoadedCel> cels,
             machine::Picture& screen, Notes& notes, std::string& error) {
    if (!check_choice(config, choice, error)) return false;
    const SetLine& set = config.sets[std::size_t(choice.set)];
    const ChosenCels chosen = choose_cels(config, choice, cels, notes);
    note_other_palette_files(config, choice, chosen.other_palette_files, notes);
    if (chosen.cels.empty()) {
        error = quoted(config.name) + ": set " + std::to_string(choice.set) + " (line " +
                std::to_string(set.line) + ") has no cel that can be drawn" +
                (chosen.other_palette_files
                     ? " with palette file " + std::to_string(choice.palette_file)
                     : "");
        return false;
    }
    note_playfield_cut(config, notes);
    const Placement placement(config, set.positions.size(), cels);
    std::vector<Placed> drawn;  // in the order listed: the first lies on top
    drawn.reserve(chosen.cels.size());
    for (const Chosen& c : chosen.cels) drawn.push_back(placement.place(c));
    screen = draw_set(config, drawn);
    return true;
}

}  // namespace kiss
