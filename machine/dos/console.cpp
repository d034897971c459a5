/*
 * Makes program text fit for the host's terminal in two ways. Messages are formatted whole,
 * escaped byte by byte and written in one call. Console output goes through a state machine that
 * swallows escape sequences and hands the remaining bytes to the same escaping step. Its state
 * outlives a call, so pieces of one output must reach the same object in order.
 */
#include "machine/dos/console.h"

#include <cerrno>
#include <cstring>

namespace machine {

namespace {
constexpr char esc = 0x1b;
constexpr std::size_t csi_limit = 32;  // of the parameters kept; longer ones mean nothing

// Bytes from 0x80 up pass raw, which keeps multibyte characters whole. A carriage return, 0x0d,
// gives the digits 0, 1 and 5 and so becomes "\015".
void append_shown(std::string& out, char c) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 0x20 && byte != 0x7f) || c == '\a' || c == '\n' || c == '\t') {
        out += c;
        return;
    }
    const char escaped[] = {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)),
                            char('0' + (byte & 7))};
    out.append(escaped, sizeof escaped);
}
}  // namespace

std::string escape_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) append_shown(out, c);
    return out;
}

std::optional<std::string> vformat(const char* format, std::va_list args) {
    std::va_list again;
    // The measuring pass uses up `args`, so the second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    std::optional<std::string> text;
    if (length >= 0) {
        text.emplace(std::size_t(length), '\0');
        std::vsnprintf(text->data(), text->size() + 1, format, again);
    }
    va_end(again);
    return text;
}

int vprint_escaped(std::FILE* stream, const char* format, std::va_list args) {
    const std::optional<std::string> text = vformat(format, args);
    if (!text) return -1;
    const std::string shown = escape_controls(*text);
    // The result counts the bytes before escaping: "a\r" returns 2 although five bytes are
    // written.
    return std::fwrite(shown.data(), 1, shown.size(), stream) == shown.size() ? int(text->size())
                                                                              : -1;
}

int print_escaped(std::FILE* stream, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int length = vprint_escaped(stream, format, args);
    va_end(args);
    return length;
}

bool output_written(std::FILE* stream) {
    // The flush comes first so that buffered bytes are tried; the stream's error flag then still
    // tells of a write that failed earlier.
    return std::fflush(stream) == 0 && !std::ferror(stream);
}

int end_standard_output(const char* program, int status) {
    errno = 0;
    if (output_written(stdout)) return status;
    // A failure seen by an earlier flush leaves no reason behind.
    const char* reason = errno ? std::strerror(errno) : "a write failed";
    print_escaped(stderr, "%s: cannot write the standard output: %s\n", program, reason);
    return 1;
}

std::string Console::filter(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (in_) {
            case In::text:
                if (c == esc)
                    in_ = In::escape;
                else
                    append_shown(out, c);
                break;
            case In::escape:
                // Set first, so that a byte matching no branch below ends the sequence and is
                // dropped with its ESC.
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
                    // Past the limit bytes are dropped but the state stays, so an overlong
                    // sequence is still swallowed up to its final byte.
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
    // The parameters must be exactly "2"; ESC [J and ESC [0J are swallowed without being counted.
    if (final == 'J' && csi_ == "2") ++clears_;
}

}  // namespace machine
