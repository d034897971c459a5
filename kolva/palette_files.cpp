#include "kolva/palette_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <filesystem>
#include <span>
#include <string>

#include "kcf/identify.h"
#include "kolva/app.h"
#include "machine/replace_file.h"
#include "mag/header.h"

namespace kolva {

namespace {

namespace fs = std::filesystem;

static_assert(sizeof(kcf::PaletteSet) == sizeof(PaletteSet));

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

}  // namespace

PaletteFileKind identify_palette_file(const uint8_t* bytes, std::size_t n) {
    const std::span<const uint8_t> head(bytes, n);
    // Whole palettes of the old layout, 1 to 16 of them, all within the first read.
    const kcf::FileKind kind = kcf::identify(head, file_sets).kind;
    if (kind == kcf::FileKind::kissgs) return kcf_kissgs_file;
    if (mag::has_signature(head)) return mag_file;
    if (kind == kcf::FileKind::headerless) return kcf_old_file;
    return not_palette_file;
}

namespace {

enum class Existing { none, palettes, no_palettes, unreadable };

// What an existing file holds, for a save that is to replace it. An empty file holds nothing a
// save could lose; a MAG picture gives a palette but is no colour file.
Existing existing_file(const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return errno == ENOENT ? Existing::none : Existing::unreadable;
    kcf::WorkBuffer work;
    std::size_t n = std::fread(work.data(), 1, work.size(), file);
    Existing found = Existing::no_palettes;
    if (n == 0) {
        found = Existing::none;
    } else if (PaletteFileKind kind = identify_palette_file(work.data(), n); kind == kcf_old_file) {
        found = Existing::palettes;
    } else if (kind == kcf_kissgs_file) {
        std::rewind(file);
        if (kcf::kcf_read_palettes({}, file, work, kcf::Layout::kissgs, 0, 0) > 0)
            found = Existing::palettes;
    }
    std::fclose(file);
    return found;
}

}  // namespace

int read_mag_palette(PaletteSet& destination, std::FILE* file) {
    mag::Palette palette;
    if (!mag::read_palette(file, palette)) return 0;
    for (std::size_t k = 0; k < destination.size(); ++k)
        destination[k] = ColorGRB{palette[k].green, palette[k].red, palette[k].blue};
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
            result = read_mag_palette(set, file);
            if (row >= 0 && row < bank_rows) app.palette.bank[row] = set;
            break;
        }
        case not_palette_file:
            break;
    }
    std::fclose(file);
    return result;
}

int save_palette_file(App& app, int16_t row, const char* name, int16_t palettes) {
    // The sets go into a new file beside the old one, which is replaced only once every byte
    // has reached the disk: a failed save leaves the previous colour file whole.
    std::string host = app.machine.host_path(name);
    if (host.empty()) return app.put_error("``%s'' open error!", name);
    const std::string target = machine::link_target(host);
    struct stat old {};
    bool existed = ::stat(target.c_str(), &old) == 0;
    // What could not be opened for writing in place is not replaced either.
    if (existed && (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)) {
        return app.put_error("``%s'' open error!", name);
    }
    // Palettes never replace what is not palettes: naming a picture, a cel or a damaged file
    // as the colour file must not cost it.
    switch (existed ? existing_file(target) : Existing::none) {
        case Existing::none:
        case Existing::palettes:
            break;
        case Existing::no_palettes:
            return app.put_error("``%s'' is not a KCF file: not overwritten!", name);
        case Existing::unreadable:
            return app.put_error("``%s'' open error!", name);
    }
    const PaletteFiles& files = app.palette_files;
    auto write = [&](std::FILE* file) {
        return write_colour_file(file, files.shape, app.palette.bank, row, files.kcf_kissgs,
                                 palettes);
    };
    std::string why;
    // A short name of its own, so that it fits beside a colour file of any name length.
    switch (machine::replace_file(host, ".kolva-save.XXXXXX", write, why)) {
        case machine::Replaced::yes:
            return 0;
        case machine::Replaced::not_created:
            return app.put_error("``%s'' open error!", name);
        case machine::Replaced::not_written:
            app.put_error("``%s'' write error!", name);
            return 1;
    }
    return 1;
}

int load_sets(App& app, const char* name, int16_t row, int16_t column, int16_t rows,
              int16_t columns) {
    if (rows <= 0 || columns <= 0 || row < 0 || column < 0) return 0;
    int16_t first = row > 0 ? int16_t(row - 1) : int16_t(0);
    return load_palette_file(app, row, name, first, rows);
}

int save_sets(App& app, const char* name, int16_t row, int16_t, int16_t rows, int16_t columns) {
    if (rows <= 0 || columns <= 0) return 0;
    return save_palette_file(app, row, name, rows);
}

int load_all_sets(App& app) {
    PaletteFiles& files = app.palette_files;
    int result = load_sets(app, app.options.color_file, 1, 0, file_sets, 16);
    files.shape = {};
    if (result > 0) {
        files.kissgs_mode = files.kcf_kissgs;
        // The bank holds 16 sets besides the live palette, whatever the file holds.
        files.loaded_sets = int16_t(std::min<int>(result, file_sets));
        if (std::FILE* file = app.machine.fopen(app.options.color_file, "rb")) {
            files.shape = read_shape(file, app.palette.bank);
            std::fclose(file);
        }
    } else {
        files.loaded_sets = file_sets;
    }
    return result;
}

int save_all_sets(App& app) {
    PaletteFiles& files = app.palette_files;
    files.kcf_kissgs = files.kissgs_mode;
    const int palettes = palettes_to_save(files.shape, app.palette.bank);
    return save_sets(app, app.options.color_file, 1, 0, int16_t(palettes), 16);
}

}  // namespace kolva
