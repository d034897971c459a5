// The machine image: a header, the image fields of State, and a CRC-32 of everything before it.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "machine/dos/dos_memory.h"
#include "machine/dos/hue98.h"
#include "machine/host/crc32.h"
#include "machine/host/image_lock.h"
#include "machine/host/machine.h"
#include "machine/host/replace_file.h"
#include "machine/host/state.h"

namespace machine {
namespace {

constexpr char image_magic[8] = {'P', 'C', '9', '8', 'I', 'M', 'G', '\x1a'};
// Version 1 held the 16-colour machine; version 2 adds the 256-colour screen and the record of
// what the screen shows after the fields of version 1 (State::version2_fields); version 3 the
// programs whose blocks the memory holds (State::version3_fields); version 4 the warnings given
// when the screen was drawn (State::version4_fields).
constexpr uint32_t image_version = 4;
constexpr uint32_t first_image_version = 1;
constexpr std::size_t header_bytes = sizeof image_magic + 3 * 4;
// The record: kind, path, set, the number of palette files and each file's name and place.
constexpr std::size_t largest_record =
    1 + 2 + ScreenShows::path_limit + 2 + 2 +
    ScreenShows::palette_files_limit * (2 + ScreenShows::name_limit + 4) + 2 + 4 +
    ScreenWarnings::lines_limit * (2 + ScreenWarnings::line_limit);
constexpr std::size_t largest_image =
    std::size_t(4) * plane_bytes + packed_bytes + sizeof(Palette256) + largest_record + 1024 * 1024;

struct Writer {
    std::vector<uint8_t> bytes;
    void operator()(uint8_t& v) { bytes.push_back(v); }
    template <std::size_t N>
    void operator()(std::array<uint8_t, N>& v) {
        bytes.insert(bytes.end(), v.begin(), v.end());
    }
    void operator()(MemoryBytes& v) { bytes.insert(bytes.end(), v.begin(), v.end()); }
    // Each place's PSP, low byte first, and its name.
    void operator()(HeldPrograms& held) {
        for (std::size_t i = 0; i < HeldPrograms::most; ++i) {
            word16(held.psp[i]);
            bytes.insert(bytes.end(), held.name[i].begin(), held.name[i].end());
        }
    }
    // The planes one after another, as the file keeps them.
    void operator()(Planes& planes) {
        for (int p = 0; p < 4; ++p) {
            Plane plane = planes.plane(p);
            (*this)(plane);
        }
    }
    // A mark, then the bytes: 0 for a blank packed screen (all zeros, as a machine that never
    // showed it has), which the file then does not hold; 1 with its 256,000 bytes after it.
    void operator()(PackedPixels& pixels) {
        const std::span<const uint8_t> screen = pixels.bytes();
        const bool blank =
            std::all_of(screen.begin(), screen.end(), [](uint8_t b) { return b == 0; });
        bytes.push_back(blank ? 0 : 1);
        if (!blank) bytes.insert(bytes.end(), screen.begin(), screen.end());
    }
    // A record the image could not keep is written as an unknown screen: the machine is never
    // lost for it.
    void operator()(ScreenShows& shows) {
        const ScreenShows unknown;
        const ScreenShows& kept = shows.sound() ? shows : unknown;
        kept_warnings = &kept == &unknown ? ScreenWarnings{} : shows.warnings;
        bytes.push_back(uint8_t(kept.kind));
        text(kept.path);
        word16(uint16_t(kept.set));
        word16(uint16_t(kept.palette_files.size()));
        for (const PaletteFilePlace& file : kept.palette_files) {
            text(file.name);
            word16(file.first);
            word16(file.count);
        }
    }
    // The warnings of the record as written above: none for a record written as unknown.
    ScreenWarnings kept_warnings;
    void operator()(ScreenWarnings&) {
        word16(uint16_t(kept_warnings.lines.size()));
        for (const std::string& line : kept_warnings.lines) text(line);
        word32(kept_warnings.more);
    }
    void word16(uint16_t v) {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    void word32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void text(const std::string& t) {
        word16(uint16_t(t.size()));
        bytes.insert(bytes.end(), t.begin(), t.end());
    }
};

// Where an image's screens lie in its file: they are taken once the whole image proved sound.
struct PlanesInFile {
    const uint8_t* at = nullptr;
};
struct PackedInFile {
    const uint8_t* at = nullptr;  // null for a blank packed screen, as of an image of version 1
};

// Reads what Writer wrote; past the end it reads nothing and remembers that it ran short.
struct Reader {
    const uint8_t* at;
    const uint8_t* end;
    bool short_read = false;
    bool take(void* out, std::size_t n) {
        if (std::size_t(end - at) < n) {
            short_read = true;
            return false;
        }
        std::memcpy(out, at, n);
        at += n;
        return true;
    }
    void operator()(uint8_t& v) { take(&v, 1); }
    template <std::size_t N>
    void operator()(std::array<uint8_t, N>& v) {
        take(v.data(), N);
    }
    // The memory, `memory_size` long, from the file's bytes.
    std::size_t memory_size = 0;
    void operator()(MemoryBytes& v) {
        if (std::size_t(end - at) < memory_size) {
            short_read = true;
            return;
        }
        v = MemoryBytes(at, memory_size);
        at += memory_size;
    }
    // Each place's PSP, low byte first, and its name.
    void operator()(HeldPrograms& held) {
        for (std::size_t i = 0; i < HeldPrograms::most; ++i) {
            held.psp[i] = word16();
            take(held.name[i].data(), held.name[i].size());
        }
    }
    // `n` bytes left where they are; null when the file ends before them.
    const uint8_t* skip(std::size_t n) {
        if (std::size_t(end - at) < n) {
            short_read = true;
            return nullptr;
        }
        const uint8_t* start = at;
        at += n;
        return start;
    }
    void operator()(PlanesInFile& planes) { planes.at = skip(std::size_t(4) * plane_bytes); }
    void operator()(PackedInFile& pixels) {
        uint8_t stored = 0;
        take(&stored, 1);
        if (stored > 1) damaged = "bad mark of the packed screen";
        if (stored == 1) pixels.at = skip(packed_bytes);
    }
    // What a field that cannot be says is damaged; nothing after it is read.
    const char* damaged = nullptr;
    static constexpr const char* bad_record = "bad record of what the screen shows";
    // A text longer than `limit` marks the record damaged; its bytes are never read.
    bool text(std::string& t, std::size_t limit) {
        const uint16_t n = word16();
        if (short_read) return false;
        if (n > limit) {
            damaged = bad_record;
            return false;
        }
        const uint8_t* bytes = skip(n);
        if (!bytes) return false;
        t.assign(reinterpret_cast<const char*>(bytes), n);
        return true;
    }
    void operator()(ScreenShows& shows) {
        if (damaged) return;
        uint8_t kind = 0;
        take(&kind, 1);
        shows.kind = ScreenShows::Kind(kind);
        if (!text(shows.path, ScreenShows::path_limit)) return;
        shows.set = int16_t(word16());
        const uint16_t files = word16();
        if (short_read) return;
        if (files > ScreenShows::palette_files_limit) {
            damaged = bad_record;
            return;
        }
        for (uint16_t i = 0; i < files; ++i) {
            PaletteFilePlace file;
            if (!text(file.name, ScreenShows::name_limit)) return;
            file.first = word16();
            file.count = word16();
            if (short_read) return;
            shows.palette_files.push_back(std::move(file));
        }
        if (!shows.sound()) damaged = bad_record;
    }
    void operator()(ScreenWarnings& warnings) {
        if (damaged) return;
        const uint16_t lines = word16();
        if (short_read) return;
        if (lines > ScreenWarnings::lines_limit) {
            damaged = bad_record;
            return;
        }
        for (uint16_t i = 0; i < lines; ++i) {
            std::string line;
            if (!text(line, ScreenWarnings::line_limit)) return;
            warnings.lines.push_back(std::move(line));
        }
        warnings.more = word32();
    }
    uint16_t word16() {
        uint8_t b[2] = {};
        take(b, 2);
        return uint16_t(b[0] | b[1] << 8);
    }
    uint32_t word32() {
        uint8_t b[4] = {};
        take(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
};

// Register values the chips can never hold mean a damaged image, even with a good checksum.
template <class Image>
bool registers_valid(const Image& s) {
    if (s.grcg.tile_turn > 3 || s.crt.vsync_armed > 1 || s.crt.graphics_shown > 1) return false;
    for (const PaletteEntry& e : s.palette.entries)
        if (e.green > 15 || e.red > 15 || e.blue > 15) return false;
    for (uint8_t flag : s.crt.mode1)
        if (flag > 1) return false;
    for (uint8_t flag : s.crt.mode2)
        if (flag > 1) return false;
    for (uint8_t bank : s.packed.bank)
        if (bank > 15) return false;
    return s.packed.pixel_form <= 1 && s.packed.linear_on <= 1;
}

// The name of an image write's new file, before the characters that make it unique.
std::string image_temp_prefix(const std::string& target) {
    return std::filesystem::path(target).filename().string() + ".tmp-";
}

bool fail(std::string& error, const std::string& path, const std::string& why) {
    error = "machine image " + path + " " + why;
    return false;
}

}  // namespace

bool Machine::save_image(const std::string& path, std::string& error) {
    return write_image(path, false, error);
}

bool Machine::write_image(const std::string& path, bool with_program, std::string& error) {
    State& s = *state_;
    // The image holds the machine as it is between programs: without the running one's blocks,
    // unless it is written for a child, which runs beside them as under DOS; the image then
    // says whose they are.
    MemoryBytes running = s.memory;
    const HeldPrograms parents = s.held;
    if (s.program_psp != 0 && !with_program) DosMemory(s.memory).free_owner(s.program_psp);
    if (s.program_psp != 0 && with_program) {
        const std::size_t place = s.held.count();
        if (place == HeldPrograms::most)
            return fail(error, path, "is not written: too many programs run within one another");
        s.held.psp[place] = s.program_psp;
        program_name_.copy(s.held.name[place].data(), s.held.name[place].size());
    }
    Writer w;
    w.bytes.assign(std::begin(image_magic), std::end(image_magic));
    w.word32(image_version);
    w.word32(plane_bytes);
    w.word32(uint32_t(s.memory.size()));
    s.fields(w);
    s.memory = std::move(running);
    s.held = parents;
    w.word32(crc32_of(w.bytes));
    const std::string_view bytes(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size());
    if (right_ && path == image_path_) return commit_image(bytes, error);
    return write_image_file(path, bytes, error);
}

bool Machine::commit_image(std::string_view bytes, std::string& error) {
    if (!right_) return write_image_file(image_path_, bytes, error);
    return right_->commit(
        bytes, [&](std::string& why) { return write_image_file(image_path_, bytes, why); }, error);
}

bool write_image_file(const std::string& path, std::string_view bytes, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target = link_target(path);
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return fail(error, path, "cannot be written: " + ec.message());
    std::string why;
    auto write = [&](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    };
    if (replace_file(path, image_temp_prefix(target.string()) + "XXXXXX", write, why) !=
        Replaced::yes)
        return fail(error, path, "cannot be written: " + why);
    return true;
}

bool sound_image_bytes(std::string_view bytes) {
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < header_bytes + 4 || bytes.size() > largest_image + header_bytes + 4 ||
        std::memcmp(at, image_magic, sizeof image_magic) != 0)
        return false;
    const std::size_t end = bytes.size() - 4;
    const uint32_t stored = uint32_t(at[end]) | uint32_t(at[end + 1]) << 8 |
                            uint32_t(at[end + 2]) << 16 | uint32_t(at[end + 3]) << 24;
    return stored == crc32_of({at, end});
}

void remove_stale_image_files(const std::string& image_path) {
    const std::filesystem::path target = link_target(image_path);
    remove_stale_files(target.parent_path().string(), image_temp_prefix(target.string()));
}

namespace {

// An image file's bytes. A regular file is mapped: the page cache's own pages, with no copy; the
// programs replace an image whole (a new file renamed over it) and never rewrite one in place,
// so the mapping keeps its bytes. Anything else is read.
class ImageBytes {
  public:
    ImageBytes() = default;
    ImageBytes(const ImageBytes&) = delete;
    ImageBytes& operator=(const ImageBytes&) = delete;
    ~ImageBytes() {
        if (mapped_) ::munmap(mapped_, size_);
    }

