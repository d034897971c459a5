// Shared plumbing of the fuzz targets: the input as a stream or as a file on disk, since most
// readers take a FILE* or a path.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// The bytes as a read-only stream (an empty input reads as an empty file).
inline std::FILE* open_bytes(const uint8_t* data, std::size_t size) {
    if (size == 0) return std::fopen("/dev/null", "rb");
    return fmemopen(const_cast<uint8_t*>(data), size, "rb");
}

// A folder of this process's own, kept short so that paths built from it fit 80-character
// buffers; made on first use.
inline const std::filesystem::path& scratch_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("pc98fuzz." + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Writes the bytes to `name` in the scratch folder and returns the file's path.
inline std::string write_file(const char* name, const uint8_t* data, std::size_t size) {
    std::filesystem::path path = scratch_dir() / name;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path.string();
}

// Stream that swallows what a reader reports.
inline std::FILE* null_stream() {
    static std::FILE* sink = std::fopen("/dev/null", "wb");
    return sink;
}

}  // namespace fuzz
