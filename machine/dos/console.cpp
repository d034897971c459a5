#include "machine/dos/console.h"

namespace machine {

namespace {
constexpr char esc = 0x1b;
constexpr std::size_t csi_limit = 32;  // of the parameters kept; longer ones mean nothing
}  // namespace

std::string Console::filter(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (in_) {
            case In::text:
                if (c == esc)
                    in_ = In::escape;
                else
                    out += c;
                break;
            case In::escape:
                in_ = In::text;
                if (c == '[') {
                    in_ = In::csi;
                    csi_.clear();
                } else if (c == '=') {
                    in_ = In::position;
                    position_left_ = 2;
                } else if (c == ')' || c == '(') {
                    in_ = In::charset;
                } else if (c == '*') {
                    ++clears_;
                }
                break;  // any other ESC and letter is a two-byte control
            case In::csi:
                // Parameters are digits, ';' and the private marks; a byte from '@' on ends it.
                if (c >= 0x40 && c <= 0x7e) {
                    in_ = In::text;
                    control_done(c);
                } else if (csi_.size() < csi_limit) {
                    csi_ += c;
                }
                break;
            case In::position:
                if (--position_left_ == 0) in_ = In::text;
                break;
            case In::charset:
                in_ = In::text;
                break;
        }
    }
    return out;
}

void Console::control_done(char final) {
    if (final == 'J' && csi_ == "2") ++clears_;
}

}  // namespace machine
