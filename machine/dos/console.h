// The console the DOS programs write their standard output to. Text passes to the host's
// stream; the escape sequences of the PC-9801's console drive its text screen (ESC [2J and
// ESC * clear it, ESC [ ... moves the cursor and sets attributes, ESC = row column places the
// cursor, ESC ) selects the character set), which the front ends do not show, so they never
// reach the host's terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace machine {

class Console {
  public:
    // The text of `text` that the host sees; a sequence cut between two writes is finished by
    // the next.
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
