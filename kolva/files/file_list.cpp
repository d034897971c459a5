/*
 * Builds the selector's list in place in one far block, where the first file_count entries count.
 * A rescan reads the names, drops the unwanted ones and sorts the rest; without a block the list
 * stays empty. Status is asked only where needed: a fresh scan leaves it unasked, and masking asks
 * for names whose suffix does not already keep them.
 */
#include "kolva/files/file_list.h"

#include <cstring>

#include "kolva/files/paths.h"

namespace kolva {

FileEntry* FileListing::file_list() const {
    if (file_list_block.is_null()) return nullptr;
    return reinterpret_cast<FileEntry*>(machine.far_bytes(file_list_block, file_list_block_size));
}

void rescan_files(FileListing& listing, bool mask, bool sort) {
    listing.file_count = scan_directory(listing, listing.current_dir);
    if (mask) mask_entries(listing);
    if (sort && listing.file_count > 0) sort_entries(listing);
}

int16_t scan_directory(FileListing& listing, const char* path) {
    FileEntry* entries = listing.file_list();
    if (!entries) return 0;
    // Zeroing marks every status as not asked and ends each name with a NUL, since the copy below
    // fills at most 13 of the 14 bytes.
    std::memset(entries, 0, file_list_block_size);
    DirReader* reader = dir_open(listing.machine, listing.reader, path);
    if (!reader) return 0;
    int16_t count = 0;
    // Names beyond the 1024 entries of the block are left unread.
    while (count < file_list_entries) {
        const char* name = dir_read(reader);
        if (!name) break;
        std::strncpy(entries[count].name, name, sizeof entries[count].name - 1);
        ++count;
    }
    dir_close(reader);
    return count;
}

void mask_entries(FileListing& listing) {
    FileEntry* entries = listing.file_list();
    if (!entries) return;
    int16_t kept = 0;
    for (int16_t i = 0; i < listing.file_count; ++i) {
        FileEntry& entry = entries[i];
        bool keep = has_suffix(entry.name, ".kcf") || has_suffix(entry.name, ".mag") ||
                    has_suffix(entry.name, ".png");
        if (!keep) {
            stat_entry(listing, entry, entry.name);
            keep = entry.stat_state == stat_failed ||
                   (entry.stat_state == stat_valid && (entry.mode & mode_directory));
        }
        if (!keep) continue;
        // Closes the gaps: if entries 0 and 2 stay, entry 2 moves to slot 1. As kept never exceeds
        // i, no unread entry is overwritten.
        if (kept != i) entries[kept] = entry;
        ++kept;
    }
    listing.file_count = kept;
}

int compare_entry_names(const FileEntry& a, const FileEntry& b) {
    return std::strncmp(a.name, b.name, sizeof a.name);  // compares as unsigned bytes
}

// Insertion sort: equal names keep their order.
void sort_entries(FileListing& listing) {
    FileEntry* entries = listing.file_list();
    if (!entries) return;
    for (int16_t i = 1; i < listing.file_count; ++i) {
        // A copy is needed because the shifting below overwrites slot i.
        FileEntry moving = entries[i];
        int16_t j = i;
        for (; j > 0 && compare_entry_names(entries[j - 1], moving) > 0; --j)
            entries[j] = entries[j - 1];
        entries[j] = moving;
    }
}

void stat_entry(const FileListing& listing, FileEntry& entry, const char* name) {
    // Set first so that both early returns leave the entry failed; size and mode count only once
    // the state is stat_valid.
    entry.stat_state = stat_failed;
    char path[path_size];
    if (!entry_path(listing, path, sizeof path, name)) return;  // too long: no such file
    machine::DosStat status;
    if (listing.machine.stat(path, &status) != 0) return;
    entry.stat_state = stat_valid;
    entry.mode = status.mode;
    entry.size = status.size;
}

}  // namespace kolva
