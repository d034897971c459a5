#include "kiss/compose.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "machine/chips/screen.h"

namespace kiss {
namespace {

// The far corner of an object's cels, from its origin.
struct Extent {
    int width = 0, height = 0;
};

// One axis of an object's origin, moved so that its frame lies on the playfield.
int kept_on(int origin, int extent, int field) {
    return std::clamp(origin, 0, std::max(0, field - extent));
}

struct Placed {
    const Cel* cel;
    int left, top;
    bool operator<(const Placed& o) const {
        return std::tie(cel, left, top) < std::tie(o.cel, o.left, o.top);
    }
};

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
    const std::size_t objects = set.positions.size();
    const std::string where = quoted(config.name) + " line ";

    std::vector<Extent> extents(objects);
    for (std::size_t i = 0; i < config.cels.size(); ++i) {
        const Cel* cel = cels[i].cel;
        const std::size_t object = std::size_t(config.cels[i].object);
        if (!cel || object >= objects) continue;
        Extent& e = extents[object];
        e.width = std::max(e.width, cel->x_offset + cel->width);
        e.height = std::max(e.height, cel->y_offset + cel->height);
    }

    std::set<int> unplaced;
    int other_palette_files = 0;
    std::vector<Placed> drawn;  // in the order listed: the first lies on top
    auto note_cel = [&](const CelLine& line, const std::string& what) {
        notes.add(what + " (" + where + std::to_string(line.line) + "); the cel is left out");
    };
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
            ++other_palette_files;
            continue;
        }
        const Extent& e = extents[std::size_t(line.object)];
        drawn.push_back({cel, kept_on(at->x, e.width, config.width) + cel->x_offset,
                         kept_on(at->y, e.height, config.height) + cel->y_offset});
    }
    if (other_palette_files)
        notes.add(quoted(config.name) + ": set " + std::to_string(choice.set) + ": " +
                  (other_palette_files == 1 ? std::string("1 cel of another palette file than ")
                                            : std::to_string(other_palette_files) +
                                                  " cels of other palette files than ") +
                  std::to_string(choice.palette_file) +
                  (other_palette_files == 1 ? " is" : " are") + " left out");
    if (drawn.empty()) {
        error = quoted(config.name) + ": set " + std::to_string(choice.set) + " (line " +
                std::to_string(set.line) + ") has no cel that can be drawn" +
                (other_palette_files ? " with palette file " + std::to_string(choice.palette_file)
                                     : "");
        return false;
    }

    const int field_width = std::min(config.width, machine::screen_width);
    const int field_height = std::min(config.height, machine::screen_height);
    if (field_width < config.width || field_height < config.height)
        notes.add(quoted(config.name) + ": the playfield of " + std::to_string(config.width) +
                  " x " + std::to_string(config.height) + " is cut at the screen's " +
                  std::to_string(machine::screen_width) + " x " +
                  std::to_string(machine::screen_height));
    machine::Picture result;
    result.width = machine::screen_width;
    result.height = machine::screen_height;
    result.pixels.assign(std::size_t(result.width) * result.height, uint8_t(config.border));
    for (int y = 0; y < field_height; ++y)
        std::fill_n(result.pixels.begin() + std::ptrdiff_t(y) * result.width, field_width, 0);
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
                    result.pixels[std::size_t(top + y) * result.width + std::size_t(left + x)] = p;
    }
    screen = std::move(result);
    return true;
}

}  // namespace kiss
