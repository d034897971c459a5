// A file of several hard links is written in place, so that every link sees the new bytes,
// behind a backup of its previous bytes that is the journal of the write: the backup names the
// file and carries the sizes and checksums of the previous and the new bytes, so that a later run
// tells by itself what a writer that stopped on the way left, and puts it right.
//
// A backup is written whole under a held temporary name and only then linked to its own name,
// so that a backup's name never shows a backup half written:
//   in-place backup 1\n
//   file <length> <the file's name in its folder, that many bytes>\n
//   device <number>\n
//   inode <number>\n
//   old <size> <CRC-32>\n     the previous bytes, which follow the head
//   new <size> <CRC-32>\n     the bytes written in their place
//   head <CRC-32>\n           of every byte of the head above this line
//   <the previous bytes>
// Numbers are decimal; the CRC-32 is zlib's. A backup that fails any of these checks is never
// trusted.
#pragma once

#include <sys/stat.h>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/host/replace_file.h"

namespace machine {

struct InPlaceBackup {
    std::string file_name;  // as it is named in the folder the backup lies in
    uint64_t device = 0;
    uint64_t inode = 0;
    std::vector<uint8_t> old_bytes;
    uint64_t new_size = 0;
    uint32_t new_crc = 0;
};

// The bytes of a backup file.
std::vector<uint8_t> backup_bytes(const InPlaceBackup& backup);

// A backup read from its bytes: nullopt when they hold no sound head (they belong to no file
// then); `sound` is false when the head is sound but the previous bytes fail their check.
struct ReadBackup {
    InPlaceBackup backup;
    bool sound = false;
};
std::optional<ReadBackup> read_backup(std::span<const uint8_t> bytes);

// The backups named `prefix` and six characters beside `target` (a path that leads to no link)
// whose head names that file by its device and inode, in the order of their names.
std::vector<std::string> backups_of(const std::string& target, const std::string& prefix);

// Writes `new_bytes` into the file `target`, open on `fd` for reading and writing and held by
// the caller, whose bytes are `old_bytes` and whose status is `status`. The backup is named
// `backup_name` (ending in XXXXXX) beside it, made through a held file named `temp_name`; it is
// removed once the new bytes are on the disk, or once the previous bytes went back after a failed
// write. Only a writer that stops on the way leaves it.
Replaced rewrite_in_place(int fd, const struct stat& status, const std::string& target,
                          const std::string& temp_name, const std::string& backup_name,
                          std::span<const uint8_t> old_bytes, std::span<const uint8_t> new_bytes,
                          std::string& error);

// What a start found of a write in place that stopped, for one backup of the file.
enum class Repair {
    in_use,      // another program holds the backup: its write is still going on
    kept_new,    // the file holds the new bytes whole; the backup is removed
    kept_old,    // the file holds the previous bytes whole; the backup is removed
    restored,    // the file was damaged and has its previous bytes back; the backup is removed
    distrusted,  // the backup fails its own check: the file and the backup are left as they are
    failed,      // the previous bytes could not be put back (the reason in `error`); both stay
};
struct Repaired {
    std::string backup;  // its path
    Repair repair = Repair::in_use;
    std::string error;
};

// Puts right the file `path` stands for (through its symbolic links) after writes in place that
// stopped, by each backup named `prefix` and six characters beside it that names that file.
std::vector<Repaired> repair_in_place_writes(const std::string& path, const std::string& prefix);

}  // namespace machine
