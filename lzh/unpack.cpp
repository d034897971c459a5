#include "lzh/unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "lzh/crc16.h"
#include "lzh/entry_path.h"
#include "lzh/lhasa_calls.h"
#include "lzh/stored_name.h"

namespace lzh {

namespace {

// liblhasa reads the archive through these, from a file this side opened and closes.
int read_archive(void* handle, void* buffer, std::size_t size) {
    auto* file = static_cast<std::FILE*>(handle);
    const std::size_t got = std::fread(buffer, 1, size, file);
    return std::ferror(file) ? -1 : int(got);
}
int skip_archive(void* handle, std::size_t bytes) {
    return fseeko(static_cast<std::FILE*>(handle), off_t(bytes), SEEK_CUR) == 0;
}
void keep_archive_open(void*) {}
LHAInputStreamType archive_stream{read_archive, skip_archive, keep_archive_open};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct ReaderFree {
    const Pc98LhasaCalls* lha;
    void operator()(LHAReader* reader) const { lha->reader_free(reader); }
};
struct StreamFree {
    const Pc98LhasaCalls* lha;
    void operator()(LHAInputStream* stream) const { lha->input_stream_free(stream); }
};

// Whether the archive holds exactly `bytes` at `offset`: liblhasa stops at the first header it
// cannot read as if the archive ended there, so each header is checked to lie where the last
// entry ended, and the end to be the archive's own.
bool holds_at(int fd, off_t offset, const uint8_t* bytes, std::size_t size) {
    std::vector<uint8_t> found(size);
    return ::pread(fd, found.data(), size, offset) == ssize_t(size) &&
           std::memcmp(found.data(), bytes, size) == 0;
}

// The end of the entries: the end of the file, or the zero byte that ends an archive.
bool ends_at(int fd, off_t offset) {
    uint8_t byte = 0;
    const ssize_t got = ::pread(fd, &byte, 1, offset);
    return got == 0 || (got == 1 && byte == 0);
}

// The new folder beside the one asked for, removed again unless it was put in place.
class Scratch {
  public:
    explicit Scratch(const std::string& folder) {
        const std::filesystem::path target(folder);
        std::string pattern =
            (target.parent_path() / ("." + target.filename().string() + ".unpacking.XXXXXX"))
                .string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Scratch() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::string& path() const { return path_; }
    // Renames the folder to `folder`, never over one that appeared meanwhile; with the
    // permissions a new folder gets, which mkdtemp narrowed to the owner.
    bool put_in_place(const std::string& folder) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::chmod(path_.c_str(), 0777 & ~mask) != 0) return false;
        if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0)
            return false;
        path_.clear();
        return true;
    }

  private:
    std::string path_;
};

class Unpacker {
  public:
    Unpacker(const std::string& archive, const Bounds& bounds, std::string& error)
        : archive_(archive), bounds_(bounds), error_(error) {}

