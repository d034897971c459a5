/*
 * Turns the text of a configuration file into a Config, one line at a time. The splitting loop
 * hands each line to the Reader, which picks a handler by the first character and gives it a
 * Cursor behind that character. Flaws in a playfield, border or cel line add a warning and reading
 * goes on, while a bad palette number or position in a set stops it with an error. The caller's
 * Config is replaced only when the whole text has passed.
 */
#include "kiss/config.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "kiss/files.h"

namespace kiss {
namespace {

constexpr std::size_t max_config_size = 1u << 20;
constexpr std::size_t max_line_length = 255;
// Positions and sizes far beyond any screen are taken for damage, not for a doll.
constexpr int max_coordinate = 32767;

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// A cursor over one line of the file.
struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    // NUL stands for the end of the line; it cannot be mistaken for text, because parse_config
    // refuses text that holds NUL bytes.
    char peek() const { return done() ? '\0' : text[at]; }
    void skip_blanks() {
        while (!done() && is_blank(text[at])) ++at;
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++at;
        return true;
    }
    // A decimal number, with a sign when `signed_number`; nothing when none stands here or it
    // lies outside +-max_coordinate.
    std::optional<int> number(bool signed_number) {
        std::size_t start = at;
        if (signed_number && (peek() == '-' || peek() == '+')) ++at;
        const std::size_t digits = at;
        while (!done() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == digits) {
            at = start;
            return std::nullopt;
        }
        int value = 0;
        // from_chars reads a minus sign but not a plus sign, so a plus is stepped over first.
        const char* first = text.data() + start + (text[start] == '+' ? 1 : 0);
        auto [end, ec] = std::from_chars(first, text.data() + at, value);
        // A failed read puts the cursor back where it began, so a caller that wants to go on must
        // step over the text itself, as the cel loop does with word(). Digits too many for an int
        // arrive here through `ec`.
        if (ec != std::errc() || value > max_coordinate || value < -max_coordinate) {
            at = start;
            return std::nullopt;
        }
        return value;
    }
    // The result is empty at a blank, a `;' or the end of the line, and the cursor then does not
    // move.
    std::string_view word() {
        const std::size_t start = at;
        while (!done() && !is_blank(text[at]) && text[at] != ';') ++at;
        return text.substr(start, at - start);
    }
};

// Holds references into one parse_config call and must not outlive it. The line count and `in_set'
// carry over from line to line, so lines have to come in file order.
struct Reader {
    const std::string& name;
    Config& config;
    std::string& error;
    int line = 0;
    bool in_set = false;  // the last line of a kind was a `$` line, which may go on

    std::string where() const { return "`" + name + "' line " + std::to_string(line); }
    void warn(const std::string& what) { config.warnings.push_back(where() + ": " + what); }
    bool refuse(const std::string& what) {
        error = where() + ": " + what;
        return false;
    }

    void playfield(Cursor c) {
        c.skip_blanks();
        std::optional<int> w = c.number(false);
        c.skip_blanks();
        const bool comma = c.take(',');
        c.skip_blanks();
        std::optional<int> h = c.number(false);
        c.skip_blanks();
        // Both sides are stored together or not at all: `(640,)' gives a width but no height, and
        // the size held so far stays.
        if (!w || !comma || !h || !c.take(')') || *w == 0 || *h == 0) {
            warn("the playfield size is not (width,height); " + std::to_string(config.width) +
                 " x " + std::to_string(config.height) + " is used");
            return;
        }
        config.width = *w;
        config.height = *h;
        config.has_playfield = true;
    }

    void palette_file(Cursor c) {
        c.skip_blanks();
        // A `%' line without a name still adds an empty entry, so the palette files after it keep
        // their numbers.
        config.palette_files.emplace_back(c.word());
    }

    void border(Cursor c) {
        c.skip_blanks();
        std::optional<int> n = c.number(false);
        if (!n || *n > 15) {
            warn("the border colour is not a colour number 0 to 15; 0 is used");
            return;
        }
        config.border = *n;
    }

    void cel(Cursor c) {
        CelLine cel;
        cel.line = line;
        // No blanks are skipped before the object number, so `# 12' counts as a line without one.
        std::optional<int> object = c.number(false);
        if (!object) return warn("a cel line without an object number is left out");
        cel.object = *object;
        if (c.take('.')) {
            std::optional<int> fix = c.number(false);
            if (!fix) return warn("a cel line with a bad fix value is left out");
            cel.fix = *fix;
        }
        c.skip_blanks();
        cel.file = c.word();
        if (cel.file.empty()) return warn("a cel line without a file name is left out");
        bool listed = false;
        uint16_t sets = 0;
        // Each turn takes at least one character, by a mark, a number or word(), so unknown text
        // cannot hold the loop in place.
        for (c.skip_blanks(); !c.done() && c.peek() != ';'; c.skip_blanks()) {
            if (c.take('*')) {
                std::optional<int> n = c.number(false);
                if (!n) {
                    warn("the palette file number after `*' is not a number; 0 is used");
                    c.word();
                } else {
                    cel.palette_file = *n;
                }
            } else if (c.take(':')) {
                listed = true;
            } else if (std::optional<int> n = c.number(false); listed && n) {
                // Numbers outside the sets a doll can have name no set.
                if (*n < max_sets) sets |= uint16_t(1u << *n);
            } else {
                c.word();
            }
        }
        // A colon with no usable number after it leaves an empty mask, so the cel is shown in no
        // set; without a colon the default of all sets stays.
        if (listed) cel.sets = sets;
        config.cels.push_back(std::move(cel));
    }

