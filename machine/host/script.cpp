#include "machine/host/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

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

bool parse_int(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool parse_coordinate(const std::string& text, int limit, int& value) {
    long long v = 0;
    if (!parse_int(text, v)) return false;
    value = int(std::clamp<long long>(v, 0, limit - 1));
    return true;
}

bool parse_button(const std::string& text, uint8_t& button) {
    if (text == "left")
        button = 1;
    else if (text == "right")
        button = 2;
    else
        return false;
    return true;
}

// A single printable character stands for itself; a longer run of digits is a decimal code.
bool parse_key(const std::string& text, int& key) {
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

}  // namespace

std::unique_ptr<Script> Script::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "input script " + path + " cannot be opened";
        return nullptr;
    }
    auto script = std::make_unique<Script>();
    std::vector<Command>& out = script->commands_;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words = words_of(line);
        if (words.empty() || words[0][0] == '#') continue;
        const std::string verb = words[0];
        // `type` takes the rest of the line as it stands, '#' included.
        if (verb == "type") {
            std::size_t at = line.find("type") + 4;
            std::string text = at < line.size() ? line.substr(at + 1) : "";
            for (unsigned char c : text) out.push_back({Kind::key, 0, 0, 0, c, 0, {}});
            if (!text.empty()) continue;
        } else {
            // '#' begins a comment wherever it stands, except as the key a `key` line names.
            std::size_t from = 0;
            if (verb == "key" && words.size() > 1 && words[1][0] == '#') from = line.find('#') + 1;
            words = words_of(line.substr(0, line.find('#', from)));
            Command c{};
            bool ok = false;
            if (verb == "move" && words.size() == 3) {
                c.kind = Kind::move;
                ok = parse_coordinate(words[1], screen_width, c.x) &&
                     parse_coordinate(words[2], screen_height, c.y);
            } else if ((verb == "press" || verb == "release") && words.size() == 2) {
                c.kind = verb == "press" ? Kind::press : Kind::release;
                ok = parse_button(words[1], c.button);
            } else if (verb == "click" && words.size() == 4) {
                c.kind = Kind::move;
                ok = parse_button(words[1], c.button) &&
                     parse_coordinate(words[2], screen_width, c.x) &&
                     parse_coordinate(words[3], screen_height, c.y);
                if (ok) {
                    out.push_back(c);
                    c.kind = Kind::press;
                    out.push_back(c);
                    c.kind = Kind::release;
                }
            } else if (verb == "key" && words.size() == 2) {
                c.kind = Kind::key;
                ok = parse_key(words[1], c.key);
            } else if (verb == "wait" && words.size() == 2) {
                c.kind = Kind::wait;
                long long n = 0;
                ok = parse_int(words[1], n) && n >= 0 && n <= UINT32_MAX;
                c.count = uint32_t(n);
            } else if (verb == "snap" && words.size() == 2) {
                c.kind = Kind::snap;
                c.file = words[1];
                ok = true;
            }
            if (ok) {
                out.push_back(c);
                continue;
            }
        }
        error = "input script " + path + " line " + std::to_string(number) + ": cannot read \"" +
                line + "\"";
        return nullptr;
    }
    if (in.bad()) {  // a folder, or a read error part of the way
        error = "input script " + path + " cannot be read";
        return nullptr;
    }
    return script;
}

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
                if (wait_left_ > 0) return;
                wait_started_ = false;
                ++next_;
                continue;
            default:
                return;
        }
    }
}

void Script::finish_command(Machine& machine) {
    ++next_;
    idle_polls_ = 0;
    advance(machine);
}

void Script::key_read(Machine& machine) {
    if (!key_put_ || !machine.state().keyboard.empty()) return;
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
                state.mouse.buttons |= c.button;
                finish_command(machine);
                return Poll::applied;
            case Kind::release:
                state.mouse.buttons &= uint8_t(~c.button);
                finish_command(machine);
                return Poll::applied;
            case Kind::wait:
                ++state.clock.virtual_retraces;
                if (--wait_left_ == 0) {
                    wait_started_ = false;
                    finish_command(machine);
                }
                return Poll::idle;
            default:
                break;  // a key waiting to be read
        }
    }
    ++state.clock.virtual_retraces;
    return ++idle_polls_ >= idle_poll_limit ? Poll::ended : Poll::idle;
}

}  // namespace machine
