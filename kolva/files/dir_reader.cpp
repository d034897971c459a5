/*
 * Turns a directory path into a DOS wildcard search and hands out the names one at a time.
 * dir_open runs the find-first at once and leaves its result pending in the caller's reader;
 * dir_read gives that one out before it asks for the next. The reader's machine pointer marks an
 * open search, so dir_read returns null after a failed open or a dir_close.
 */
#include "kolva/files/dir_reader.h"

#include <cstring>

namespace kolva {
namespace {

constexpr uint8_t every_attribute = 0xff;

// Shift JIS: the first byte of a double-byte character.
bool is_lead_byte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
}

// Whether the path ends with a separator that is a character of its own, not the second byte
// of a double-byte character.
bool ends_with_separator(const char* text, std::size_t length) {
    bool last_is_separator = false;
    // The scan has to run from the first byte: in the pair 0x83 0x5c the second byte equals a
    // backslash but belongs to the character.
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        last_is_separator = c == '/' || c == '\\';
        if (is_lead_byte(c) && i + 1 < length) {
            ++i;
            last_is_separator = false;
        }
    }
    return last_is_separator;
}

}  // namespace

bool search_pattern(const char* path, char* out, std::size_t out_size) {
    std::size_t length = std::strlen(path);
    // A bare "A:" becomes "A:*.*" without a backslash, which would turn it into the root;
    // "A:\KISS" needs 7 + 1 + 3 + 1 = 12 bytes.
    std::size_t drive = length >= 2 && path[1] == ':' ? 2 : 0;
    const char* directory = path + drive;
    std::size_t directory_length = length - drive;
    bool separator = directory_length > 0 && !ends_with_separator(directory, directory_length);
    std::size_t needed = length + (separator ? 1 : 0) + std::strlen("*.*") + 1;
    if (needed > out_size) return false;
    std::memcpy(out, path, length);
    std::size_t at = length;
    if (separator) out[at++] = '\\';
    std::memcpy(out + at, "*.*", 4);
    return true;
}

DirReader* dir_open(machine::Machine& machine, DirReader& reader, const char* path) {
    char pattern[96];
    reader = DirReader{};
    if (!search_pattern(path, pattern, sizeof pattern)) return nullptr;
    if (!machine.findfirst(pattern, every_attribute, &reader.record)) return nullptr;
    reader.machine = &machine;
    reader.first_pending = true;
    return &reader;
}

const char* dir_read(DirReader* reader) {
    if (!reader || !reader->machine) return nullptr;
    if (reader->first_pending)
        reader->first_pending = false;
    else if (!reader->machine->findnext(&reader->record))
        return nullptr;
    // The returned name lies in the reader, so the next read overwrites it.
    std::size_t length = strnlen(reader->record.name, sizeof reader->name - 1);
    std::memcpy(reader->name, reader->record.name, length);
    reader->name[length] = '\0';
    reader->length = int16_t(length);
    return reader->name;
}

void dir_close(DirReader* reader) {
    if (reader) reader->machine = nullptr;
}

}  // namespace kolva
