// Opens the PNG module once, at the first picture read or written.
#include "machine/host/png_library.h"

#include <algorithm>

#include "machine/front_ends/module_library.h"

namespace machine {

namespace {

ModuleLibrary png_library(PC98_PNG_LIBRARY, "the PNG library");

}  // namespace

bool has_png_signature(std::span<const uint8_t> bytes) {
    return bytes.size() >= sizeof png_signature &&
           std::equal(std::begin(png_signature), std::end(png_signature), bytes.begin());
}

Pc98PngReader png_reader(std::string& error) {
    return reinterpret_cast<Pc98PngReader>(png_library.entry("pc98_png_read", error));
}

Pc98PngWriter png_writer(std::string& error) {
    return reinterpret_cast<Pc98PngWriter>(png_library.entry("pc98_png_write_rgb", error));
}

}  // namespace machine