    bool into(const std::string& root) {
        std::string why;
        lha_ = lhasa_calls(why);
        if (!lha_) return fail("cannot be read: " + why);
        std::unique_ptr<std::FILE, FileCloser> file(std::fopen(archive_.c_str(), "rb"));
        if (!file) return fail(std::string("cannot be opened: ") + std::strerror(errno));
        std::unique_ptr<LHAInputStream, StreamFree> stream(
            lha_->input_stream_new(&archive_stream, file.get()), StreamFree{lha_});
        if (!stream) return fail("cannot be read");
        std::unique_ptr<LHAReader, ReaderFree> reader(lha_->reader_new(stream.get()),
                                                      ReaderFree{lha_});
        if (!reader) return fail("cannot be read");
        lha_->reader_set_dir_policy(reader.get(), LHA_READER_DIR_PLAIN);
        const int fd = ::fileno(file.get());
        off_t at = 0;  // where the next header must begin
        std::size_t entries = 0;
        while (LHAFileHeader* header = lha_->reader_next_file(reader.get())) {
            if (lha_->reader_current_is_fake(reader.get())) continue;
            // The name to write is the library's, which it tidied for this system; the stored
            // one must stay inside the folder too.
            const std::string tidied = std::string(header->path ? header->path : "") +
                                       (header->filename ? header->filename : "");
            const std::optional<std::string> stored =
                stored_name({header->raw_data, header->raw_data_len});
            name_ = stored ? *stored : tidied;
            if (!stored || !holds_at(fd, at, header->raw_data, header->raw_data_len))
                return damaged();
            at += off_t(header->raw_data_len + header->compressed_length);
            if (++entries > bounds_.entries)
                return fail("holds more than " + std::to_string(bounds_.entries) + " entries");
            const bool folder = std::strcmp(header->compress_method, LHA_COMPRESS_TYPE_DIR) == 0;
            // Unix archivers store a link as a folder entry named "NAME|TARGET".
            if (header->symlink_target || (folder && stored->find('|') != std::string::npos))
                return fail("is a link");
            const std::optional<std::string> path = entry_path(tidied);
            if (!path || !entry_path(*stored)) return fail("lies outside the archive's folder");
            const std::string target = root + "/" + *path;
            if (!folder && !lha_->decoder_for_name(header->compress_method))
                return fail(std::string("is packed with ") + header->compress_method +
                            ", which cannot be unpacked");
            if (!make_parents(root, *path)) return false;
            if (folder ? !make_folder(target) : !write_file(*reader, *header, target)) return false;
        }
        name_.clear();
        if (!ends_at(fd, at))
            return fail(entries == 0 ? "is no LZH archive, or a damaged one"
                                     : "is damaged or cut short");
        if (entries == 0) return fail("holds nothing");
        return true;
    }

  private:
    bool fail(const std::string& why) {
        error_ = "`" + archive_ + "'" + (name_.empty() ? "" : ": entry `" + name_ + "'") + " " +
                 why + "; nothing was unpacked";
        return false;
    }
    bool damaged() { return fail("is damaged or cut short"); }
    bool failed_write() { return fail(std::string("cannot be written: ") + std::strerror(errno)); }

    bool make_folder(const std::string& path) {
        if (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) {
            struct stat status;
            if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return true;
        }
        return failed_write();
    }
    // The folders an entry lies in: archives need not list them.
    bool make_parents(const std::string& root, const std::string& path) {
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            if (!make_folder(root + "/" + path.substr(0, slash))) return false;
        return true;
    }

    bool write_file(LHAReader& reader, const LHAFileHeader& header, const std::string& path) {
        if (header.length > bounds_.bytes - bytes_) return too_large();
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return failed_write();
        uint8_t buffer[64 * 1024];
        uint16_t crc = 0;
        std::uint64_t length = 0;
        bool written = true;
        while (const std::size_t got = lha_->reader_read(&reader, buffer, sizeof buffer)) {
            length += got;
            if (length > header.length) break;  // more than the header says: damaged
            crc = crc16(crc, buffer, got);
            for (std::size_t done = 0; written && done < got;) {
                const ssize_t n = ::write(fd, buffer + done, got - done);
                if (n < 0 && errno == EINTR) continue;
                written = n > 0;
                if (written) done += std::size_t(n);
            }
            if (!written) break;
        }
        const int write_errno = errno;
        if (::close(fd) != 0) written = false;
        errno = write_errno;
        if (!written) return failed_write();
        if (length != header.length || crc != header.crc) return damaged();
        bytes_ += length;
        return true;
    }
    bool too_large() {
        const std::uint64_t mb = std::uint64_t(1) << 20;
        return fail("makes the archive unpack to more than " +
                    (bounds_.bytes % mb ? std::to_string(bounds_.bytes) + " bytes"
                                        : std::to_string(bounds_.bytes / mb) + " MB"));
    }

    const std::string& archive_;
    const Bounds& bounds_;
    const Pc98LhasaCalls* lha_ = nullptr;
    std::string& error_;
    std::string name_;  // the entry being unpacked
    std::uint64_t bytes_ = 0;
};

}  // namespace

bool unpack(const std::string& archive, const std::string& folder, std::string& error,
            const Bounds& bounds) {
    Scratch scratch(folder);
    if (scratch.path().empty()) {
        error = "`" + folder + "' cannot be made: " + std::strerror(errno);
        return false;
    }
    if (!Unpacker(archive, bounds, error).into(scratch.path())) return false;
    if (!scratch.put_in_place(folder)) {
        error = "`" + folder + "' cannot be made: " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace lzh
