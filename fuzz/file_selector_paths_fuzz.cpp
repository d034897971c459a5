// Paths typed into the file selector's fields, then used: the input holds the texts of the
// directory field, the file name field and the colour file field, and a list of actions, all
// four separated by zero bytes. Each text is typed over the field's old one and accepted with
// Enter; each action byte presses one of Load 1set, Load all, Save all, the KISS/GS toggle,
// the first three rows of the list (".", "..", the first entry) or the directory field again.
// A field takes only what fits its width, so the selector's path routines get the texts of the
// first two fields at every length up to their buffers first, on their own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kolva/files/file_list.h"
#include "kolva/files/paths.h"
#include "kolva_run.h"
#include "machine/host/machine.h"

namespace {

// The selector's widgets on the screen, its window at (24, 48): each field's click and the
// most characters it shows (a field holds no more than fit its width).
struct Field {
    const char* click;
    int shown;
};
constexpr Field directory_field{"click left 44 90", 32};
constexpr Field file_name_field{"click left 100 106", 14};
constexpr Field colour_file_field{"click left 44 54", 32};
const char* const actions[] = {
    "click left 174 120",  // Load 1set
    "click left 40 70",    // Load all
    "click left 84 70",    // Save all
    "click left 178 70",   // KISS/GS
    "click left 44 121",   // "."
    "click left 44 135",   // ".."
    "click left 44 149",   // the first entry after them
    "click left 44 90\nkey enter",
};

std::string typed(const Field& field, const std::string& text) {
    std::string lines = std::string(field.click) + "\n";
    for (int i = 0; i < field.shown; ++i) lines += "key bs\n";
    // Enter and Escape would end the typing; the rest of the text would reach the editor.
    for (unsigned char c : text)
        if (c != '\n' && c != '\r' && c != 27) lines += fuzz::key_line(c) + "\n";
    return lines + "key enter\n";
}

// The directory as the current one, its parents up to ten levels, the name joined to each, and
// each listing read.
void walk(const std::string& dir, const std::string& name) {
    machine::Machine m;
    const machine::FarPtr block = m.farmalloc(kolva::file_list_block_size);
    kolva::FileListing listing(m, block);
    if (kolva::set_directory(listing, dir.c_str()) != 0) return;
    char joined[kolva::path_size];
    for (int level = 0; level < 10; ++level) {
        kolva::entry_path(listing, joined, sizeof joined, name.c_str());
        kolva::is_directory(m, joined);
        kolva::rescan_files(listing, level % 2 == 0, level % 3 == 0);
        if (kolva::go_up(listing) != 0) break;
    }
    m.farfree(block);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::prepare_whole_runs(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size && i < 1024; ++i) {
        if (data[i] == 0 && parts.size() < 4)
            parts.emplace_back();
        else
            parts.back() += char(data[i]);
    }
    parts.resize(4);
    if (!fuzz::sandboxed({fuzz::scratch_dir().string()})) return 0;
    walk(parts[0].substr(0, kolva::path_size - 1), parts[1].substr(0, 13));
    // The files button, and a few retraces for the list to be read.
    std::string script = "click left 494 46\nwait 5\n";
    script += typed(directory_field, parts[0]) + "wait 3\n";
    script += typed(file_name_field, parts[1]);
    script += typed(colour_file_field, parts[2]);
    for (unsigned char a : parts[3])
        script += std::string(actions[a % std::size(actions)]) + "\nwait 3\n";
    script += fuzz::script_end;
    fuzz::run_kolva({"-i"}, script);
    return 0;
}