    // Appends to the set's positions, so a continuation line goes on with the object number where
    // the line before it stopped.
    bool positions(Cursor c, SetLine& set) {
        for (c.skip_blanks(); !c.done() && c.peek() != ';'; c.skip_blanks()) {
            if (c.take('*')) {
                // The empty entry keeps the place of its object; without it the later positions
                // would move to the wrong objects.
                set.positions.emplace_back();
                continue;
            }
            // Kept for the message, which quotes the word from its start although the cursor has
            // moved on by then.
            const std::size_t start = c.at;
            std::optional<int> x = c.number(true);
            c.skip_blanks();
            const bool comma = c.take(',');
            c.skip_blanks();
            std::optional<int> y = c.number(true);
            // Something must end the second number: `10,20x' is refused, while `10 , 20' passes,
            // since blanks around the comma are skipped.
            if (!x || !comma || !y || !(c.done() || is_blank(c.peek()) || c.peek() == ';'))
                return refuse("a position of set " + std::to_string(config.sets.size() - 1) +
                              " is not x,y or *: `" + std::string(Cursor{c.text, start}.word()) +
                              "'");
            set.positions.push_back(Position{*x, *y});
        }
        return true;
    }

    bool set_line(Cursor c) {
        std::optional<int> palette = c.number(false);
        if (!palette || !(c.done() || is_blank(c.peek()) || c.peek() == ';'))
            return refuse("the set's palette number is not a number");
        if (config.sets.size() == max_sets) {
            warn("a doll has at most 10 sets; this one is left out");
            // Ends the set, so that continuation lines of the one left out are not added to the
            // tenth.
            in_set = false;
            return true;
        }
        config.sets.push_back(SetLine{line, *palette, {}});
        in_set = true;
        return positions(c, config.sets.back());
    }

    bool read_line(std::string_view text) {
        ++line;
        if (text.size() > max_line_length)
            warn("the line is longer than 255 characters; it is read whole");
        // An empty line returns before `in_set' is touched, so a set may go on after it; the
        // return also guards the look at text[0] below.
        if (text.empty()) return true;
        Cursor rest{text, 1};
        switch (text[0]) {
            case '(':
                in_set = false;
                playfield(rest);
                return true;
            case '%':
                in_set = false;
                palette_file(rest);
                return true;
            case '[':
                in_set = false;
                border(rest);
                return true;
            case '#':
                in_set = false;
                cel(rest);
                return true;
            case '$':
                return set_line(rest);
            case ';':
            case '=':
                in_set = false;
                return true;
            default:
                break;
        }
        const char first = text[0];
        // A line that begins with any other character is ignored and leaves `in_set' as it is.
        const bool continues =
            is_blank(first) || first == '-' || first == '*' || (first >= '0' && first <= '9');
        // The cursor starts at 0 here, because a continuation line has no leading mark to step
        // over.
        if (in_set && continues) return positions(Cursor{text, 0}, config.sets.back());
        return true;
    }
};

}  // namespace

bool parse_config(std::span<const uint8_t> bytes, const std::string& name, Config& config,
                  std::string& error) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // An end-of-file mark ends the text, as on the systems the dolls come from.
    text = text.substr(0, text.find('\x1a'));
    // The text has already been cut at the end-of-file mark, so NUL bytes behind that mark do no
    // harm.
    if (text.find('\0') != std::string_view::npos) {
        error = "`" + name + "' holds NUL bytes: it is no configuration file";
        return false;
    }
    Config result;
    Reader reader{name, result, error};
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        if (!reader.read_line(text.substr(0, end))) return false;
        // The last line may lack a line end; it has been read by now.
        if (end == std::string_view::npos) break;
        // A CR LF pair counts as one line end, while a lone CR or LF ends a line too. Counting the
        // pair twice would put the line numbers in messages wrong.
        const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
    if (result.cels.empty()) {
        error = "`" + name + "' has no cel line (#): it is no doll";
        return false;
    }
    config = std::move(result);
    return true;
}

bool read_config_file(const std::string& path, Config& config, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!read_bytes(path, max_config_size, bytes, error)) return false;
    return parse_config(bytes, path, config, error);
}

// One dot at most means `a.b.cel' fails, while a name without a dot passes.
bool is_doll_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == ".." ||
        std::count(name.begin(), name.end(), '.') > 1)
        return false;
    // strchr also finds the NUL that ends its own list, so NUL has to be ruled out first. Slash,
    // backslash and colon are not in the list, so a path or a drive fails.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               (c != '\0' && std::strchr("_~-&^!.", c));
    });
}

}  // namespace kiss
