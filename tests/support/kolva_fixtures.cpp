// Makes and reads back the files around the whole-program runs of kolva:
//
//   kolva_fixtures make IMAGE KIND                a machine image, KIND as in fixtures.h
//   kolva_fixtures palette IMAGE                  prints the palette registers
//   kolva_fixtures driver IMAGE                   prints the resident driver's palette
//   kolva_fixtures colors FILE                    writes the standard colour file
//   kolva_fixtures check-kcf FILE [CHANGE...]     FILE is the standard colour file so changed
//   kolva_fixtures kcf FILE old|kissgs SALT       16 sets of the pattern
//   kolva_fixtures many DIR FIRST COUNT           old-format pattern files P<i>.KCF
//   kolva_fixtures mag FILE SALT                  a MAG head with set 0 of the pattern
//   kolva_fixtures check FILE SET FROM SALT       set SET of FILE is set FROM of the pattern
//   kolva_fixtures layout FILE old|kissgs SIZE    FILE is a KCF file of that layout and size
//   kolva_fixtures pixel PNG X Y                  prints a pixel's levels
//   kolva_fixtures same PNG PNG                   the two screens are alike pixel for pixel
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

int number(const std::string& text) {
    return std::atoi(text.c_str());
}

int run(const std::vector<std::string>& a) {
    using namespace fixtures;
    const std::string command = a.empty() ? "" : a[0];
    const size_t n = a.size();
    if (command == "make" && n == 3) return make_image(a[1], a[2]);
    if (command == "palette" && n == 2) return print_palette(a[1]);
    if (command == "driver" && n == 2) return print_driver(a[1]);
    if (command == "colors" && n == 2) return write_colors(a[1]);
    if (command == "check-kcf" && n >= 2) return check_colors(a[1], Changes(a).subspan(2));
    if (command == "kcf" && n == 4) return write_pattern(a[1], a[2], number(a[3]));
    if (command == "many" && n == 4) return write_many(a[1], number(a[2]), number(a[3]));
    if (command == "mag" && n == 3) return write_mag(a[1], number(a[2]));
    if (command == "check" && n == 5)
        return check_pattern(a[1], number(a[2]), number(a[3]), number(a[4]));
    if (command == "layout" && n == 4)
        return check_layout(a[1], a[2], std::strtoull(a[3].c_str(), nullptr, 10));
    if (command == "pixel" && n == 4) return print_pixel(a[1], number(a[2]), number(a[3]));
    if (command == "same" && n == 3) return compare_screens(a[1], a[2]);
    std::fprintf(stderr, "usage: see the head of kolva_fixtures.cpp\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    return run(std::vector<std::string>(argv + 1, argv + argc));
}