    bool load(const std::string& path, std::string& error) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail(error, path, "cannot be read");
        const bool loaded = load(fd, path, error);
        ::close(fd);
        return loaded;
    }
    const uint8_t* data() const { return mapped_ ? static_cast<uint8_t*>(mapped_) : read_.get(); }
    std::size_t size() const { return size_; }

  private:
    static constexpr std::size_t limit = largest_image + header_bytes + 4;

    bool load(int fd, const std::string& path, std::string& error) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            if (std::size_t(info.st_size) > limit)
                return fail(error, path, "is not a machine image (too large)");
            if (info.st_size == 0) return true;
            void* mapped = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ,
                                  MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (mapped != MAP_FAILED) {
                mapped_ = mapped;
                size_ = std::size_t(info.st_size);
                return true;
            }
        }
        // One byte more than an image can hold shows one too large.
        read_ = std::make_unique_for_overwrite<uint8_t[]>(limit + 1);
        for (;;) {
            const ssize_t got = ::read(fd, read_.get() + size_, limit + 1 - size_);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return fail(error, path, "cannot be read");
            if (got == 0) return true;
            size_ += std::size_t(got);
            if (size_ > limit) return fail(error, path, "is not a machine image (too large)");
        }
    }

    void* mapped_ = nullptr;
    std::unique_ptr<uint8_t[]> read_;
    std::size_t size_ = 0;
};

// The packed screen's fields of an image as read.
struct PackedRead {
    std::array<uint8_t, 2> bank{};
    uint8_t pixel_form = 0;
    uint8_t linear_on = 0;
    PackedInFile pixels;
};

// An image's fields as read, its file kept open for the screens.
struct ImageRead {
    ImageBytes file;
    PlanesInFile planes;
    Grcg grcg;
    Palette palette;
    Crt crt;
    Pic pic;
    MemoryBytes memory;
    PackedRead packed;
    ScreenShows screen_shows;
    HeldPrograms held;
};

// Reads the image's fields into `loaded`; false with a message when the file is no sound image.
bool read_image(const std::string& path, ImageRead& loaded, std::string& error) {
    if (!loaded.file.load(path, error)) return false;
    const uint8_t* bytes = loaded.file.data();
    const std::size_t file_bytes = loaded.file.size();

    Reader r{bytes, bytes + file_bytes};
    char magic[sizeof image_magic] = {};
    r.take(magic, sizeof magic);
    if (r.short_read || std::memcmp(magic, image_magic, sizeof magic) != 0)
        return fail(error, path, "is not a machine image");
    uint32_t version = r.word32();
    uint32_t planes = r.word32();
    uint32_t memory_bytes = r.word32();
    if (r.short_read) return fail(error, path, "is truncated");
    if (version < first_image_version || version > image_version)
        return fail(error, path,
                    "has version " + std::to_string(version) + ", not " +
                        std::to_string(first_image_version) + " to " +
                        std::to_string(image_version));
    if (planes != plane_bytes || memory_bytes % 1024 != 0 ||
        memory_bytes < smallest_memory_kb * 1024u || memory_bytes > largest_memory_kb * 1024u)
        return fail(error, path, "is damaged (bad sizes)");

    r.memory_size = memory_bytes;
    State::version1_fields(loaded, r);
    if (version >= 2) State::version2_fields(loaded, r);
    if (version >= 3) State::version3_fields(loaded, r);
    if (version >= 4) State::version4_fields(loaded, r);
    // Read no further than a field that cannot be.
    if (r.short_read) return fail(error, path, "is truncated");
    if (!r.damaged && !loaded.screen_shows.sound()) r.damaged = Reader::bad_record;
    if (r.damaged) return fail(error, path, std::string("is damaged (") + r.damaged + ")");
    uint32_t stored_crc = r.word32();
    if (r.short_read) return fail(error, path, "is truncated");
    if (r.at != r.end) return fail(error, path, "is damaged (bytes after its end)");
    if (stored_crc != crc32_of({bytes, file_bytes - 4}))
        return fail(error, path, "is damaged (checksum mismatch)");
    if (!registers_valid(loaded)) return fail(error, path, "is damaged (bad register values)");
    // A 16-colour machine, whatever its mode flags say: the 256-colour screen came later.
    if (version == 1) loaded.crt.mode2[Crt::flag_256_colours] = 0;
    if (DosMemory(loaded.memory).chain().empty())
        return fail(error, path, "is damaged (broken memory chain)");
    return true;
}

// The screens, the registers, the CRT and the record of what the screen shows of an image read;
// an image of version 1 has a blank packed screen.
void take_chips(State& s, ImageRead& from) {
    s.planes.set_planes(from.planes.at);
    s.grcg = from.grcg;
    s.palette = from.palette;
    s.crt = from.crt;
    s.pic = from.pic;
    s.packed.bank = from.packed.bank;
    s.packed.pixel_form = from.packed.pixel_form;
    s.packed.linear_on = from.packed.linear_on;
    if (from.packed.pixels.at)
        std::memcpy(s.packed.pixels.bytes().data(), from.packed.pixels.at, packed_bytes);
    else
        s.packed.pixels = PackedPixels();  // new zeroed pages, none touched
    s.packed.wrote_all();
    s.screen_shows = std::move(from.screen_shows);
    s.screen_changed = true;
}

// The blocks of `owner` in the chain of `memory`.
std::vector<MemoryBlock> blocks_of(MemoryBytes& memory, uint16_t owner) {
    std::vector<MemoryBlock> blocks = DosMemory(memory).chain();
    std::erase_if(blocks, [&](const MemoryBlock& block) { return block.owner != owner; });
    return blocks;
}

// Whether each of `blocks` is still in the chain of `after`, at its place, of its size and
// with its owner.
bool blocks_kept(const std::vector<MemoryBlock>& blocks, MemoryBytes& after) {
    const std::vector<MemoryBlock> now = DosMemory(after).chain();
    for (const MemoryBlock& block : blocks) {
        const auto same = [&](const MemoryBlock& b) {
            return b.segment == block.segment && b.owner == block.owner &&
                   b.paragraphs == block.paragraphs;
        };
        if (std::none_of(now.begin(), now.end(), same)) return false;
    }
    return true;
}

// What freeing held programs' blocks gave back.
struct Freed {
    uint32_t bytes = 0;
    std::string names;  // the programs', for a message
};

// Frees the blocks of the held programs from place `first` on, as a reboot frees those of a
// program that died, and empties their places. The palette driver's block, resident and owned
// by itself, is never one of them.
Freed free_held(MemoryBytes& memory, HeldPrograms& held, std::size_t first) {
    Freed freed;
    DosMemory dos(memory);
    const FarReader read = [&](FarPtr at, uint32_t length) -> const uint8_t* {
        const uint64_t linear = uint64_t(at.segment) * 16 + at.offset;
        return linear + length <= memory.size() ? memory.data() + linear : nullptr;
    };
    const Hue98Search driver =
        find_hue98_block({list_of_lists_segment, list_of_lists_offset}, read);
    const uint16_t driver_owner = driver.block ? driver.block->owner : 0;
    const std::size_t count = held.count();
    for (std::size_t i = first; i < count; ++i) {
        const uint16_t psp = held.psp[i];
        const std::string name(held.name[i].data(), strnlen(held.name[i].data(), 8));
        held.psp[i] = 0;
        held.name[i] = {};
        if (psp == driver_owner || psp == dos_owner) continue;
        uint32_t bytes = 0;
        for (const MemoryBlock& block : dos.chain())
            if (block.owner == psp) bytes += uint32_t(block.paragraphs) * 16;
        if (bytes == 0) continue;
        dos.free_owner(psp);
        freed.bytes += bytes;
        if (freed.names.find(name) == std::string::npos)
            freed.names += (freed.names.empty() ? "" : " and ") + name;
    }
    return freed;
}

}  // namespace

