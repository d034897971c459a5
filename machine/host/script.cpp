/*
 * Turns a text script into a flat list of commands and plays it into the machine's mouse and
 * keyboard state. Loading reads the whole script first, so a bad line anywhere stops it before a
 * command runs. At run time next_ marks the current command: advance carries out what needs no
 * poll, poll applies pointer commands and counts down waits, and key_read releases a key. advance
 * has to run before the first poll, since it alone buffers a key and starts a wait's count.
 */
#include "machine/host/script.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>

#include "machine/host/machine.h"
#include "machine/host/state.h"

namespace machine {
namespace {

struct NamedKey {
    const char* name;
    int code;
};
constexpr NamedKey named_keys[] = {
    {"esc", key_escape}, {"enter", key_enter}, {"bs", key_backspace}, {"del", key_ctrl_d},
    {"left", key_left},  {"right", key_right}, {"up", key_up},        {"down", key_down},
};

// The whole text has to be a number: "12x", "+5", an empty text and a value past long long are
// refused.
bool parse_int(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parse_coordinate(const std::string& text, int limit, int& value) {
    long long v = 0;
    if (!parse_int(text, v)) return false;
    // Clamped while still a long long, so that a huge number lands on the edge instead of wrapping
    // when narrowed to int; -5 gives 0.
    value = int(std::clamp<long long>(v, 0, limit - 1));
    return true;
}

// A point on the screen; a coordinate outside it is moved to its edge.
bool parse_point(const std::string& x_text, const std::string& y_text, int& x, int& y) {
    return parse_coordinate(x_text, screen_width, x) && parse_coordinate(y_text, screen_height, y);
}

bool parse_count(const std::string& text, uint32_t& count) {
    long long n = 0;
    if (!parse_int(text, n) || n < 0 || n > UINT32_MAX) return false;
    count = uint32_t(n);
    return true;
}

// The mouse buttons' bits, and the Shift keys as one more "button" of their own.
constexpr uint8_t shift_button = 0x80;

bool parse_button(const std::string& text, uint8_t& button) {
    if (text == "left")
        button = 1;
    else if (text == "right")
        button = 2;
    else
        return false;
    return true;
}

bool parse_held(const std::string& text, uint8_t& button) {
    if (text != "shift") return parse_button(text, button);
    button = shift_button;
    return true;
}

// A single printable character stands for itself; a longer run of digits is a decimal code.
bool parse_key(const std::string& text, int& key) {
    // Tested first, so `key 7` gives the character's code 55, while `key 13` reaches the decimal
    // reading below.
    if (text.size() == 1 && std::isgraph(static_cast<unsigned char>(text[0]))) {
        key = static_cast<unsigned char>(text[0]);
        return true;
    }
    for (const NamedKey& named : named_keys) {
        if (text == named.name) {
            key = named.code;
            return true;
        }
    }
    if (text.size() == 6 && text.compare(0, 5, "ctrl-") == 0) {
        unsigned char c =
            static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(text[5])));
        // Only @ to _ are taken, and their low five bits are the control code: ctrl-c becomes C,
        // 0x43, and gives 3.
        if (c < '@' || c > '_') return false;
        key = c & 0x1f;
        return true;
    }
    long long code = 0;
    if (!parse_int(text, code) || code < 0 || code > 255) return false;
    key = int(code);
    return true;
}

std::vector<std::string> words_of(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

using Command = Script::Command;
using Kind = Script::Kind;
using Words = std::vector<std::string>;

bool read_move(const Words& w, Command& c) {
    return parse_point(w[1], w[2], c.x, c.y);
}
bool read_button(const Words& w, Command& c) {
    return parse_held(w[1], c.button);
}
bool read_click(const Words& w, Command& c) {
    return parse_button(w[1], c.button) && parse_point(w[2], w[3], c.x, c.y);
}
bool read_key(const Words& w, Command& c) {
    return parse_key(w[1], c.key);
}
bool read_wait(const Words& w, Command& c) {
    return parse_count(w[1], c.count);
}
bool read_snap(const Words& w, Command& c) {
    c.file = w[1];
    return true;
}

// A verb, the number of words its line has, the commands it stands for in turn, and how their
// fields are read from the words: false when a word cannot be read.
struct Verb {
    std::string_view name;
    std::size_t words;
    std::array<Kind, 3> kinds;
    std::size_t count;
    bool (*read)(const Words& w, Command& c);
};
constexpr Verb verbs[] = {
    {"move", 3, {Kind::move}, 1, read_move},
    {"press", 2, {Kind::press}, 1, read_button},
    {"release", 2, {Kind::release}, 1, read_button},
    {"click", 4, {Kind::move, Kind::press, Kind::release}, 3, read_click},
    {"key", 2, {Kind::key}, 1, read_key},
    {"wait", 2, {Kind::wait}, 1, read_wait},
    {"snap", 2, {Kind::snap}, 1, read_snap},
};

// The commands of the verb's line, given as its words without its comment.
bool read_words(const std::string& verb, const Words& words, std::vector<Command>& out) {
    for (const Verb& v : verbs) {
        if (verb != v.name) continue;
        Command c{};
        // The count is checked first because the read functions index the words without looking at
        // the size.
        if (words.size() != v.words || !v.read(words, c)) return false;
        for (std::size_t i = 0; i < v.count; ++i) {
            // A verb's commands share the same fields: `click left 10 20` becomes a move to 10,
            // 20, then a press and a release of button 1, each applied at a poll of its own.
            c.kind = v.kinds[i];
            out.push_back(c);
        }
        return true;
    }
    return false;
}

// Appends the commands of a line, given with its words, to `out`; false when it cannot be read.
bool read_line(const std::string& line, const Words& words, std::vector<Command>& out) {
    const std::string& verb = words[0];
    // `type` takes the rest of the line as it stands, '#' included: a key for each byte.
    if (verb == "type") {
        // One separator after the verb is dropped and the rest kept, so two spaces before an a
        // give a space and an a.
        const std::size_t at = line.find("type") + 4;
        const std::string text = at < line.size() ? line.substr(at + 1) : "";
        for (unsigned char c : text) out.push_back({Kind::key, 0, 0, 0, c, 0, {}});
        return !text.empty();
    }
    // '#' begins a comment wherever it stands, except as the key a `key` line names.
    std::size_t from = 0;
    // For `key # # note` the search starts at 5, past the key itself, and cuts at 6, leaving `key
    // #`.
    if (verb == "key" && words.size() > 1 && words[1][0] == '#') from = line.find('#') + 1;
    return read_words(verb, words_of(line.substr(0, line.find('#', from))), out);
}

}  // namespace

std::unique_ptr<Script> Script::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "input script " + path + " cannot be opened";
        return nullptr;
    }
    auto script = std::make_unique<Script>();
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // A file with CR LF line ends would otherwise give `type` a carriage return as its last
        // key.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> words = words_of(line);
        if (words.empty() || words[0][0] == '#') continue;
        if (!read_line(line, words, script->commands_)) {
            error = "input script " + path + " line " + std::to_string(number) +
                    ": cannot read \"" + line + "\"";
            return nullptr;
        }
    }
    // getline stops alike at the end and at an error, so only the stream's bad state tells a
    // script that was cut short.
    if (in.bad()) {  // a folder, or a read error part of the way
        error = "input script " + path + " cannot be read";
        return nullptr;
    }
    return script;
}

