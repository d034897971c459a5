/*
 * Turns the bytes of a configuration into a Config in one pass. parse_config cuts the text into
 * lines and hands them to one Reader, whose read_line picks a handler by the first character; the
 * handler then walks the rest with its own copy of a Cursor. Damage outside the sets costs a
 * warning and a default or the line itself, while a bad number in a set makes the handler fill in
 * the error and return false, which ends the parse. Order counts: a `%`, `#` or `$` line is known
 * by its place among its kind, and a set may run on over later lines.
 */
#include "kiss/config.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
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

// What Cursor::number found: a value, no digits, or digits beyond the range. The last two both
// test false, so a caller with a separate message for the range looks at `out_of_range` too, and
// `*` may be used only after a true test.
struct Number {
    std::optional<int> value;
    bool out_of_range = false;
    explicit operator bool() const { return value.has_value(); }
    int operator*() const { return *value; }
};

// A cursor over one line of the file.
struct Cursor {
    std::string_view text;
    std::size_t at = 0;

    bool done() const { return at >= text.size(); }
    // Gives NUL at the end of the line. parse_config refuses text that holds one, so take and the
    // comparisons need no end check of their own.
    char peek() const { return done() ? '\0' : text[at]; }
    void skip_blanks() {
        while (!done() && is_blank(text[at])) ++at;
    }
    bool take(char c) {
        if (peek() != c) return false;
        ++at;
        return true;
    }
    // A decimal number, with a sign when `signed_number`; nothing when none stands here, and
    // `out_of_range` when its digits lie outside +-max_coordinate.
    Number number(bool signed_number) {
        const std::size_t start = at;
        if (signed_number && (peek() == '-' || peek() == '+')) ++at;
        const std::size_t digits = at;
        while (!done() && text[at] >= '0' && text[at] <= '9') ++at;
        // A lone sign is no number, and the cursor goes back before it so that the caller finds
        // the text untouched. Digits out of range, by contrast, stay consumed.
        if (at == digits) {
            at = start;
            return {};
        }
        int value = 0;
        // from_chars reads a minus but no plus, so a plus is stepped over: for `+12` the reading
        // starts at the 1. Digits too many for an int come back as an error in `ec` and count as
        // out of range, just as 40000 does.
        const char* first = text.data() + start + (text[start] == '+' ? 1 : 0);
        auto [end, ec] = std::from_chars(first, text.data() + at, value);
        if (ec != std::errc() || value > max_coordinate || value < -max_coordinate)
            return {std::nullopt, true};
        return {value, false};
    }
    std::string_view word() {
        const std::size_t start = at;
        while (!done() && !is_blank(text[at]) && text[at] != ';') ++at;
        return text.substr(start, at - start);
    }
};

struct Reader {
    const std::string& name;
    Config& config;
    std::string& error;
    int line = 0;
    bool in_set = false;  // the last line of a kind was a `$` line, which may go on

    std::string where() const { return quoted(name) + " line " + std::to_string(line); }
    void warn(const std::string& what) { config.warnings.add(where() + ": " + what); }
    bool refuse(const std::string& what) {
        error = where() + ": " + what;
        return false;
    }

    void playfield(Cursor c) {
        c.skip_blanks();
        const Number w = c.number(false);
        c.skip_blanks();
        const bool comma = c.take(',');
        c.skip_blanks();
        const Number h = c.number(false);
        c.skip_blanks();
        const std::string fallback = "; " + std::to_string(config.width) + " x " +
                                     std::to_string(config.height) + " is used";
        if (w.out_of_range || h.out_of_range)
            return warn("the playfield size is out of range (at most " +
                        std::to_string(max_coordinate) + ")" + fallback);
        if (!w || !comma || !h || !c.take(')') || *w == 0 || *h == 0)
            return warn("the playfield size is not (width,height)" + fallback);
        config.width = *w;
        config.height = *h;
        config.has_playfield = true;
    }

    void palette_file(Cursor c) {
        c.skip_blanks();
        // A line without a name is stored too, with an empty one: `*n` on a cel line counts `%`
        // lines, and dropping one would shift the numbers after it.
        config.palette_files.push_back({line, std::string(c.word())});
    }

    void border(Cursor c) {
        c.skip_blanks();
        const Number n = c.number(false);
        if (!n || *n > 255) {
            warn("the border colour is not a colour number 0 to 255; 0 is used");
            return;
        }
        config.border = *n;
    }

