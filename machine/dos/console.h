// The console the DOS programs write their standard output to. Text passes to the host's
// stream; the escape sequences of the PC-9801's console drive its text screen (ESC [2J and
// ESC * clear it, ESC [ ... moves the cursor and sets attributes, ESC = row column places the
// cursor, ESC ) selects the character set), which the front ends do not show, so they never
// reach the host's terminal.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace machine {

// What the host's terminal is given of `text`: no control byte but BEL, LF and TAB goes raw, any
// other (ESC among them, and DEL) as a backslash and three octal digits, "\033", so that a name
// in a message cannot drive the terminal.
std::string escape_controls(std::string_view text);

// The text vsnprintf makes of `format` and `args`; nothing when the format fails.
std::optional<std::string> vformat(const char* format, std::va_list args);

// Formats like vfprintf and writes the text to `stream` through escape_controls; the messages
// and traces of every program go this way. Returns the formatted length, or < 0 on a failure.
int vprint_escaped(std::FILE* stream, const char* format, std::va_list args);
int print_escaped(std::FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Flushes `stream`; false when a byte written to it did not arrive (a full disk, a file-size
// limit, a closed pipe). Every program checks its standard output so before it ends.
bool output_written(std::FILE* stream);

// A program's exit status once its standard output has been checked: `status`, or 1 after
// "PROGRAM: cannot write the standard output: REASON" on the standard error stream.
int end_standard_output(const char* program, int status);

class Console {
  public:
    // The text of `text` that the host sees, its control bytes escaped as escape_controls
    // does; a sequence cut between two writes is finished by the next.
    std::string filter(std::string_view text);
    uint32_t clears() const { return clears_; }  // of the text screen, since the machine started

  private:
    void control_done(char final);

    enum class In { text, escape, csi, position, charset } in_ = In::text;
    int position_left_ = 0;  // bytes of ESC = still to come
    std::string csi_;        // parameters of ESC [ so far
    uint32_t clears_ = 0;
};

}  // namespace machine