void Machine::say_freed(uint32_t bytes, const std::string& names) const {
    if (bytes == 0) return;
    say("freed the " + std::to_string((bytes + 1023) / 1024) + " KB of DOS memory that " + names +
        " kept while running another program and did not give back");
}

bool Machine::load_image(const std::string& path, std::string& error) {
    ImageRead loaded;
    if (!read_image(path, loaded, error)) return false;
    State& s = *state_;
    // No program that held the image is left to give these blocks back.
    const Freed freed =
        config_.frees_held_blocks ? free_held(loaded.memory, loaded.held, 0) : Freed{};
    MemoryBytes previous_memory = std::move(s.memory);
    s.memory = std::move(loaded.memory);
    try {
        start_program();
    } catch (const std::exception& e) {
        s.memory = std::move(previous_memory);
        return fail(error, path, std::string("cannot run the program: ") + e.what());
    }
    s.held = loaded.held;
    say_freed(freed.bytes, freed.names);
    take_chips(s, loaded);
    update_drawing_case();
    return true;
}

bool Machine::read_back_image(const std::string& path, std::string& error) {
    ImageRead loaded;
    if (!read_image(path, loaded, error)) return false;
    State& s = *state_;
    const uint16_t owner = s.program_psp;
    const std::vector<MemoryBlock> own =
        owner != 0 ? blocks_of(s.memory, owner) : std::vector<MemoryBlock>{};
    if (owner != 0 &&
        (s.memory.size() != loaded.memory.size() || !blocks_kept(own, loaded.memory))) {
        error = "the programs it ran freed or moved " + program_name_ +
                "'s memory; DOS memory is kept as it was";
    } else {
        // The program's own blocks hold what it left there, whatever the children did.
        for (const MemoryBlock& block : own) {
            const std::size_t start = std::size_t(block.block()) * 16;
            const std::size_t end = start + std::size_t(block.paragraphs) * 16;
            std::copy(s.memory.begin() + std::ptrdiff_t(start),
                      s.memory.begin() + std::ptrdiff_t(end),
                      loaded.memory.begin() + std::ptrdiff_t(start));
        }
        // Those after this program in the record ran under it and have ended with their
        // grants: none of them can give its blocks back any more.
        const std::size_t count = loaded.held.count();
        std::size_t own_place = 0;
        while (own_place < count && loaded.held.psp[own_place] != owner) ++own_place;
        if (owner != 0 && own_place < count) {
            const Freed freed = free_held(loaded.memory, loaded.held, own_place + 1);
            say_freed(freed.bytes, freed.names);
            loaded.held.psp[own_place] = 0;
            loaded.held.name[own_place] = {};
        }
        s.memory = std::move(loaded.memory);
        s.held = loaded.held;
    }
    take_chips(s, loaded);
    update_drawing_case();
    return error.empty();
}

}  // namespace machine
