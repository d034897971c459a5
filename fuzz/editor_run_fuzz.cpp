// Whole runs of the editor driven by fuzzed events: the input is read three bytes at a time as
// pointer moves, clicks, presses and releases of either button anywhere on the screen, keys and
// waits, which become the machine's input script; the run then ends with Escape. Each input runs
// on the 16-colour and on the 256-colour screen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kolva_run.h"

namespace {

const char* const named_keys[] = {"esc", "enter", "bs", "del", "left", "right", "up", "down"};

// The script lines of one event. A key waits in the script until the editor reads it, and the
// editor reads no key while it follows a held button (a drag), so the buttons go up first.
class Events {
  public:
    std::string event(uint8_t kind, uint8_t a, uint8_t b) {
        const std::string at =
            " " + std::to_string(a * 640 / 256) + " " + std::to_string(b * 400 / 256);
        switch (kind % 8) {
            case 0:
                return "move" + at;
            case 1:
                return "click left" + at;
            case 2:
                return "click right" + at;
            case 3:
                held_left_ = true;
                return "move" + at + "\npress left";
            case 4:
                (a & 1 ? held_left_ : held_right_) = false;
                return a & 1 ? "release left" : "release right";
            case 5:
                held_right_ = true;
                return "move" + at + "\npress right";
            case 6:
                return releases() +
                       (b < 64 ? std::string("key ") + named_keys[a % std::size(named_keys)]
                               : fuzz::key_line(a));
            default:
                return "wait " + std::to_string(a % 32 + 1);
        }
    }

  private:
    std::string releases() {
        std::string lines = std::string(held_left_ ? "release left\n" : "") +
                            (held_right_ ? "release right\n" : "");
        held_left_ = held_right_ = false;
        return lines;
    }
    bool held_left_ = false, held_right_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::prepare_whole_runs(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string script;
    Events events;
    for (std::size_t i = 0; i + 3 <= size && i < 3 * 400; i += 3)
        script += events.event(data[i], data[i + 1], data[i + 2]) + "\n";
    script += fuzz::script_end;
    // The same events on both screens.
    fuzz::run_kolva({"-i"}, script);
    fuzz::run_kolva({"-i"}, script, machine::ScreenMode::colours256);
    return 0;
}
