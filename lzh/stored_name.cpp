#include "lzh/stored_name.h"

#include <algorithm>
#include <cstddef>

namespace lzh {

namespace {

// Header layouts: byte 20 the level. Levels 0 and 1 hold the name's length at 21 and the name
// from 22; level 1's base header (its length + 2 in byte 0) ends with the size of the first
// extended header. Level 2 has that size at 24 and its extended headers from 26; level 3 a
// 4-byte size at 24 and extended headers from 28. An extended header is its type, its body and
// the size of the next one (0 after the last); the size counts all three. Type 1 holds the file
// name, type 2 the folder's, its parts ended by 0xff.
constexpr std::size_t level_at = 20;
constexpr uint8_t file_name_type = 0x01;
constexpr uint8_t folder_name_type = 0x02;

std::size_t little_endian(std::span<const uint8_t> bytes, std::size_t at, std::size_t width) {
    std::size_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes[at + i];
    return value;
}

std::string with_slashes(std::span<const uint8_t> bytes) {
    std::string text(bytes.begin(), bytes.end());
    std::replace(text.begin(), text.end(), '\\', '/');
    std::replace(text.begin(), text.end(), char(0xff), '/');
    return text;
}

}  // namespace

std::optional<std::string> stored_name(std::span<const uint8_t> header) {
    if (header.size() <= level_at) return std::nullopt;
    const uint8_t level = header[level_at];
    std::string file, folder;
    std::size_t width = 2, size_at = 0;
    if (level <= 1) {
        if (header.size() < 22 || header.size() < 22u + header[21]) return std::nullopt;
        file = with_slashes(header.subspan(22, header[21]));
        if (level == 0) return file;
        size_at = std::size_t(header[0]);  // the base header's last two bytes
    } else if (level == 2) {
        size_at = 24;
    } else if (level == 3) {
        width = 4;
        size_at = 24;
    } else {
        return std::nullopt;
    }
    if (size_at + width > header.size()) return std::nullopt;
    std::size_t size = little_endian(header, size_at, width);
    for (std::size_t at = size_at + width; size != 0;) {
        if (size < 1 + width || size > header.size() - at) return std::nullopt;
        const std::span<const uint8_t> body = header.subspan(at + 1, size - 1 - width);
        if (header[at] == file_name_type) file = with_slashes(body);
        if (header[at] == folder_name_type) folder = with_slashes(body);
        at += size;
        size = little_endian(header, at - width, width);
    }
    if (!folder.empty() && !folder.ends_with('/')) folder += '/';
    return folder + file;
}

}  // namespace lzh
