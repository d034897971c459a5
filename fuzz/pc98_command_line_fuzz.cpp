// The host tool's command line: the input is its arguments, separated by zero bytes, after a
// first byte that chooses the machine image it finds: none, a new machine's, or the image cut
// short. The tool runs as its own main() in a fresh folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kolva_run.h"
#include "machine/front_ends/front_end.h"
#include "machine/host/machine.h"
#include "tools/commands.h"
#include "tools/file_palette.h"
#include "tools/picture.h"
#include "tools/read_picture.h"

// The tool's own source, its main() under another name; the headers it includes are in already.
#define main pc98_main
#include "tools/main.cpp"
#undef main

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::prepare_whole_runs(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0 || !fuzz::sandboxed({fuzz::scratch_dir().string()})) return 0;
    const std::filesystem::path dir = fuzz::fresh_folder("pc98");
    const std::string image = (dir / "machine.img").string();
    if (data[0] % 3 != 0) {
        machine::Machine fresh;
        std::string error;
        fresh.end_program();
        fresh.save_image(image, error);
        if (data[0] % 3 == 2) std::filesystem::resize_file(image, 100);
    }
    std::vector<std::string> args{"pc98", ""};
    for (std::size_t i = 1; i < size && i < 1024; ++i) {
        if (data[i] != 0)
            args.back() += char(data[i]);
        else if (args.size() < 8)
            args.emplace_back();
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    ::setenv("PC98_MACHINE", image.c_str(), 1);
    ::setenv("PC98_DISPLAY", "none", 1);
    ::unsetenv("PC98_INPUT");
    const std::filesystem::path back = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    pc98_main(int(args.size()), argv.data());
    std::filesystem::current_path(back);
    return 0;
}
