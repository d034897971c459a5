#include "kolva/palette_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

#include "kcf/header.h"
#include "kcf/levels.h"
#include "kolva/app.h"

namespace kolva {

namespace {

namespace fs = std::filesystem;

constexpr char mag_magic[] = "MAKI02  ";
constexpr std::size_t mag_magic_size = sizeof(mag_magic) - 1;
constexpr std::size_t mag_header_rest = 31;  // the header's bytes after its first, zero byte
constexpr int16_t saved_sets = 16;

static_assert(sizeof(kcf::PaletteSet) == sizeof(PaletteSet));

bool starts_with(const uint8_t* bytes, std::size_t n, const char* prefix, std::size_t size) {
    return n >= size && std::memcmp(bytes, prefix, size) == 0;
}

// Bank rows from `row` on, as far as both the bank and `count` reach, through the file codec.
int load_kcf_rows(App& app, int16_t row, std::FILE* file, kcf::WorkBuffer& work, kcf::Layout layout,
                  int16_t first, int16_t count) {
    PaletteBank& bank = app.palette.bank;
    const int rows = row >= 0 && row < bank_rows ? std::clamp<int>(count, 0, bank_rows - row) : 0;
    std::array<kcf::PaletteSet, bank_rows> sets;
    for (int i = 0; i < rows; ++i) sets[i] = std::bit_cast<kcf::PaletteSet>(bank[row + i]);
    int result =
        kcf::kcf_read_palettes(std::span(sets.data(), rows), file, work, layout, first, count);
    for (int i = 0; i < rows; ++i) bank[row + i] = std::bit_cast<PaletteSet>(sets[i]);
    return result;
}

// The file a save replaces: the named file, or the file its symbolic links lead to, so that a
// link stays a link.
fs::path link_target(fs::path path) {
    constexpr int max_links = 40;
    std::error_code error;
    for (int hop = 0; hop < max_links && fs::is_symlink(path, error); ++hop) {
        fs::path link = fs::read_symlink(path, error);
        if (error) break;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

// A new, empty file beside `target`, named in `temp`, with the permission bits of the file it
// is to replace, or else those a newly created file gets. Null when it cannot be made.
std::FILE* create_beside(const fs::path& target, const struct stat* replaced, std::string& temp) {
    fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    // A short name of its own, so that it fits beside a colour file of any name length.
    temp = (folder / ".kolva-save.XXXXXX").string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return nullptr;
    mode_t mode = 0;
    if (replaced) {
        mode = replaced->st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    std::FILE* file = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
    }
    return file;
}

// The 16 sets a save writes; rows past the end of the bank are written as empty entries.
std::array<kcf::PaletteSet, saved_sets> sets_to_save(const PaletteBank& bank, int16_t row) {
    PaletteSet empty_set;
    empty_set.fill(empty_color);
    std::array<kcf::PaletteSet, saved_sets> sets;
    for (int i = 0; i < saved_sets; ++i) {
        int r = row + i;
        sets[i] = std::bit_cast<kcf::PaletteSet>(r >= 0 && r < bank_rows ? bank[r] : empty_set);
    }
    return sets;
}

}  // namespace

PaletteFileKind identify_palette_file(const uint8_t* bytes, std::size_t n) {
    if (kcf::has_kcf_magic(std::span(bytes, n))) return kcf_kissgs_file;
    if (starts_with(bytes, n, mag_magic, mag_magic_size)) return mag_file;
    if (n == 320 || n == 512) return kcf_old_file;
    return not_palette_file;
}

namespace {

// True for a file with bytes that are no KCF palettes: a picture or a text named by mistake.
bool holds_no_palettes(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    kcf::WorkBuffer work;
    std::size_t n = std::fread(work.data(), 1, work.size(), file);
    std::fclose(file);
    if (n == 0) return false;
    PaletteFileKind kind = identify_palette_file(work.data(), n);
    return kind == mag_file || kind == not_palette_file;
}

}  // namespace

int read_mag_palette(PaletteSet& destination, std::FILE* file, kcf::WorkBuffer& work) {
    for (int c;;) {
        c = std::fgetc(file);
        if (c == EOF) return 0;
        if (c == 0) break;
    }
    if (std::fread(work.data(), 1, mag_header_rest, file) != mag_header_rest) return 0;
    // The whole palette is read before any of it is stored, so a file that ends inside it
    // leaves the row as it was.
    const std::size_t palette_bytes = 3 * destination.size();
    if (std::fread(work.data(), 1, palette_bytes, file) != palette_bytes) return 0;
    for (std::size_t k = 0; k < destination.size(); ++k) {
        destination[k] =
            ColorGRB{kcf::level_from_8bit(work[3 * k]), kcf::level_from_8bit(work[3 * k + 1]),
                     kcf::level_from_8bit(work[3 * k + 2])};
    }
    return 1;
}

int load_palette_file(App& app, int16_t row, const char* name, int16_t first, int16_t count) {
    std::FILE* file = app.machine.fopen(name, "rb");
    if (!file) return -2;
    kcf::WorkBuffer work;
    std::size_t n = std::fread(work.data(), 1, work.size(), file);
    if (n == 0) {
        std::fclose(file);
        return -1;
    }
    PaletteFileKind kind = identify_palette_file(work.data(), n);
    std::rewind(file);
    int result = -1;
    switch (kind) {
        case kcf_kissgs_file:
            result = load_kcf_rows(app, row, file, work, kcf::Layout::kissgs, first, count);
            app.palette_files.kcf_kissgs = true;
            break;
        case kcf_old_file:
            result = load_kcf_rows(app, row, file, work, kcf::Layout::old_format, first, count);
            app.palette_files.kcf_kissgs = false;
            break;
        case mag_file: {
            PaletteSet set = row >= 0 && row < bank_rows ? app.palette.bank[row] : PaletteSet{};
            result = read_mag_palette(set, file, work);
            if (row >= 0 && row < bank_rows) app.palette.bank[row] = set;
            break;
        }
        case not_palette_file:
            break;
    }
    std::fclose(file);
    return result;
}

int save_palette_file(App& app, int16_t row, const char* name) {
    // The sets go into a new file beside the old one, which is replaced only once every byte
    // has reached the disk: a failed save leaves the previous colour file whole.
    std::string host = app.machine.host_path(name);
    if (host.empty()) return app.put_error("``%s'' open error!", name);
    fs::path target = link_target(host);
    struct stat old {};
    bool existed = ::stat(target.c_str(), &old) == 0;
    // What could not be opened for writing in place is not replaced either.
    if (existed && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        return app.put_error("``%s'' open error!", name);
    }
    // Palettes never replace what is not palettes: naming a picture as the colour file must
    // not cost the picture.
    if (existed && holds_no_palettes(target)) {
        return app.put_error("``%s'' is not a KCF file: not overwritten!", name);
    }
    std::string temp;
    std::FILE* file = create_beside(target, existed ? &old : nullptr, temp);
    if (!file) return app.put_error("``%s'' open error!", name);

    auto sets = sets_to_save(app.palette.bank, row);
    kcf::Layout layout =
        app.palette_files.kcf_kissgs ? kcf::Layout::kissgs : kcf::Layout::old_format;
    int result = kcf::kcf_write_palettes(sets, file, layout);
    if (result == 0 && ::fsync(fileno(file)) != 0) result = 1;
    if (std::fclose(file) != 0) result = 1;
    if (result == 0 && std::rename(temp.c_str(), target.c_str()) != 0) result = 1;
    if (result != 0) {
        ::unlink(temp.c_str());
        app.put_error("``%s'' write error!", name);
        return 1;
    }
    return 0;
}

int load_sets(App& app, const char* name, int16_t row, int16_t column, int16_t rows,
              int16_t columns) {
    if (rows <= 0 || columns <= 0 || row < 0 || column < 0) return 0;
    int16_t first = row > 0 ? int16_t(row - 1) : int16_t(0);
    return load_palette_file(app, row, name, first, rows);
}

int save_sets(App& app, const char* name, int16_t row, int16_t, int16_t rows, int16_t columns) {
    if (rows <= 0 || columns <= 0) return 0;
    return save_palette_file(app, row, name);
}

int load_all_sets(App& app) {
    PaletteFiles& files = app.palette_files;
    int result = load_sets(app, app.options.color_file, 1, 0, saved_sets, 16);
    if (result > 0) {
        files.kissgs_mode = files.kcf_kissgs;
        // The bank holds 16 sets besides the live palette, whatever the file holds.
        files.loaded_sets = int16_t(std::min<int>(result, saved_sets));
    } else {
        files.loaded_sets = saved_sets;
    }
    return result;
}

int save_all_sets(App& app) {
    PaletteFiles& files = app.palette_files;
    files.kcf_kissgs = files.kissgs_mode;
    return save_sets(app, app.options.color_file, 1, 0, files.loaded_sets, 16);
}

}  // namespace kolva
