// Opens the PNG module once, at the first picture read or written.
#include "machine/host/png_library.h"

#include <dlfcn.h>

#include <filesystem>

namespace machine {

namespace {

void* png_entry(const char* name, std::string& error) {
    // Opened once and never closed: a program that reads one PNG often writes another.
    static void* library = nullptr;
    static std::string why;
    if (!library && why.empty()) {
        const std::string path = png_library_path();
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* text = dlerror();
            why = "the PNG library cannot be loaded (" + std::string(text ? text : path) + ")";
        }
    }
    if (!library) {
        error = why;
        return nullptr;
    }
    void* entry = dlsym(library, name);
    if (!entry) error = "the PNG library " + png_library_path() + " lacks " + name;
    return entry;
}

}  // namespace

std::string png_library_path() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (program.parent_path() / PC98_PNG_LIBRARY).lexically_normal().string();
}

Pc98PngReader png_reader(std::string& error) {
    return reinterpret_cast<Pc98PngReader>(png_entry("pc98_png_read", error));
}

Pc98PngWriter png_writer(std::string& error) {
    return reinterpret_cast<Pc98PngWriter>(png_entry("pc98_png_write_rgb", error));
}

}  // namespace machine
