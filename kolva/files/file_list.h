// The file selector's directory: the current directory and the list of its entries, read
// through the DOS file search into a block of far memory, masked, sorted and asked for status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kolva/files/dir_reader.h"
#include "machine/host/machine.h"

namespace kolva {

constexpr std::size_t path_size = 80;  // every path buffer: at most 79 characters

// stat_state: the file status not asked yet, asked and failed, or size and mode valid.
constexpr uint8_t stat_not_asked = 0;
constexpr uint8_t stat_failed = 1;
constexpr uint8_t stat_valid = 2;
constexpr uint16_t mode_directory = 0x4000;

// One entry as it lies in far memory: 21 bytes, no padding.
#pragma pack(push, 1)
struct FileEntry {
    uint32_t size;
    uint16_t mode;
    uint8_t stat_state;
    char name[14];  // the DOS name, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(FileEntry) == 21);

constexpr int16_t file_list_entries = 1024;
constexpr uint32_t file_list_block_size = uint32_t(file_list_entries) * sizeof(FileEntry);

struct FileListing {
    // `block` is the far block of file_list_block_size that start-up takes and gives back.
    FileListing(machine::Machine& m, const machine::FarPtr& block)
        : machine(m), file_list_block(block) {}
    FileListing(const FileListing&) = delete;
    FileListing& operator=(const FileListing&) = delete;

    // The entries in far memory; null while no block is there.
    FileEntry* file_list() const;

    machine::Machine& machine;
    const machine::FarPtr& file_list_block;
    char current_dir[path_size] = {};
    int16_t file_count = 0;
    DirReader reader;
};

// Reads `current_dir` again, then masks and sorts as the options say.
void rescan_files(FileListing& listing, bool mask, bool sort);
// Fills the list with the names of a directory; the number read, 0 when it cannot be searched.
int16_t scan_directory(FileListing& listing, const char* path);
// Keeps .kcf and .mag files, directories and entries whose status cannot be read.
void mask_entries(FileListing& listing);
void sort_entries(FileListing& listing);
int compare_entry_names(const FileEntry& a, const FileEntry& b);
// Asks the status of the entry `name` of the current directory into `entry`.
void stat_entry(const FileListing& listing, FileEntry& entry, const char* name);

}  // namespace kolva
