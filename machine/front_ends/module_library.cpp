/*
 * Opens a shared library when an entry is first asked for and looks entries up in it.
 */
#include "machine/front_ends/module_library.h"

#include <dlfcn.h>

#include <filesystem>

namespace machine {

std::string ModuleLibrary::path() const {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (program.parent_path() / from_program_).lexically_normal().string();
}

void* ModuleLibrary::entry(const char* name, std::string& error) {
    // A failed load leaves why_ filled, so later calls repeat that reason and do not try again.
    if (!handle_ && why_.empty()) {
        const std::string where = path();
        // RTLD_NOW makes an unresolved function fail here, with a message, and not in a later
        // call.
        handle_ = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* text = dlerror();
            why_ = std::string(called_) + " cannot be loaded (" + (text ? text : where) + ")";
        }
    }
    if (!handle_) {
        error = why_;
        return nullptr;
    }
    void* found = dlsym(handle_, name);
    if (!found) error = std::string(called_) + " " + path() + " lacks " + name;
    return found;
}

}  // namespace machine
