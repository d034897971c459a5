// An LZH archive of any bytes unpacked into a fresh folder, within small bounds: whatever it
// holds, nothing may appear in the scratch folder but the archive and the folder it unpacks to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_input.h"
#include "lzh/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path root = fuzz::scratch_dir() / "lzh";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root / "in");
    const std::string archive = (root / "in" / "doll.lzh").string();
    std::ofstream(archive, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::string error;
    const bool unpacked =
        lzh::unpack(archive, (root / "in" / "doll").string(), error, lzh::Bounds{1 << 20, 64});
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.path().filename() != "in") std::abort();
    for (const auto& entry : fs::directory_iterator(root / "in")) {
        const std::string name = entry.path().filename().string();
        if (name != "doll.lzh" && !(unpacked && name == "doll")) std::abort();
    }
    if (!unpacked && error.empty()) std::abort();
    return 0;
}
