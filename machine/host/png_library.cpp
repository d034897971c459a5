// Opens the PNG module once, at the first picture read or written.
#include "machine/host/png_library.h"

#include "machine/front_ends/module_library.h"

namespace machine {

namespace {

ModuleLibrary png_library(PC98_PNG_LIBRARY, "the PNG library");

}  // namespace

Pc98PngReader png_reader(std::string& error) {
    return reinterpret_cast<Pc98PngReader>(png_library.entry("pc98_png_read", error));
}

Pc98PngWriter png_writer(std::string& error) {
    return reinterpret_cast<Pc98PngWriter>(png_library.entry("pc98_png_write_rgb", error));
}

}  // namespace machine