    // After the file name the options may come in any order. `#12.3 body.cel *1 :0 2 11` gives
    // object 12, fix 3, palette file 1 and sets 0x5, which is bits 0 and 2, with 11 dropped. The
    // object number must follow `#` directly; the palette file number is not compared with the
    // list here.
    void cel(Cursor c) {
        CelLine cel;
        cel.line = line;
        const Number object = c.number(false);
        if (object.out_of_range)
            return warn("a cel line whose object number is out of range (at most " +
                        std::to_string(max_coordinate) + ") is left out");
        if (!object) return warn("a cel line without an object number is left out");
        cel.object = *object;
        if (c.take('.')) {
            const Number fix = c.number(false);
            if (fix.out_of_range)
                return warn("a cel line whose fix value is out of range (at most " +
                            std::to_string(max_coordinate) + ") is left out");
            // A dot and a blank, as real dolls write it, is fix 0, as viewers read it.
            if (!fix && !(c.done() || is_blank(c.peek())))
                return warn("a cel line with a bad fix value is left out");
            cel.fix = fix ? *fix : 0;
        }
        c.skip_blanks();
        cel.file = c.word();
        if (cel.file.empty()) return warn("a cel line without a file name is left out");
        bool listed = false;
        uint16_t sets = 0;
        for (c.skip_blanks(); !c.done() && c.peek() != ';'; c.skip_blanks()) {
            if (c.take('*')) {
                const Number n = c.number(false);
                if (n) {
                    cel.palette_file = *n;
                } else {
                    warn(std::string("the palette file number after `*' is ") +
                         (n.out_of_range ? "out of range" : "not a number") + "; 0 is used");
                    c.word();
                }
            } else if (c.take(':')) {
                listed = true;
            } else if (const Number n = c.number(false); listed && n) {
                // Numbers outside the sets a doll can have name no set.
                if (*n < max_sets) sets |= uint16_t(1u << *n);
            } else {
                // Reached by unknown words and by numbers that come before a `:`. Either the
                // number already read or this word moves the cursor on, so the loop cannot stand
                // still.
                c.word();
            }
        }
        // A `:` with no usable number after it gives 0, a cel shown in no set; without a `:` the
        // default of all sets stays.
        if (listed) cel.sets = sets;
        config.cels.push_back(std::move(cel));
    }

    // Appends to the set, so entries count objects from 0 across all its lines: `10,20 * -5,8`
    // puts object 0 at 10,20, leaves object 1 without a position and puts object 2 at -5,8. A bad
    // entry is refused, since skipping it would hand the later positions to the wrong objects.
    bool positions(Cursor c, SetLine& set) {
        for (c.skip_blanks(); !c.done() && c.peek() != ';'; c.skip_blanks()) {
            if (c.take('*')) {
                set.positions.emplace_back();
                continue;
            }
            const std::size_t start = c.at;
            const Number x = c.number(true);
            c.skip_blanks();
            const bool comma = c.take(',');
            c.skip_blanks();
            const Number y = c.number(true);
            const std::string what = "a position of set " + std::to_string(config.sets.size() - 1);
            const std::string written = quoted(std::string(Cursor{c.text, start}.word()));
            if (x.out_of_range || y.out_of_range)
                return refuse(what + " is out of range (at most +-" +
                              std::to_string(max_coordinate) + "): " + written);
            if (!x || !comma || !y || !(c.done() || is_blank(c.peek()) || c.peek() == ';'))
                return refuse(what + " is not x,y or *: " + written);
            set.positions.push_back(Position{*x, *y});
        }
        return true;
    }

    // The palette number must follow `$` directly. A bad one ends the parse, as leaving the line
    // out would renumber the sets after it.
    bool set_line(Cursor c) {
        const Number palette = c.number(false);
        if (palette.out_of_range)
            return refuse("the set's palette number is out of range (at most " +
                          std::to_string(max_coordinate) + ")");
        if (!palette || !(c.done() || is_blank(c.peek()) || c.peek() == ';'))
            return refuse("the set's palette number is not a number");
        if (config.sets.size() == max_sets) {
            warn("a doll has at most 10 sets; this one is left out");
            // Without this, lines that continue the surplus set would add their positions to the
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
        const bool continues =
            is_blank(first) || first == '-' || first == '*' || (first >= '0' && first <= '9');
        // The cursor starts at 0, not 1, because the first character may belong to a position.
        // Empty lines and lines with an unknown first character leave `in_set` alone, so a set can
        // go on after them.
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
    // Looked for after the cut, so NUL padding behind the end-of-file mark does not matter.
    if (text.find('\0') != std::string_view::npos) {
        error = quoted(name) + " holds NUL bytes: it is no configuration file";
        return false;
    }
    // Filled apart and moved out at the end, so the caller's config is unchanged on failure.
    Config result;
    result.name = name;
    Reader reader{name, result, error};
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        if (!reader.read_line(text.substr(0, end))) return false;
        if (end == std::string_view::npos) break;
        // CR LF is one break, and so is a lone CR or LF, which keeps the line numbers in messages
        // right: in `a\r\nb` end is 1 and next is 3.
        const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
    if (result.cels.empty()) {
        error = quoted(name) + " has no cel line (#): it is no doll";
        return false;
    }
    config = std::move(result);
    return true;
}

bool read_config_file(const std::string& path, Config& config, std::string& error,
                      const std::string& name) {
    const std::string& called = name.empty() ? path : name;
    std::vector<uint8_t> bytes;
    if (std::string why; !read_bytes(path, max_config_size, bytes, why)) {
        error = quoted(called) + " " + why;
        return false;
    }
    return parse_config(bytes, called, config, error);
}

bool is_doll_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == ".." ||
        std::count(name.begin(), name.end(), '.') > 1)
        return false;
    // strchr also finds the terminator when asked for NUL, hence the test before it. Slash,
    // backslash and colon are not accepted, so no folder or drive can be given.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               (c != '\0' && std::strchr("_~-&^!.", c));
    });
}

std::string beside(const Config& config, const std::string& file) {
    return (std::filesystem::path(config.name).parent_path() / file).string();
}

std::string quoted(const std::string& name) {
    return "`" + name + "'";
}

}  // namespace kiss
