// A state file of any bytes. Whatever it held, the values read from it must survive a write
// and a second read unchanged, since the editor writes them back at every end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "kolva/settings/options.h"
#include "kolva/settings/settings.h"
#include "kolva/settings/state_file.h"
#include "machine/host/machine.h"

namespace {

bool same_state(const kolva::Settings& a, const kolva::Settings& b) {
    return a.main_pos == b.main_pos && a.about_pos == b.about_pos && a.files_pos == b.files_pos &&
           a.files_sort == b.files_sort && a.files_lower == b.files_lower &&
           a.files_stat == b.files_stat && a.files_mask == b.files_mask;
}

// Options whose program folder, where the state file lives, is the scratch folder.
struct StateOptions {
    StateOptions() {
        const std::string dir = fuzz::scratch_dir().string();
        std::strncpy(options.program_dir.data(), dir.c_str(), options.program_dir.size() - 1);
    }
    kolva::Options options;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static machine::Machine machine;
    static const StateOptions state;
    const kolva::Options& options = state.options;

    fuzz::write_file("kolvastat", data, size);
    kolva::Settings first;
    kolva::read_state_file(machine, options, first);
    kolva::write_state_file(machine, options, first);
    kolva::Settings second;
    kolva::read_state_file(machine, options, second);
    if (!same_state(first, second)) std::abort();
    return 0;
}
