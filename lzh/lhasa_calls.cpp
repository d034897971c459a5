// Opens the LZH module once, at the first archive unpacked.
#include "lzh/lhasa_calls.h"

#include <dlfcn.h>

#include <filesystem>

namespace lzh {

const Pc98LhasaCalls* lhasa_calls(std::string& error) {
    // Opened once and never closed: the table points into it.
    static const Pc98LhasaCalls* calls = nullptr;
    static std::string why;
    if (!calls && why.empty()) {
        std::error_code ec;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::string path =
            (program.parent_path() / PC98_LZH_LIBRARY).lexically_normal().string();
        using Table = const Pc98LhasaCalls* (*)();
        if (void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (const auto table = reinterpret_cast<Table>(dlsym(library, "pc98_lhasa_calls")))
                calls = table();
            else
                why = "the LZH library " + path + " lacks its table";
        } else {
            const char* text = dlerror();
            why = "the LZH library cannot be loaded (" + std::string(text ? text : path) + ")";
        }
    }
    if (!calls) error = why;
    return calls;
}

}  // namespace lzh
