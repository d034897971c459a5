/*
 * Rewrites a file through its open descriptor behind a backup of its previous bytes, and puts such
 * a file right after a write that stopped. rewrite_in_place makes the backup, overwrites the file
 * and removes the backup once the file is whole again. repair_in_place_writes finds the backups
 * whose head carries the file's device and inode, holds each one and lets repair compare the file
 * with both recorded states. The writing side and the reading side share one format, so the fields
 * in backup_bytes and read_backup must keep the same order. The backup has to be complete under
 * its own name before the first byte of the file changes.
 */
#include "machine/host/in_place_backup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <random>
#include <string_view>

#include "machine/host/crc32.h"
#include "machine/host/file_calls.h"
#include "machine/host/held_files.h"

namespace machine {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view magic = "in-place backup 1\n";
// A backup's head is a few lines; anything longer is no head of one.
constexpr std::size_t head_limit = 4096;

// Writes one head line with exactly one space and one newline, as the literals of read_backup
// expect: line("inode", 42) gives "inode 42\n".
std::string line(std::string_view key, uint64_t a) {
    return std::string(key) + " " + std::to_string(a) + "\n";
}

std::string line(std::string_view key, uint64_t a, uint32_t b) {
    return std::string(key) + " " + std::to_string(a) + " " + std::to_string(b) + "\n";
}

// Reads a head line by line; every read fails once one has failed.
class HeadReader {
  public:
    explicit HeadReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool literal(std::string_view text) {
        // at_ never passes the end of bytes_, as each read checks what is left before it moves on,
        // so this subtraction cannot wrap.
        if (!ok_ || bytes_.size() - at_ < text.size() ||
            std::string_view(reinterpret_cast<const char*>(bytes_.data() + at_), text.size()) !=
                text)
            return ok_ = false;
        at_ += text.size();
        return true;
    }
    // from_chars takes no leading space or sign here and reports overflow, so T sets the range:
    // 4294967296 fails as a uint32_t and is read as a uint64_t. After an earlier failure the
    // parsed value is dropped and 0 returned.
    template <class T>
    T number() {
        T value = 0;
        const char* first = reinterpret_cast<const char*>(bytes_.data() + at_);
        const char* last = reinterpret_cast<const char*>(bytes_.data() + bytes_.size());
        const auto [end, ec] = std::from_chars(first, last, value);
        if (!ok_ || ec != std::errc() || end == first) {
            ok_ = false;
            return 0;
        }
        at_ += std::size_t(end - first);
        return value;
    }
    std::string text(std::size_t length) {
        // The length comes from the file itself, so it is held against the bytes left before a
        // string of that size is made.
        if (!ok_ || bytes_.size() - at_ < length) {
            ok_ = false;
            return {};
        }
        std::string out(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return out;
    }
    // The limit counts the bytes read so far, not the size of the file, since the previous bytes
    // behind the head may be far longer.
    bool ok() const { return ok_ && at_ <= head_limit; }
    std::size_t at() const { return at_; }

  private:
    std::span<const uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

// The name `pattern` (ending in XXXXXX) with six characters of its own in place of the Xs.
std::string named_anew(const std::string& pattern) {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 random{std::random_device{}()};
    // sizeof counts the terminating null: 63 for 62 letters and digits, so the last index is 61.
    // The pattern must have at least six characters, or the start index below would wrap.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string name = pattern;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) name[i] = letters[pick(random)];
    return name;
}

// Makes the backup of `bytes` beside the file in `folder`: written whole and synced under a held
// temporary name, then linked to a name of `backup_name`'s pattern, which a crash cannot show
// half written. Returns the descriptor that holds it, with its path in `path`; -1 with errno.
int make_backup(const fs::path& folder, const std::string& temp_name,
                const std::string& backup_name, mode_t mode, std::span<const uint8_t> bytes,
                std::string& path) {
    std::string temp = (folder / temp_name).string();
    const int fd = create_held_file(temp);
    if (fd < 0) return -1;
    // The mode is set before any byte is written, so the copy of the contents is never open to
    // more users than the file's own mode allows.
    bool made = ::fchmod(fd, mode) == 0 && write_all(fd, bytes);
    constexpr int attempts = 64;
    for (int attempt = 0; made && attempt < attempts; ++attempt) {
        path = (folder / named_anew(backup_name)).string();
        // link fails with EEXIST where a rename would replace what is there, so another backup is
        // never overwritten. A taken name is tried anew up to 64 times; any other error ends the
        // attempts.
        if (::link(temp.c_str(), path.c_str()) == 0) break;
        if (errno != EEXIST || attempt + 1 == attempts) made = false;
    }
    // unlink and close may change errno, so the cause is kept across them. The temporary name goes
    // in either case: after a successful link the file lives on under its backup name.
    const int why = errno;
    ::unlink(temp.c_str());
    if (!made) {
        ::close(fd);
        errno = why;
        return -1;
    }
    // The backup's name reaches the disk before the file is cut, so a crash leaves it to find.
    sync_folder(folder);
    // The descriptor stays open, because the hold on the backup tells a repair run that its writer
    // is still at work.
    return fd;
}

// The size is compared first, so a file of another length costs no checksum.
bool holds(std::span<const uint8_t> bytes, uint64_t size, uint32_t crc) {
    return bytes.size() == size && crc32_of(bytes) == crc;
}

// The head of the backup at `path`, read without holding it; nullopt for anything else.
std::optional<ReadBackup> backup_at(const std::string& path) {
    // A symbolic link under such a name is refused, and O_NONBLOCK keeps the open from waiting on
    // a FIFO that has no writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    const bool read = read_all(fd, bytes);
    ::close(fd);
    return read ? read_backup(bytes) : std::nullopt;
}

// The name in the head takes no part, so a backup still belongs to its file after that file was
// renamed within the folder.
bool names(const InPlaceBackup& backup, const struct stat& status) {
    return backup.device == uint64_t(status.st_dev) && backup.inode == uint64_t(status.st_ino);
}

// Called with the backup held and its previous bytes checked. The result starts as failed, so an
// error on the way leaves the backup in place.
Repaired repair(const std::string& target, const std::string& path, const InPlaceBackup& backup) {
    Repaired done{path, Repair::failed, {}};
    const int file = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
    std::vector<uint8_t> now;
    // Waits for whoever has the file locked, so the bytes read next are not those of a write under
    // that lock. The new bytes are known by size and checksum alone, the previous ones in full.
    // With 3 old and 5 new bytes, a file cut to 2 matches neither and gets the 3 back.
    if (file >= 0) ::flock(file, LOCK_EX);
    if (file < 0 || !read_all(file, now)) {
        done.error = reason(errno);
    } else if (holds(now, backup.new_size, backup.new_crc)) {
        done.repair = Repair::kept_new;
    } else if (now == backup.old_bytes) {
        done.repair = Repair::kept_old;
    } else if (write_all(file, backup.old_bytes)) {
        done.repair = Repair::restored;
    } else {
        done.error = reason(errno);
    }
    if (file >= 0) ::close(file);
    if (done.repair != Repair::failed) {
        ::unlink(path.c_str());
        // The removal must last: a backup that came back after a crash would match neither state
        // of a file changed since, and its old bytes would go over the change.
        sync_folder(folder_of(target));
    }
    return done;
}

}  // namespace

std::vector<uint8_t> backup_bytes(const InPlaceBackup& backup) {
    std::string head(magic);
    // The length stands before the name, so a name with spaces or newlines reads back whole: "a b"
    // becomes "file 3 a b\n".
    head += "file " + std::to_string(backup.file_name.size()) + " " + backup.file_name + "\n";
    head += line("device", backup.device);
    head += line("inode", backup.inode);
    head += line("old", backup.old_bytes.size(), crc32_of(backup.old_bytes));
    head += line("new", backup.new_size, backup.new_crc);
    // The checksum is worked out before its line is appended, so it covers the lines above and not
    // itself.
    head += line("head", crc32_of({reinterpret_cast<const uint8_t*>(head.data()), head.size()}));
    std::vector<uint8_t> out;
    out.reserve(head.size() + backup.old_bytes.size());
    out.assign(head.begin(), head.end());
    out.insert(out.end(), backup.old_bytes.begin(), backup.old_bytes.end());
    return out;
}

// The fields are read straight through without a check at each step: HeadReader remembers the
// first failure, and the values are used only after the one check at the end.
std::optional<ReadBackup> read_backup(std::span<const uint8_t> bytes) {
    HeadReader in(bytes);
    ReadBackup found;
    InPlaceBackup& b = found.backup;
    in.literal(magic);
    in.literal("file ");
    const auto name_length = in.number<std::size_t>();
    in.literal(" ");
    b.file_name = in.text(name_length);
    // Each of these literals also closes the line before it with its newline.
    in.literal("\ndevice ");
    b.device = in.number<uint64_t>();
    in.literal("\ninode ");
    b.inode = in.number<uint64_t>();
    in.literal("\nold ");
    const auto old_size = in.number<uint64_t>();
    in.literal(" ");
    const auto old_crc = in.number<uint32_t>();
    in.literal("\nnew ");
    b.new_size = in.number<uint64_t>();
    in.literal(" ");
    b.new_crc = in.number<uint32_t>();
    in.literal("\n");
    // The end of the checksummed part, taken before the "head" line is read, to match what
    // backup_bytes covers.
    const std::size_t head_end = in.at();
    in.literal("head ");
    const auto head_crc = in.number<uint32_t>();
    in.literal("\n");
    if (!in.ok() || crc32_of(bytes.first(head_end)) != head_crc) return std::nullopt;
    const std::span<const uint8_t> old_bytes = bytes.subspan(in.at());
    // All that follows the head counts as previous bytes, so a cut or lengthened backup fails by
    // its size. Its head is still returned, with old_bytes empty, so that the caller can report
    // it.
    found.sound = holds(old_bytes, old_size, old_crc);
    if (found.sound) b.old_bytes.assign(old_bytes.begin(), old_bytes.end());
    return found;
}

// The heads are read without a hold, so a backup may change or vanish after it is listed; whoever
// acts on one must hold it and read it again. A target that cannot be reached gives an empty list.
std::vector<std::string> backups_of(const std::string& target, const std::string& prefix) {
    std::vector<std::string> found;
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0) return found;
    for (const std::string& path : stale_files(folder_of(target).string(), prefix)) {
        const std::optional<ReadBackup> backup = backup_at(path);
        if (backup && names(backup->backup, status)) found.push_back(path);
    }
    return found;
}

Replaced rewrite_in_place(int fd, const struct stat& status, const std::string& target,
                          const std::string& temp_name, const std::string& backup_name,
                          std::span<const uint8_t> old_bytes, std::span<const uint8_t> new_bytes,
                          std::string& error) {
    const fs::path folder = folder_of(target);
    const InPlaceBackup backup{
        fs::path(target).filename().string(), uint64_t(status.st_dev), uint64_t(status.st_ino),
        {old_bytes.begin(), old_bytes.end()}, new_bytes.size(),        crc32_of(new_bytes)};
    std::string kept;
    const int held = make_backup(folder, temp_name, backup_name, status.st_mode & 07777,
                                 backup_bytes(backup), kept);
    // Without a backup the file is not touched at all.
    if (held < 0) {
        error = reason(errno);
        return Replaced::not_created;
    }
    const bool written = write_all(fd, new_bytes);
    const int why = errno;
    // After a failed write the previous bytes go back; only when that fails too does the
    // backup stay, and the reason says where it is.
    const bool whole = written || write_all(fd, old_bytes);
    // The file holds one full set of bytes again. The backup's name goes while it is still held,
    // so a repair run cannot take it for one left behind. Otherwise the name stays, and the close
    // below frees it for a later repair.
    if (whole) {
        ::unlink(kept.c_str());
        sync_folder(folder);
    }
    ::close(held);
    if (written) return Replaced::yes;
    error = reason(why);
    if (!whole) error += "; its previous bytes are in " + kept;
    return Replaced::not_written;
}

std::vector<Repaired> repair_in_place_writes(const std::string& path, const std::string& prefix) {
    // The links are followed first, because the backups lie beside the real file and not beside a
    // link to it.
    const std::string target = link_target(path);
    std::vector<Repaired> repairs;
    struct stat status {};
    if (::stat(target.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return repairs;
    for (const std::string& backup : backups_of(target, prefix)) {
        // A writer holds its backup for as long as it writes; only then is the head read again,
        // from the file that is held.
        const int held = hold_if_free(backup);
        if (held < 0) {
            repairs.push_back({backup, Repair::in_use, {}});
            continue;
        }
        std::vector<uint8_t> bytes;
        const std::optional<ReadBackup> found =
            read_all(held, bytes) ? read_backup(bytes) : std::nullopt;
        // No longer a backup of this file on the second reading: passed over without a report.
        if (!found || !names(found->backup, status)) {
            ::close(held);
            continue;
        }
        // The hold lasts through repair() and ends after it, so two runs do not work from the same
        // backup at once.
        if (!found->sound)
            repairs.push_back({backup, Repair::distrusted, {}});
        else
            repairs.push_back(repair(target, backup, found->backup));
        ::close(held);
    }
    return repairs;
}

}  // namespace machine
