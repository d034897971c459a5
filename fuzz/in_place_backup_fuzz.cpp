// A backup of a file written in place, of any bytes. A sound one reads back the same once
// written again; and a start's repair by it, made to name a file of the scratch folder, leaves
// that file whole: as it was when it held the previous or the new bytes, else the previous bytes.
// A backup that fails its check, or names another file, never changes the file.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "machine/host/in_place_backup.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_all(const fs::path& path, std::span<const uint8_t> bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::span<const uint8_t> input(data, size);
    const std::optional<machine::ReadBackup> read = machine::read_backup(input);
    if (read && read->sound) {
        const auto again = machine::read_backup(machine::backup_bytes(read->backup));
        if (!again || !again->sound || again->backup.file_name != read->backup.file_name ||
            again->backup.old_bytes != read->backup.old_bytes ||
            again->backup.new_size != read->backup.new_size ||
            again->backup.new_crc != read->backup.new_crc)
            std::abort();
    }

    // The file holds the input's first bytes; the backup is the input itself, or the input's
    // backup made to name the file.
    const fs::path file = fuzz::scratch_dir() / "c.kcf";
    const fs::path backup = fuzz::scratch_dir() / ".kolva-keep.Fuzz01";
    const std::vector<uint8_t> before(input.begin(),
                                      input.begin() + long(std::min<size_t>(size, 64)));
    write_all(file, before);
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) std::abort();
    const bool names_file = read.has_value() && read->sound;
    if (names_file) {
        machine::InPlaceBackup named = read->backup;
        named.device = uint64_t(status.st_dev);
        named.inode = uint64_t(status.st_ino);
        write_all(backup, machine::backup_bytes(named));
    } else {
        write_all(backup, input);
    }
    const std::vector<machine::Repaired> repairs =
        machine::repair_in_place_writes(file.string(), ".kolva-keep.");
    const std::vector<uint8_t> after = read_all(file);
    if (!names_file) {
        if (after != before) std::abort();
    } else {
        if (repairs.size() != 1) std::abort();
        const bool restored = repairs[0].repair == machine::Repair::restored;
        if (after != (restored ? read->backup.old_bytes : before)) std::abort();
        if (fs::exists(backup)) std::abort();
    }
    fs::remove(backup);
    return 0;
}