// Runs on until a command has to wait for the program: a key until it is read, a wait until its
// polls are spent, a pointer command until the next poll. The flags let it be called again on the
// same command without putting the key twice or restarting the count.
void Script::advance(Machine& machine) {
    while (next_ < commands_.size()) {
        const Command& c = commands_[next_];
        switch (c.kind) {
            case Kind::snap: {
                std::string error;
                if (!machine.write_snapshot(c.file, error)) {
                    print_escaped(stderr, "%s\n", error.c_str());
                    snap_failed_ = true;
                }
                ++next_;
                continue;
            }
            case Kind::key:
                if (!key_put_) {
                    machine.state().keyboard.put(c.key);
                    key_put_ = true;
                }
                return;
            case Kind::wait:
                if (!wait_started_) {
                    wait_started_ = true;
                    wait_left_ = c.count;
                }
                // `wait 0` passes here at once, so poll does not count down from zero.
                if (wait_left_ > 0) return;
                wait_started_ = false;
                ++next_;
                continue;
            default:
                return;
        }
    }
}

// Moving on restarts the idle count and runs at once whatever can follow, so a snap after a move
// is taken within the poll that applied the move.
void Script::finish_command(Machine& machine) {
    ++next_;
    idle_polls_ = 0;
    advance(machine);
}

void Script::key_read(Machine& machine) {
    if (!key_put_ || !machine.state().keyboard.empty()) return;
    // Cleared before moving on, or a key right after this one would count as already put and never
    // reach the buffer.
    key_put_ = false;
    finish_command(machine);
}

Script::Poll Script::poll(Machine& machine) {
    State& state = machine.state();
    if (next_ < commands_.size()) {
        const Command& c = commands_[next_];
        switch (c.kind) {
            case Kind::move:
                state.mouse.x = c.x;
                state.mouse.y = c.y;
                finish_command(machine);
                return Poll::applied;
            case Kind::press:
                if (c.button == shift_button)
                    state.keyboard.shift = true;
                else
                    state.mouse.buttons |= c.button;
                finish_command(machine);
                return Poll::applied;
            case Kind::release:
                if (c.button == shift_button)
                    state.keyboard.shift = false;
                else
                    state.mouse.buttons &= uint8_t(~c.button);
                finish_command(machine);
                return Poll::applied;
            case Kind::wait:
                ++state.clock.virtual_retraces;
                // With `wait 3` the polls leave 2, 1 and 0, and the third moves on. They do not
                // add to idle_polls_, so a long wait cannot end the run.
                if (--wait_left_ == 0) {
                    wait_started_ = false;
                    finish_command(machine);
                }
                return Poll::idle;
            default:
                break;  // a key waiting to be read
        }
    }
    // An unread key or a used-up script still lets time pass; the poll that brings the count to
    // the limit reports the end.
    ++state.clock.virtual_retraces;
    return ++idle_polls_ >= idle_poll_limit ? Poll::ended : Poll::idle;
}

}  // namespace machine
